/*
 * Builds the floating card that mirrors the hover store. The constructor makes the fixed parts
 * (title row, divider, empty body) and connects the store's change signal to follow(), which does
 * the rest: it hides the card when no folder is presented, or else refills the body, measures the
 * card and places it beside the anchor. The anchor is read only in follow(), so it has to be set
 * before the store changes.
 */
#include "views/pane/previews/FolderHoverPreviewCard.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "pane/FolderHoverPreviewStore.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace {

constexpr int padding = 12;
constexpr int partSpacing = 9;
constexpr int entrySpacing = 5;
constexpr int entryIconSize = 14;
constexpr int minimumStateHeight = 44;

QFont captionFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// The tile icon of one entry, drawn as the lists draw it.
class EntryIcon : public QWidget {
public:
    EntryIcon(const FileItem &item, QWidget *parent)
        : QWidget(parent)
        , m_item(item)
    {
        setFixedSize(entryIconSize, entryIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        WindowsFileIcon { m_item, entryIconSize }.paint(&painter, QRectF(rect()), palette().color(QPalette::Window));
    }

private:
    FileItem m_item;
};

} // namespace

FolderHoverPreviewCard::FolderHoverPreviewCard(FolderHoverPreviewStore &store, QWidget *owner)
    : QFrame(
        owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , m_store(store)
{
    // Showing the card must not activate it, or the view under the pointer would lose the
    // keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(cardWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(partSpacing);
    // The layout keeps the card at its size hint, so the height follows the number of lines in the
    // body.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    auto *folderIcon = new QLabel(this);
    folderIcon->setPixmap(Symbols::icon(QStringLiteral("folder.fill"), ColorPalette::gold, 16).pixmap(16, 16));
    titleRow->addWidget(folderIcon);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = QApplication::font();
    headline.setBold(true);
    m_title->setFont(headline);
    QPalette gold = m_title->palette();
    gold.setColor(QPalette::WindowText, ColorPalette::gold);
    m_title->setPalette(gold);
    // What the row leaves for the title: 260 − 24 − 16 − 7 = 213. The fixed width keeps a long
    // name from widening the card and gives follow() a width to elide to, even before the first
    // layout.
    m_title->setFixedWidth(cardWidth - 2 * padding - 16 - 7);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    m_body = new QVBoxLayout;
    m_body->setSpacing(entrySpacing);
    layout->addLayout(m_body);
    connect(&store, &FolderHoverPreviewStore::changed, this, &FolderHoverPreviewCard::follow);
    follow();
}

void FolderHoverPreviewCard::setAnchor(const QRect &rowRect)
{
    m_anchor = rowRect;
}

QStringList FolderHoverPreviewCard::lines() const
{
    QStringList texts { m_title->text() };
    for (const QLabel *label : findChildren<QLabel *>()) {
        // The title is already first in the list, and the icon labels carry a pixmap without text.
        // Names come back as shown, that is, elided.
        if (label != m_title && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

void FolderHoverPreviewCard::clearBody()
{
    // takeAt() hands the item over to the caller, and a layout item does not own its widget, so
    // both are deleted. The widgets go at once rather than later, so lines() cannot find rows of
    // the former folder. A spacing item has no widget.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

void FolderHoverPreviewCard::addLine(const QString &symbol, const QString &text, bool secondary)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    const QColor color = palette().color(secondary ? QPalette::PlaceholderText : QPalette::WindowText);
    if (!symbol.isEmpty()) {
        auto *icon = new QLabel(row);
        icon->setPixmap(Symbols::icon(symbol, color, entryIconSize).pixmap(entryIconSize, entryIconSize));
        layout->addWidget(icon);
    }
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont());
    if (secondary) {
        QPalette muted = label->palette();
        // A label draws its text in the WindowText role, so recolouring that role matches the text
        // to the icon.
        muted.setColor(QPalette::WindowText, color);
        label->setPalette(muted);
    }
    layout->addWidget(label, 1);
    m_body->addWidget(row);
}

// Rebuilds the body from nothing on each change of the store. Loading is tested before the
// contents, so the spinner wins while the store is loading; with neither loading nor contents, the
// card shows just the title and the divider.
void FolderHoverPreviewCard::follow()
{
    const std::optional<FileItem> &folder = m_store.presentedFolder();
    if (!folder) {
        // The old texts stay in the hidden card until the next folder is presented.
        hide();
        return;
    }
    m_title->setText(QFontMetrics(m_title->font()).elidedText(folder->name, Qt::ElideRight, m_title->width()));
    clearBody();
    const std::optional<FolderHoverPreviewContents> contents = m_store.contents(*folder);
    if (m_store.isLoading()) {
        auto *row = new QWidget(this);
        row->setMinimumHeight(minimumStateHeight);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *spinner = new QProgressBar(row);
        // An empty range turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 6);
        layout->addWidget(spinner);
        auto *label = new QLabel(tr("Loading folder preview…"), row);
        label->setFont(captionFont());
        layout->addWidget(label, 1);
        m_body->addWidget(row);
    } else if (contents && contents->isUnavailable) {
        addLine(QStringLiteral("exclamationmark.triangle.fill"), tr("Folder contents are unavailable"), true);
    } else if (contents && contents->items.isEmpty()) {
        addLine({}, tr("This folder is empty"), true);
    } else if (contents) {
        for (const FileItem &item : contents->items) {
            auto *row = new QWidget(this);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(7);
            layout->addWidget(new EntryIcon(item, row));
            auto *name = new QLabel(row);
            name->setTextFormat(Qt::PlainText);
            name->setFont(captionFont());
            // The name gets 260 − 24 − 14 − 7 = 215. Cutting it in the middle keeps the extension
            // readable.
            name->setText(QFontMetrics(name->font())
                              .elidedText(item.name, Qt::ElideMiddle, cardWidth - 2 * padding - entryIconSize - 7));
            layout->addWidget(name, 1);
            m_body->addWidget(row);
        }
        if (contents->hasMore) {
            m_body->addSpacing(2);
            addLine(QStringLiteral("ellipsis"), tr("More items…"), true);
        }
    }
    // The position below depends on the card's height and width, so the new body has to be
    // measured first.
    adjustSize();
    // At the row's trailing edge, kept on the row's screen.
    QPoint position(m_anchor.right() + 1, m_anchor.center().y() - height() / 2);
    // Without a screen under the row's centre the position is left as computed.
    if (const QScreen *screen = QGuiApplication::screenAt(m_anchor.center())) {
        const QRect available = screen->availableGeometry();
        // No room on the right moves the card to the row's left. For a row from x = 1500 to 1899
        // on a screen ending at 1919, the card would span 1900 to 2160, so it goes to 1500 − 260 =
        // 1240. It does not go past the screen's left edge.
        if (position.x() + width() > available.right())
            position.setX(std::max(available.left(), m_anchor.left() - width()));
        // std::clamp needs an upper bound not below the lower one. The inner max provides that for
        // a card taller than the screen, which then starts at the top.
        position.setY(
            std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() - height())));
    }
    // Moved before it is shown, so the card does not flash at its former place.
    move(position);
    show();
}

#include "moc_FolderHoverPreviewCard.cpp"
