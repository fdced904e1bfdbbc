/*
 * Keeps a row of column widgets in step with a columns model, one slot per level, where a slot's
 * index in `m_columns` is its level. On `columnsChanged`, `syncColumns` adds or removes slots at
 * the right end and refills those that stay; on `columnChanged`, `showColumn` picks the list,
 * spinner or message page of one slot. Selection, git and opacity changes alter only how the lists
 * are painted, not their items. The drag runner and the highlight opacity reach lists made later
 * as well as those already there.
 */
#include "views/pane/items/ColumnsBrowser.h"

#include "app/AppearanceSettings.h"
#include "commands/ItemViewKeys.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/ColumnListView.h"
#include "views/pane/previews/FolderHoverPresenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

// The busy bar of a loading column is centred in a band of this height at the column's top.
constexpr int spinnerHeight = 80;

// Page numbers in each slot's stack. `makeSlot` must add the pages in this order, because
// QStackedWidget numbers them as they are added.
enum Page { listPage, spinnerPage, messagePage };

} // namespace

// The widgets of one column. Their Qt parents own them, so copying or dropping a slot destroys
// nothing. `list` and `message` are children of `pages` and die with it; `divider` is a sibling of
// `pages` and has to be deleted separately.
struct ColumnsBrowser::ColumnSlot {
    QFrame *divider = nullptr; // none before the first column
    QStackedWidget *pages = nullptr;
    ColumnListView *list = nullptr;
    QLabel *message = nullptr;
};

ColumnsBrowser::ColumnsBrowser(PaneViewModel &pane, MenuBuilder menuItems, QWidget *parent,
    SFTPConnectionManager *connections, AppearanceSettings *settings)
    : QScrollArea(parent)
    , m_pane(pane)
    , m_menuItems(std::move(menuItems))
    , m_settings(settings ? *settings : AppearanceSettings::shared())
    , m_model(new ColumnsBrowserModel(pane, this, connections))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
    , m_hoverPresenter(new FolderHoverPresenter(m_model->hoverPreview(), pane, m_settings, this))
{
    // Its columns' lists lie inside it.
    ItemViewKeys::markItemView(*this, pane);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    // This stretch stays the last entry of the row: it takes the width the columns leave over and
    // so keeps them at the left.
    m_rowLayout->addStretch(1);
    m_row->setAutoFillBackground(false);
    // The row was made without a parent; the scroll area takes ownership of it here.
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);

    connect(m_model, &ColumnsBrowserModel::columnsChanged, this, &ColumnsBrowser::syncColumns);
    connect(m_model, &ColumnsBrowserModel::columnChanged, this, &ColumnsBrowser::showColumn);
    connect(&pane, &PaneViewModel::itemsChanged, this, [this] { showColumn(0); });
    // The changes below leave the items as they are, so repainting the viewports is enough and no
    // list is refilled.
    const auto repaintRows = [this] {
        for (const ColumnSlot &slot : m_columns)
            slot.list->viewport()->update();
    };
    connect(&pane, &PaneViewModel::selectionChanged, this, repaintRows);
    connect(&pane, &PaneViewModel::gitSnapshotChanged, this, repaintRows);
    connect(&m_settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::SelectionHighlightOpacity)
            applySettings();
    });
    syncColumns();
    applySettings();
}

// Defined here because destroying the vector needs the complete `ColumnSlot`, which the header
// only declares.
ColumnsBrowser::~ColumnsBrowser() = default;

int ColumnsBrowser::columnCount() const
{
    return int(m_columns.size());
}

FolderHoverPreviewCard &ColumnsBrowser::hoverCard() const
{
    return m_hoverPresenter->card();
}

ColumnListView *ColumnsBrowser::columnView(int level) const
{
    if (level < 0 || level >= columnCount())
        return nullptr;
    const ColumnSlot &slot = m_columns[size_t(level)];
    // The list widget also exists behind the other two pages, but emptied, so callers get null
    // instead of a list without rows.
    return slot.pages->currentIndex() == listPage ? slot.list : nullptr;
}

QString ColumnsBrowser::columnMessage(int level) const
{
    if (level < 0 || level >= columnCount())
        return {};
    const ColumnSlot &slot = m_columns[size_t(level)];
    return slot.pages->currentIndex() == messagePage ? slot.message->text() : QString();
}

void ColumnsBrowser::setDragRunner(std::function<void(QWidget *, QMimeData *)> runner)
{
    // Kept as well as passed on, so that `makeSlot` can give it to columns opened later.
    m_dragRunner = std::move(runner);
    for (const ColumnSlot &slot : m_columns)
        slot.list->setDragRunner(m_dragRunner);
}

ColumnsBrowser::ColumnSlot ColumnsBrowser::makeSlot(int level)
{
    ColumnSlot slot;
    // With one column the row holds its pages and the stretch, so the count is 2 and the divider
    // goes in at 1. The pages are inserted by a fresh count, 3 - 1 = 2, which puts them after the
    // divider and still before the stretch.
    const int index = m_rowLayout->count() - 1; // before the stretch
    if (level > 0) {
        slot.divider = new QFrame(m_row);
        slot.divider->setFrameShape(QFrame::VLine);
        slot.divider->setFrameShadow(QFrame::Plain);
        slot.divider->setForegroundRole(QPalette::Mid);
        m_rowLayout->insertWidget(index, slot.divider);
    }
    slot.pages = new QStackedWidget(m_row);
    slot.pages->setFixedWidth(ColumnListView::columnWidth);
    slot.list = new ColumnListView(*m_model, level, slot.pages);
    if (m_dragRunner)
        slot.list->setDragRunner(m_dragRunner);
    connect(slot.list, &ColumnListView::itemMenuRequested, this, [this](const QSet<QUrl> &targets, const QPoint &at) {
        // `popup` returns at once, so the menu must outlive this handler: it lives on the heap and
        // deletes itself when it closes.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        m_menuItems(*menu, targets);
        menu->popup(at);
    });
    slot.list->setHoverPresenter(m_hoverPresenter);
    // Changes only the base colour in a copy of the list's palette, so its text and highlight
    // colours stay as they were.
    QPalette transparent = slot.list->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    slot.list->setPalette(transparent);
    slot.list->viewport()->setAutoFillBackground(false);
    slot.pages->addWidget(slot.list);

    auto *spinnerPage = new QWidget(slot.pages);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new QProgressBar(spinnerPage);
    // An equal minimum and maximum make the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(32, 6);
    // (80 - 6) / 2 = 37 px above the 6 px bar, which leaves 37 px of the band below it.
    spinnerLayout->addSpacing((spinnerHeight - 6) / 2);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    spinnerLayout->addStretch(1);
    slot.pages->addWidget(spinnerPage);

    slot.message = new QLabel(slot.pages);
    slot.message->setTextFormat(Qt::PlainText);
    slot.message->setWordWrap(true);
    slot.message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    slot.message->setContentsMargins(10, 16, 10, 10);
    slot.message->setForegroundRole(QPalette::PlaceholderText);
    slot.pages->addWidget(slot.message);
    m_rowLayout->insertWidget(m_rowLayout->count() - 1, slot.pages);
    return slot;
}

// Slots are added and removed only at the end, so the columns that remain keep their widgets and
// levels.
void ColumnsBrowser::syncColumns()
{
    const int wanted = m_model->columnCount();
    while (columnCount() > wanted) {
        ColumnSlot slot = m_columns.back();
        m_columns.pop_back();
        // Null for the first column, where delete does nothing. Deleting a widget also takes it
        // out of the row's layout.
        delete slot.divider;
        delete slot.pages;
    }
    while (columnCount() < wanted)
        m_columns.push_back(makeSlot(columnCount()));
    for (int level = 0; level < wanted; ++level)
        showColumn(level);
    // Columns made just now have not been given the highlight opacity yet.
    applySettings();
}

void ColumnsBrowser::showColumn(int level)
{
    // The level comes from a signal and may have no slot, for instance level 0 while the model has
    // no columns.
    if (level < 0 || level >= columnCount())
        return;
    const ColumnSlot &slot = m_columns[size_t(level)];
    ColumnsBrowserModel::Column column = m_model->column(level);
    switch (column.state) {
    case ColumnsBrowserModel::ColumnState::listed:
        slot.list->setItems(column.items);
        slot.pages->setCurrentIndex(listPage);
        break;
    case ColumnsBrowserModel::ColumnState::loading:
        // Emptied so that rows of an earlier listing do not linger behind the spinner; a failed
        // column does the same.
        slot.list->setItems({});
        slot.pages->setCurrentIndex(spinnerPage);
        break;
    case ColumnsBrowserModel::ColumnState::failed:
        slot.list->setItems({});
        slot.message->setText(column.errorText);
        slot.pages->setCurrentIndex(messagePage);
        break;
    }
    // The fill of the folder open to the right is painted, not part of the items, so the rows are
    // repainted even when the items are equal.
    slot.list->viewport()->update();
}

void ColumnsBrowser::applySettings()
{
    const qreal opacity = m_settings.value(AppearanceSettings::Key::SelectionHighlightOpacity).toReal();
    for (const ColumnSlot &slot : m_columns)
        slot.list->setHighlightOpacity(opacity);
}

#include "moc_ColumnsBrowser.cpp"
