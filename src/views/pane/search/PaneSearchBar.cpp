/*
 * Builds the search bar and keeps it in step with the pane, which holds the search state. User
 * input goes straight to the pane's setters and slots; the pane's change signals lead back to
 * refresh(), which rewrites icons, texts and button visibility from the pane's current values. The
 * widgets therefore keep no search state of their own that could drift. A palette change also ends
 * in refresh(), since the icons are drawn in palette colours.
 */
#include "views/pane/search/PaneSearchBar.h"

#include "app/ColorPalette.h"
#include "app/Symbols.h"
#include "pane/PaneViewModel.h"
#include "views/pane/bars/IconButtonStyle.h"
#include "views/pane/search/SearchFiltersPopover.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int searchSymbolSize = 16;

QColor searchSecondaryText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with opacity 0.24 ends at
// 0.12, so an already translucent palette colour stays fainter.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QString scopeSymbol(SearchScope scope)
{
    return scope == SearchScope::subfolders ? QStringLiteral("folder.badge.gearshape") : QStringLiteral("folder");
}

} // namespace

// Pane and store are kept by reference and must outlive the bar. The child widgets belong to the
// bar through their parent.
PaneSearchBar::PaneSearchBar(PaneViewModel &pane, RecentSearchesStore &recentSearches, QWidget *parent)
    : QWidget(parent)
    , m_pane(pane)
    , m_recentSearches(recentSearches)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(spacing);

    m_scope = IconButtonStyle::makeButton(this, tr("Search scope"), searchSymbolSize);
    auto *menu = new QMenu(m_scope);
    menu->addSection(tr("Search scope"));
    auto *scopes = new QActionGroup(menu);
    // Captures by reference because it runs only inside the constructor. The inner handler
    // outlives it and so copies `scope`.
    const auto addScope = [&](const QString &title, SearchScope scope) {
        QAction *action = menu->addAction(
            Symbols::icon(scopeSymbol(scope), palette().color(QPalette::WindowText), searchSymbolSize), title);
        action->setCheckable(true);
        action->setData(int(scope));
        scopes->addAction(action);
        connect(action, &QAction::triggered, this, [this, scope] { m_pane.setSearchScope(scope); });
    };
    addScope(tr("Current folder"), SearchScope::currentFolder);
    addScope(tr("Include subfolders"), SearchScope::subfolders);
    // The check marks are set from the pane each time the menu opens, so a scope changed elsewhere
    // shows correctly. setChecked() does not emit triggered, so this never writes the scope back.
    connect(menu, &QMenu::aboutToShow, this, [this, scopes] {
        for (QAction *action : scopes->actions())
            action->setChecked(action->data().toInt() == int(m_pane.searchScope()));
    });
    // Opened by hand rather than as the button's menu, which would add an arrow beside the symbol.
    connect(m_scope, &QToolButton::clicked, this,
        [this, menu] { menu->popup(m_scope->mapToGlobal(QPoint(0, m_scope->height()))); });
    layout->addWidget(m_scope);

    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Clear over the bar's own field. A palette, not a style sheet: a style sheet kept the placeholder
    // in the colours of the theme the field was made in.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    // Lets eventFilter() see the field lose focus.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);
    // textEdited fires for the user's edits only. The setText() in refresh() does not emit it, so
    // a text coming from the pane is not sent back.
    connect(m_field, &QLineEdit::textEdited, &m_pane, &PaneViewModel::setSearchText);
    connect(m_field, &QLineEdit::returnPressed, &m_pane, &PaneViewModel::rememberCurrentSearch);

    m_filters = IconButtonStyle::makeButton(this, tr("Search filters and recent searches"), searchSymbolSize);
    m_filters->setToolTip(tr("Search filters and recent searches"));
    connect(m_filters, &QToolButton::clicked, this, [this] { setShowSearchFilters(!showSearchFilters()); });
    layout->addWidget(m_filters);

    m_cancel = IconButtonStyle::makeButton(this, tr("Cancel search"), searchSymbolSize);
    m_cancel->setToolTip(tr("Cancel search"));
    connect(m_cancel, &QToolButton::clicked, &m_pane, &PaneViewModel::cancelSearch);
    layout->addWidget(m_cancel);

    m_clear = IconButtonStyle::makeButton(this, tr("Clear search"), searchSymbolSize);
    connect(m_clear, &QToolButton::clicked, &m_pane, &PaneViewModel::clearSearch);
    layout->addWidget(m_clear);

    connect(&m_pane, &PaneViewModel::searchFieldsChanged, this, &PaneSearchBar::refresh);
    connect(&m_pane, &PaneViewModel::isSearchingChanged, this, &PaneSearchBar::refresh);
    // Selecting the whole text lets the next keystroke replace the old query.
    connect(&m_pane, &PaneViewModel::searchFocusRequested, this, [this] {
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
    });
    // Must stay last: it uses all the widgets made above, and gives them their first icons and
    // visibility.
    refresh();
}

SearchFiltersPopover *PaneSearchBar::filtersPopover() const
{
    return showSearchFilters() ? m_popover.data() : nullptr;
}

bool PaneSearchBar::showSearchFilters() const
{
    return m_popover && m_popover->isVisible();
}

// Does nothing if the popover is already in the wanted state. Past that check, a request to hide
// implies that the popover exists and is visible, so it can be closed without a null test.
void PaneSearchBar::setShowSearchFilters(bool show)
{
    if (show == showSearchFilters())
        return;
    if (!show) {
        m_popover->close();
        return;
    }
    // Made on first use. The QPointer turns null if the popover is ever deleted, and the next
    // opening then makes a new one.
    if (!m_popover)
        m_popover = new SearchFiltersPopover(m_pane, m_recentSearches, this);
    m_popover->showBelow(m_filters);
}

// Reads everything anew from the pane, so it can run after any change, in any order and
// repeatedly, with the same result.
void PaneSearchBar::refresh()
{
    const SearchScope scope = m_pane.searchScope();
    const QColor secondary = searchSecondaryText(palette());
    m_scope->setIcon(Symbols::icon(scopeSymbol(scope), secondary, searchSymbolSize));
    m_scope->setToolTip(
        scope == SearchScope::subfolders ? tr("Search this folder and subfolders") : tr("Search current folder only"));
    // While the user types, the texts are already equal and the field is left alone. An
    // unconditional setText() would move the cursor to the end and drop the selection and undo
    // history at each keystroke.
    if (m_field->text() != m_pane.searchText())
        m_field->setText(m_pane.searchText());
    // Content regex takes precedence over the scope, which then shows only in the scope button.
    if (m_pane.searchContentRegex())
        m_field->setPlaceholderText(tr("Regex in file contents"));
    else
        m_field->setPlaceholderText(
            scope == SearchScope::currentFolder ? tr("Search this folder") : tr("Search subfolders"));
    // The query alone does not fill the symbol: only a filter does.
    const bool filtered = m_pane.currentSearchCriteria().hasActiveFilters();
    m_filters->setIcon(filtered
            ? Symbols::icon(
                QStringLiteral("line.3.horizontal.decrease.circle.fill"), ColorPalette::indigo, searchSymbolSize)
            : Symbols::icon(QStringLiteral("line.3.horizontal.decrease.circle"), secondary, searchSymbolSize));
    m_cancel->setIcon(Symbols::icon(QStringLiteral("stop.circle.fill"), secondary, searchSymbolSize));
    m_clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), secondary, searchSymbolSize));
    // A hidden button gives up its place in the layout, and the field, the only stretching item,
    // takes the room.
    m_cancel->setVisible(m_pane.isSearching());
    m_clear->setVisible(m_pane.hasActiveSearch());
}

bool PaneSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // The reason for the loss is not examined, so opening a menu or switching windows records the
    // search too. The event is not consumed: the field still handles it.
    if (watched == m_field && event->type() == QEvent::FocusOut)
        m_pane.rememberCurrentSearch();
    return QWidget::eventFilter(watched, event);
}

void PaneSearchBar::paintEvent(QPaintEvent *)
{
    // Painted rather than styled: a style sheet here would replace the buttons' own style.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(searchSecondaryText(palette()), 0.24), 1));
    painter.setBrush(withOpacity(palette().color(QPalette::WindowText), 0.04));
    // The pen is 1 wide and centred on the outline, so the half-unit inset keeps it within the
    // widget: at a width of 100 the outline runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void PaneSearchBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Icons are pictures already drawn in the old colours, so they have to be made again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

#include "moc_PaneSearchBar.cpp"
