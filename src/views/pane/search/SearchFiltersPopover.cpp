/*
 * Builds the search filter form once and then keeps it in step with the pane in both directions. A
 * choice by the user goes straight to a setter of the pane, and the pane's change signals lead to
 * refresh, which writes the pane's values back into the controls. The controls report through
 * signals that fire only on user action, so that write-back cannot loop. The recent searches take
 * a second path: a change in the store replaces the rows, and an open popover is measured and
 * placed again. Measuring has to come before placing, because the position depends on the final
 * size.
 */
#include "views/pane/search/SearchFiltersPopover.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "core/FileTag.h"
#include "pane/PaneViewModel.h"
#include "pane/search/RecentSearchesStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int filterSymbolSize = 14;

// Makes a small, dimmed label: a 10 pt font becomes 8.5 pt, and the text takes the palette's
// placeholder colour. Callers that need another weight or colour change the returned label
// afterwards.
QLabel *caption(const QString &text, QWidget *parent, bool medium = true)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(medium ? QFont::Medium : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

// Selects the entry whose data is `value` without telling the pane.
void select(QComboBox *picker, int value)
{
    // A value that no entry carries makes findData return -1, which leaves the picker with nothing
    // selected.
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(value));
}

// Raises the first character after each space and leaves the rest as it is, so "disk image"
// becomes "Disk Image". A word that begins with a digit stays unchanged, because the digit already
// ends the word start: "7z file" becomes "7z File".
QString capitalizedWords(const QString &text)
{
    QString result = text;
    bool wordStart = true;
    for (QChar &character : result) {
        if (wordStart && character.isLetter())
            character = character.toUpper();
        wordStart = character.isSpace();
    }
    return result;
}

} // namespace

// The pane and the store are kept by reference, so both must live as long as the popover. The
// signals are connected after all controls exist, and the two calls at the end fill in the first
// state, since refresh touches nearly every control made here.
SearchFiltersPopover::SearchFiltersPopover(PaneViewModel &pane, RecentSearchesStore &recentSearches, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_pane(pane)
    , m_recentSearches(recentSearches)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popoverWidth);
    auto *frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so with the horizontal bar off the form has to fit
    // the fixed popover width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frameLayout->addWidget(m_scroll);
    m_content = new QWidget(m_scroll);
    m_scroll->setWidget(m_content);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *headerSymbol = new QLabel(this);
    headerSymbol->setPixmap(Symbols::pixmap(
        QStringLiteral("line.3.horizontal.decrease.circle.fill"), 16, ColorPalette::indigo, devicePixelRatioF()));
    auto *title = new QLabel(tr("Search Filters"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    QPalette accent = title->palette();
    accent.setColor(QPalette::WindowText, ColorPalette::indigo);
    title->setPalette(accent);
    m_clear = new QPushButton(tr("Clear"), this);
    m_clear->setFlat(true);
    // Clearing changes only the pane; the controls here empty when its change signals reach
    // refresh.
    connect(m_clear, &QPushButton::clicked, &m_pane, &PaneViewModel::clearSearch);
    header->addWidget(headerSymbol);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_clear);
    layout->addLayout(header);

    const QColor symbolColor = palette().color(QPalette::WindowText);
    m_type = addPicker(layout, tr("Type"));
    // Each entry carries its enum value as item data. The handler below reads it back and refresh
    // finds the entry by it, so the order of the entries does not matter.
    for (const SearchFileType type : SearchFileTypes::allCases())
        m_type->addItem(Symbols::icon(SearchFileTypes::systemImage(type), symbolColor, filterSymbolSize),
            SearchFileTypes::title(type), int(type));
    // QComboBox emits activated only when the user picks an entry, not when code sets the index,
    // so refresh does not write the pane again through this handler.
    connect(m_type, &QComboBox::activated, this,
        [this] { m_pane.setSearchFileType(SearchFileType(m_type->currentData().toInt())); });
    m_date = addPicker(layout, tr("Modified"));
    for (const SearchDateFilter filter : SearchDateFilters::allCases())
        m_date->addItem(SearchDateFilters::title(filter), int(filter));
    connect(m_date, &QComboBox::activated, this,
        [this] { m_pane.setSearchDateFilter(SearchDateFilter(m_date->currentData().toInt())); });
    m_size = addPicker(layout, tr("Size"));
    for (const SearchSizeFilter filter : SearchSizeFilters::allCases())
        m_size->addItem(SearchSizeFilters::title(filter), int(filter));
    connect(m_size, &QComboBox::activated, this,
        [this] { m_pane.setSearchSizeFilter(SearchSizeFilter(m_size->currentData().toInt())); });

    m_tag = addPicker(layout, tr("Tag"));
    // The data -1 stands for no tag filter; the handler turns a negative value into nullopt, and
    // refresh maps an empty filter back to -1. This relies on no FileTag having a negative value.
    m_tag->addItem(tr("Any tag"), -1);
    for (const FileTag tag : FileTags::allCases())
        m_tag->addItem(Symbols::icon(QStringLiteral("circle.fill"), FileTags::color(tag), filterSymbolSize),
            FileTags::title(tag), int(tag));
    connect(m_tag, &QComboBox::activated, this, [this] {
        const int value = m_tag->currentData().toInt();
        m_pane.setTagFilter(value < 0 ? std::nullopt : std::optional(FileTag(value)));
    });

    auto *extensionSection = new QVBoxLayout;
    extensionSection->setSpacing(5);
    extensionSection->addWidget(caption(tr("Extension"), this));
    m_extension = new QLineEdit(this);
    m_extension->setPlaceholderText(tr("e.g. pdf, jpg, php"));
    // QLineEdit emits textEdited for typing but not for setText, so the text that refresh sets is
    // not sent back to the pane.
    connect(m_extension, &QLineEdit::textEdited, &m_pane, &PaneViewModel::setSearchExtension);
    extensionSection->addWidget(m_extension);
    layout->addLayout(extensionSection);

    auto *contentSection = new QVBoxLayout;
    contentSection->setSpacing(6);
    m_contentRegex = new QCheckBox(tr("Search file contents (Regex)"), this);
    connect(m_contentRegex, &QCheckBox::clicked, &m_pane, &PaneViewModel::setSearchContentRegex);
    // Starts empty because refresh chooses the text by location. As it wraps, the form's height
    // depends on its width, which fitToContent takes into account.
    m_note = caption(QString(), this, false);
    m_note->setWordWrap(true);
    contentSection->addWidget(m_contentRegex);
    contentSection->addWidget(m_note);
    layout->addLayout(contentSection);

    // Divider, heading and rows share one widget so that the whole section can be hidden when
    // there are no recent searches.
    m_recentSection = new QWidget(this);
    auto *recentLayout = new QVBoxLayout(m_recentSection);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(14);
    auto *divider = new QFrame(m_recentSection);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    recentLayout->addWidget(divider);
    m_recentHeading = caption(tr("Recent Searches"), m_recentSection);
    // Starts from the caption's own font, so the heading keeps the reduced size and only its
    // weight changes.
    QFont semibold = m_recentHeading->font();
    semibold.setWeight(QFont::DemiBold);
    m_recentHeading->setFont(semibold);
    recentLayout->addWidget(m_recentHeading);
    // The rows have a layout of their own, so a rebuild can replace them without touching the
    // divider and the heading.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(4);
    recentLayout->addLayout(m_rowsLayout);
    layout->addWidget(m_recentSection);
    layout->addStretch(1);

    connect(&m_pane, &PaneViewModel::searchFieldsChanged, this, &SearchFiltersPopover::refresh);
    connect(&m_pane, &PaneViewModel::tagFilterChanged, this, &SearchFiltersPopover::refresh);
    // Moving to another folder can switch between a local and a remote location, which decides
    // whether the content search is enabled and which note is shown.
    connect(&m_pane, &PaneViewModel::currentURLChanged, this, &SearchFiltersPopover::refresh);
    connect(
        &m_recentSearches, &RecentSearchesStore::searchesChanged, this, &SearchFiltersPopover::rebuildRecentSearches);
    rebuildRecentSearches();
    refresh();
}

// Adds a captioned, still empty picker to the form; the caller fills it and connects it.
QComboBox *SearchFiltersPopover::addPicker(QVBoxLayout *layout, const QString &text)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(5);
    section->addWidget(caption(text, this));
    auto *picker = new QComboBox(this);
    // The caption is a separate label that is not tied to the picker, so assistive tools need the
    // name set here.
    picker->setAccessibleName(text);
    section->addWidget(picker);
    layout->addLayout(section);
    return picker;
}

// Sets the height from the content at the popover's fixed width. With a frame 1 pixel wide the
// content gets 290 - 2 = 288 pixels; if it needs 500 pixels of height there, the popover becomes
// 502 high, or as high as the screen's available area if that is less.
void SearchFiltersPopover::fitToContent()
{
    // adjustSize() would hold a popup to two thirds of the screen and squeeze the form; the
    // popover takes the content's height instead, up to the screen's, and scrolls beyond.
    const int contentWidth = popoverWidth - 2 * frameWidth();
    // The recent rows' section tells its parent of its new size only on its next event; ask now.
    m_recentSection->layout()->activate();
    QLayout *layout = m_content->layout();
    // Drops the cached sizes, so the height below counts rows that were added or hidden a moment
    // ago.
    layout->invalidate();
    layout->activate();
    const int contentHeight
        = layout->hasHeightForWidth() ? layout->totalHeightForWidth(contentWidth) : layout->totalSizeHint().height();
    // The anchor's screen counts, as the popover itself may still belong to another one before it
    // is placed.
    const QScreen *screen = m_anchor ? m_anchor->screen() : this->screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : contentHeight;
    setFixedHeight(std::min(contentHeight + 2 * frameWidth(), screenHeight));
}

// Also serves to refit and move a popover that is already open, as rebuildRecentSearches does.
void SearchFiltersPopover::showBelow(QWidget *anchor)
{
    m_anchor = anchor;
    // Must run before the frame is computed, because size() below has to return the new height.
    fitToContent();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QRect frame(QPoint(below.x() - popoverWidth / 2, below.y()), size());
    if (const QScreen *screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // Centres on the anchor but stays within the screen: on one spanning x 0 to 1919, an
        // anchor centred at 1900 would give a left edge of 1755, which is clamped to 1919 - 290 =
        // 1629. The inner max keeps the upper bound from falling below the lower one on a very
        // narrow screen, which std::clamp does not allow.
        frame.moveLeft(
            std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width())));
        // Moves the popover up when it would run past the bottom, but not above the top of the
        // available area. With a bottom of 1079 and a height of 502, the top is at most 577, even
        // if that covers the anchor.
        frame.moveTop(std::min(frame.top(), std::max(available.top(), available.bottom() - frame.height())));
    }
    move(frame.topLeft());
    show();
}

void SearchFiltersPopover::mousePressEvent(QMouseEvent *event)
{
    // A press on the filters button closes the popover; it must not reach the button and open it
    // again.
    if (!rect().contains(event->position().toPoint()) && m_anchor
        && m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint())))
        setAttribute(Qt::WA_NoMouseReplay);
    // The base class closes a popup on a press outside it, so the attribute has to be set before
    // this call. Qt clears it on the next mouse event, so other presses are replayed as usual.
    QFrame::mousePressEvent(event);
}

// A quoted query "tax" with the extension "pdf" gives “tax” · .pdf, and the pattern ^a alone gives
// Regex: ^a. The fallback text is reached only when the extension is empty and nothing was added
// before it.
QString SearchFiltersPopover::recentSearchSummary(const SearchCriteria &criteria)
{
    QStringList parts;
    if (!criteria.query.isEmpty())
        parts << (criteria.contentRegex ? QStringLiteral("Regex: ") + criteria.query
                                        : QStringLiteral("\u201c") + criteria.query + QStringLiteral("\u201d"));
    if (criteria.fileType != SearchFileType::all)
        parts << capitalizedWords(SearchFileTypes::rawValue(criteria.fileType));
    if (!criteria.fileExtension.isEmpty())
        parts << QStringLiteral(".") + criteria.fileExtension;
    else if (parts.isEmpty())
        return QStringLiteral("Filtered search");
    return parts.join(QStringLiteral(" \u00b7 "));
}

// Copies the pane's state into the controls; it may run at any time and any number of times, since
// it writes nothing to the pane.
void SearchFiltersPopover::refresh()
{
    m_clear->setEnabled(m_pane.hasActiveSearch());
    select(m_type, int(m_pane.searchFileType()));
    select(m_date, int(m_pane.searchDateFilter()));
    select(m_size, int(m_pane.searchSizeFilter()));
    select(m_tag, m_pane.tagFilter() ? int(*m_pane.tagFilter()) : -1);
    // While the user types, the pane's signal comes back here with the same text; setting it again
    // would move the cursor to the end and drop the undo history.
    if (m_extension->text() != m_pane.searchExtension())
        m_extension->setText(m_pane.searchExtension());
    {
        const QSignalBlocker blocker(m_contentRegex);
        m_contentRegex->setChecked(m_pane.searchContentRegex());
    }
    const bool remote = m_pane.isRemoteLocation();
    // Only the switch's availability follows the location; its check mark keeps showing the pane's
    // setting on a remote one too.
    m_contentRegex->setEnabled(!remote);
    m_note->setText(remote ? tr("Content Regex search is available for local files only.")
                           : tr("Uses the search field as a case-insensitive Regex. Searches UTF-8 local files up to "
                                "4 MB; recursive searches inspect up to 10,000 files."));
}

void SearchFiltersPopover::rebuildRecentSearches()
{
    // Later: the store may change while one of these rows is handling its click.
    for (QPushButton *row : std::as_const(m_rows)) {
        // Hidden at once because deletion waits for the event loop, and a layout gives hidden
        // widgets no room. Otherwise the old rows would still count when the popover is fitted
        // below.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (const SearchCriteria &criteria : m_recentSearches.searches()) {
        auto *row = new QPushButton(m_recentSection);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(2, 2, 2, 2);
        rowLayout->setSpacing(7);
        auto *symbol = new QLabel(row);
        symbol->setPixmap(Symbols::pixmap(
            QStringLiteral("clock.arrow.circlepath"), filterSymbolSize, ColorPalette::teal, devicePixelRatioF()));
        auto *summary = caption(recentSearchSummary(criteria), row, false);
        // A query can contain characters that look like markup; they are to be shown as typed.
        summary->setTextFormat(Qt::PlainText);
        QPalette primary = summary->palette();
        primary.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        summary->setPalette(primary);
        summary->setObjectName(QStringLiteral("summary"));
        // A long query must not widen the form: the label asks for no width of its own and takes
        // what the two symbols leave.
        summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *scope = new QLabel(row);
        scope->setPixmap(
            Symbols::pixmap(criteria.scope == SearchScope::subfolders ? QStringLiteral("folder.badge.gearshape")
                                                                      : QStringLiteral("folder"),
                filterSymbolSize, secondary, devicePixelRatioF()));
        // Presses and hovering go to the button underneath, so the whole row acts as one target.
        for (QLabel *label : { symbol, summary, scope })
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(symbol);
        rowLayout->addWidget(summary, 1);
        rowLayout->addWidget(scope);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the row's height has to be set explicitly.
        row->setMinimumHeight(rowLayout->sizeHint().height());
        row->setAccessibleName(summary->text());
        // The criteria are captured by value, so the click does not depend on the store still
        // holding this entry.
        connect(row, &QPushButton::clicked, this, [this, criteria] { m_pane.applySearchCriteria(criteria); });
        m_rowsLayout->addWidget(row);
        row->show(); // at once: the layout would show it on a later event, after the popover's fit
        m_rows.append(row);
    }
    m_recentSection->setVisible(!m_rows.isEmpty());
    // More or fewer rows change the height, so an open popover is fitted and placed again. During
    // construction it is not visible yet and this is skipped.
    if (isVisible() && m_anchor)
        showBelow(m_anchor);
}

#include "moc_SearchFiltersPopover.cpp"
