#include "views/pane/items/PaneListView.h"

#include "commands/ItemViewKeys.h"
#include "pane/PaneViewModel.h"
#include "platform/MountedVolumes.h"
#include "views/pane/PaneDrops.h"
#include "views/pane/items/FileListDelegate.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/previews/FolderHoverPresenter.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <utility>

namespace {

int columnOf(SortField field)
{
    switch (field) {
    case SortField::name:
        return FileListModel::nameColumn;
    case SortField::dateModified:
        return FileListModel::dateModifiedColumn;
    case SortField::kindDescription:
        return FileListModel::typeColumn;
    case SortField::size:
        return FileListModel::sizeColumn;
    }
    return FileListModel::nameColumn;
}

void printPaintedRows(const char *label, int rows)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long residentPages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%*d %lld", &residentPages) != 1)
            residentPages = 0;
        std::fclose(statm);
    }
    std::printf("%s %lld %d %lld\n", label, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, rows,
        residentPages * ::sysconf(_SC_PAGESIZE));
    std::fflush(stdout);
}

// For bench/run, which times the app from its start to the rows a user sees: with
// CORVALENT_EXIT_AT_FIRST_ROWS set, the first paint of a list with rows prints
// "first-rows <CLOCK_REALTIME ns> <rows> <resident bytes>" and ends the process at once, saving
// nothing. Set to "whole", it goes on until the first paint of a whole listing (not the entries
// read so far), which prints the same figures after "whole-listing" and ends it.
void exitIfRowsAwaited(int rows, bool whole)
{
    static const QByteArray awaited = qgetenv("CORVALENT_EXIT_AT_FIRST_ROWS");
    static bool firstPrinted = false;
    if (awaited.isEmpty() || rows == 0)
        return;
    if (!std::exchange(firstPrinted, true))
        printPaintedRows("first-rows", rows);
    if (awaited != "whole" || whole) {
        if (awaited == "whole")
            printPaintedRows("whole-listing", rows);
        std::_Exit(0);
    }
}

} // namespace

PaneListView::PaneListView(PaneViewModel &pane, FileTagStore &tags, QWidget *parent)
    : QTreeView(parent)
    , m_pane(pane)
    , m_model(new FileListModel(pane, this))
    , m_delegate(new FileListDelegate(*m_model, tags, this))
{
    ItemViewKeys::markItemView(*this, pane);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(false);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Rows move under a resting pointer: the card would stay beside a row no longer there.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PaneListView::endHover);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PaneListView::endHover);

    QHeaderView *header = this->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // Rows are selected, never columns. The header asks on every paint whether each column is
    // wholly selected, which Qt answers by walking the rows against the selected ranges (40 ms for
    // a scattered selection of 50,000 rows): it gets a selection model of its own, always empty.
    header->setHighlightSections(false);
    header->setSelectionModel(new QItemSelectionModel(m_model, header));
    header->setMinimumSectionSize(sizeMinimumWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(FileListModel::nameColumn, QHeaderView::Stretch);
    header->resizeSection(FileListModel::dateModifiedColumn, dateIdealWidth);
    header->resizeSection(FileListModel::typeColumn, typeIdealWidth);
    header->resizeSection(FileListModel::sizeColumn, sizeIdealWidth);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == FileListModel::nameColumn || m_fittingColumns)
            return;
        if (width < minimumWidthOf(column))
            this->header()->resizeSection(column, minimumWidthOf(column));
        else
            m_chosenWidths[column - FileListModel::dateModifiedColumn] = width;
    });
    // The indicator first: enabling sorting sorts by it at once.
    showPaneSortOrder();
    setSortingEnabled(true);

    connect(&pane, &PaneViewModel::sortOrderChanged, this, &PaneListView::showPaneSortOrder);
    connect(&pane, &PaneViewModel::selectionChanged, this, &PaneListView::showPaneSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &PaneListView::takeViewSelection);
    // The pane's own selection, which it corrects after publishing the rows, is what the table
    // shows after an update; the selection model need not carry its ranges through the update row
    // by row (a re-sort of 50,000 selected rows would cost one persistent index each). The current
    // row goes along with its item.
    connect(m_model, &FileListModel::updateStarted, this, [this] {
        m_syncingSelection = true;
        selectionModel()->clearSelection();
    });
    connect(m_model, &FileListModel::updateFinished, this, [this] {
        m_syncingSelection = false;
        showPaneSelection();
    });
    const auto rowsChange = [this] { m_pendingLayout = PendingLayout::full; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, rowsChange);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, rowsChange);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, rowsChange);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this,
        [this](const QList<QPersistentModelIndex> &parents, QAbstractItemModel::LayoutChangeHint hint) {
            if (!parents.isEmpty() || hint != QAbstractItemModel::VerticalSortHint)
                m_pendingLayout = PendingLayout::full;
            else if (m_pendingLayout == PendingLayout::none)
                m_pendingLayout = PendingLayout::reorder;
        });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_pane.openSelection(m_pane.selection());
    });
    showPaneSelection();
}

QSet<QUrl> PaneListView::selectedURLs() const
{
    // Rows are selected whole, so the ranges' rows are the selected rows; no index per row.
    const QItemSelection selection = selectionModel()->selection();
    qsizetype count = 0;
    for (const QItemSelectionRange &range : selection)
        count += range.height();
    QSet<QUrl> urls;
    urls.reserve(count);
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            urls.insert(m_model->item(row).url());
    }
    return urls;
}

void PaneListView::selectAll()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QItemSelection all(m_model->index(0, 0), m_model->index(rows - 1, FileListModel::columnCount_ - 1));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void PaneListView::showPaneSelection()
{
    if (m_syncingSelection)
        return;
    const int last = FileListModel::columnCount_ - 1;
    if (m_pane.selectsAll()) {
        const int count = m_model->rowCount();
        const QItemSelection all(m_model->index(0, 0), m_model->index(count - 1, last));
        if (count > 0 && all != selectionModel()->selection()) {
            m_syncingSelection = true;
            selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
            m_syncingSelection = false;
        }
        return;
    }
    // Contiguous runs of selected rows become one range each. The table's rows are the pane's
    // items whenever the table is not being updated.
    if (m_model->rowCount() != m_pane.items().size())
        return;
    QItemSelection rows;
    const QList<int> &selected = m_pane.selectedRows();
    for (qsizetype at = 0; at < selected.size();) {
        qsizetype end = at;
        while (end + 1 < selected.size() && selected.at(end + 1) == selected.at(end) + 1)
            ++end;
        rows.append(QItemSelectionRange(m_model->index(selected.at(at), 0), m_model->index(selected.at(end), last)));
        at = end + 1;
    }
    if (rows == selectionModel()->selection())
        return;
    m_syncingSelection = true;
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

void PaneListView::takeViewSelection()
{
    if (m_syncingSelection)
        return;
    m_syncingSelection = true;
    // Every row in one range is the pane's select-all, which needs no URL per row.
    const QItemSelection selection = selectionModel()->selection();
    const int count = m_model->rowCount();
    if (count > 0 && selection.size() == 1 && selection.first().top() == 0 && selection.first().bottom() == count - 1)
        m_pane.selectAll();
    else
        m_pane.setSelection(selectedURLs());
    m_syncingSelection = false;
}

// Qt finds each range's rectangle by walking the view's rows from the first shown one, a pass over
// 100,000 rows for a range at the end; the visible rows are repainted instead. Assistive
// technologies still get Qt's per-item announcements.
void PaneListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        QTreeView::selectionChanged(selected, deselected);
        return;
    }
    viewport()->update();
}

void PaneListView::showPaneSortOrder()
{
    const SortOrder &order = m_pane.sortOrder();
    const SortKey key = order.isEmpty() ? SortKey {} : order.first();
    // Only the indicator: the pane already sorts in that order.
    QHeaderView *header = this->header();
    const QSignalBlocker blocker(header);
    header->setSortIndicator(columnOf(key.field), key.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void PaneListView::doItemsLayout()
{
    const int rows = m_model->rowCount();
    const int rowHeight = rows > 0 ? indexRowSizeHint(m_model->index(0, 0)) : 0;
    const PendingLayout pending = std::exchange(m_pendingLayout, PendingLayout::none);
    if (pending == PendingLayout::reorder && rows == m_laidOutRows && rowHeight == m_laidOutRowHeight) {
        viewport()->update();
        return;
    }
    QTreeView::doItemsLayout();
    m_laidOutRows = rows;
    m_laidOutRowHeight = rowHeight;
}

void PaneListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        m_pane.openSelection(m_pane.selection());
        return;
    }
    QTreeView::keyPressEvent(event);
}

// With no current row (a folder just opened) the tree view moves to the first row whatever the
// key; End means the last.
QModelIndex PaneListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_model->rowCount();
    if (action == MoveEnd && !currentIndex().isValid() && rows > 0)
        return m_model->index(rows - 1, FileListModel::nameColumn);
    return QTreeView::moveCursor(action, modifiers);
}

void PaneListView::setHoverPresenter(FolderHoverPresenter *presenter)
{
    endHover();
    m_hoverPresenter = presenter;
}

void PaneListView::mousePressEvent(QMouseEvent *event)
{
    endHover();
    QTreeView::mousePressEvent(event);
}

void PaneListView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        hoverAt(event->position().toPoint());
    QTreeView::mouseMoveEvent(event);
}

void PaneListView::leaveEvent(QEvent *event)
{
    endHover();
    QTreeView::leaveEvent(event);
}

void PaneListView::hideEvent(QHideEvent *event)
{
    endHover();
    QTreeView::hideEvent(event);
}

// The name cell is what presents a folder, and the card goes beside it.
void PaneListView::hoverAt(const QPoint &position)
{
    if (!m_hoverPresenter)
        return;
    const QModelIndex index = indexAt(position);
    const bool onName = index.isValid() && index.column() == FileListModel::nameColumn;
    const FileItem *item = onName ? &m_model->item(index.row()) : nullptr;
    const QRect name = onName ? visualRect(index) : QRect();
    m_hoverPresenter->hover(this, item, QRect(viewport()->mapToGlobal(name.topLeft()), name.size()));
}

void PaneListView::endHover()
{
    if (m_hoverPresenter)
        m_hoverPresenter->leave(this);
}

void PaneListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    exitIfRowsAwaited(m_model->rowCount(), !m_pane.showsEntriesSoFar());
    // The volume monitor's helper processes wait until the listing, or its first rows, are on screen.
    if (m_pane.contentsRevision() > 0 || m_model->rowCount() > 0)
        MountedVolumes::startMonitorLater();
}

std::optional<QUrl> PaneListView::folderAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return std::nullopt;
    const FileItem &item = m_model->item(index.row());
    return item.isBrowsableFolder() ? std::optional(item.url()) : std::nullopt;
}

void PaneListView::setDropTargetURL(const std::optional<QUrl> &url)
{
    if (url == m_dropTargetURL)
        return;
    m_dropTargetURL = url;
    m_delegate->setDropTargetLocation(url ? FileItem::locationOf(*url) : QString());
    viewport()->update();
}

void PaneListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!PaneDrops::carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void PaneListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!PaneDrops::carriesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    setDropTargetURL(folderAt(event->position().toPoint()));
    event->acceptProposedAction();
}

void PaneListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTargetURL(std::nullopt);
    event->accept();
}

void PaneListView::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QUrl destination = PaneDrops::destinationFor(m_pane, index.isValid() ? &m_model->item(index.row()) : nullptr);
    setDropTargetURL(std::nullopt);
    PaneDrops::drop(m_pane, event, destination);
}

// The pressed row is the current one: only its item goes, even when it is one of several selected.
void PaneListView::startDrag(Qt::DropActions)
{
    if (const QModelIndex index = currentIndex(); index.isValid())
        PaneDrops::dragOut(this, PaneDrops::dragData(m_model->item(index.row())));
}

void PaneListView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    fitColumns();
}

// The name column fills the width left over, but never below its minimum. What the name column
// lacks the other columns give up first, down to their minimums; a pane narrower still scrolls
// sideways. The minimums are meant for the list's whole width, as under a scroll indicator drawn
// over the rows: what is still short after that comes out of the name column, up to the vertical
// scroll bar's width, so a pane that fits the minimums does not scroll sideways once its folder is
// long enough to scroll.
void PaneListView::fitColumns()
{
    QHeaderView *header = this->header();
    m_fittingColumns = true;
    int others = 0;
    for (int chosen : m_chosenWidths)
        others += chosen;
    int shortfall = nameMinimumWidth + others - viewport()->width();
    others = 0;
    for (int column = FileListModel::dateModifiedColumn; column < FileListModel::columnCount_; ++column) {
        const int chosen = m_chosenWidths[column - FileListModel::dateModifiedColumn];
        const int given = std::clamp(shortfall, 0, std::max(0, chosen - minimumWidthOf(column)));
        shortfall -= given;
        if (header->sectionSize(column) != chosen - given)
            header->resizeSection(column, chosen - given);
        others += chosen - given;
    }
    m_fittingColumns = false;
    // No frame and no side margins: what the viewport lacks of the list's width is the scroll bar.
    const int scrollBarWidth = std::max(0, contentsRect().width() - viewport()->width());
    const int nameMinimum = nameMinimumWidth - std::clamp(shortfall, 0, scrollBarWidth);
    const bool roomy = viewport()->width() - others >= nameMinimum;
    const auto mode = roomy ? QHeaderView::Stretch : QHeaderView::Interactive;
    if (header->sectionResizeMode(FileListModel::nameColumn) != mode)
        header->setSectionResizeMode(FileListModel::nameColumn, mode);
    if (!roomy)
        header->resizeSection(FileListModel::nameColumn, nameMinimum);
}

int PaneListView::minimumWidthOf(int column) const
{
    switch (column) {
    case FileListModel::nameColumn:
        return nameMinimumWidth;
    case FileListModel::dateModifiedColumn:
        return dateMinimumWidth;
    case FileListModel::typeColumn:
        return typeMinimumWidth;
    default:
        return sizeMinimumWidth;
    }
}

#include "moc_PaneListView.cpp"
