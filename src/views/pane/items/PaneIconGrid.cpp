/*
 * Shows a pane's items as a grid of tiles and turns clicks and keys into changes of the pane's
 * selection. The selection lives in the pane, its anchor in the pane view: input writes to those
 * two, the pane's selectionChanged signal leads to showPaneSelection(), and the set of locations
 * built there is what the delegate asks about for each tile it paints. Resizing goes through
 * fitColumns(), which sets the cell size for the list layout. Each paint first works out which
 * rows are in view, so that picture requests for other tiles can be withdrawn.
 */
#include "views/pane/items/PaneIconGrid.h"

#include "app/AppearanceSettings.h"
#include "commands/ItemViewKeys.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "platform/MountedVolumes.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneDrops.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/IconGridDelegate.h"
#include "views/pane/previews/GridThumbnailLoader.h"

#include <QMouseEvent>
#include <QScrollBar>

PaneIconGrid::PaneIconGrid(FilePaneView &view, FileListModel &model, QWidget *parent)
    : PaneItemsView(parent)
    , m_view(view)
    , m_model(model)
    , m_delegate(new IconGridDelegate(*this))
    , m_thumbnails(new GridThumbnailLoader(ThumbnailService::shared(), this))
{
    ItemViewKeys::markItemView(*this, view.vm());
    setModel(&model);
    // The view takes no ownership of a delegate; this one is freed as a child of the grid.
    setItemDelegate(m_delegate);
    // Set first: icon mode gives its own defaults to list properties not yet set, and the calls
    // below then fix the ones that matter here.
    setViewMode(QListView::IconMode);
    // Static: the plain row-by-row layout, one pass over uniform cells, no free placement.
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeping the bar on keeps the viewport's width the same whether or not the rows overflow, so
    // the columns do not change as entries come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // After the movement, which turns drops off for a static list.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Half the spacing lies inside each cell around its tile; the rest of the inset is margin.
    const int margin = inset - tileSpacing / 2;
    // 10 - 8 / 2 = 6 px of margin, to which the cell of a tile at the top edge adds its 4 px to
    // make up the inset of 10.
    setViewportMargins(margin, margin, margin, margin);
    fitColumns();

    PaneViewModel &pane = view.vm();
    connect(&pane, &PaneViewModel::selectionChanged, this, &PaneIconGrid::showPaneSelection);
    // A selection of everything covers the rows as they come.
    connect(&pane, &PaneViewModel::itemsChanged, this, [this] {
        if (m_view.vm().selectsAll())
            viewport()->update();
    });
    // The signal reports later changes only, so a selection the pane already has is taken over
    // here.
    showPaneSelection();

    // Tiles ask for their pictures as they paint; a new revision or switch gives them new keys.
    connect(m_thumbnails, &GridThumbnailLoader::tileChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&pane, &PaneViewModel::contentsRevisionChanged, viewport(), qOverload<>(&QWidget::update));
    // Kept in a member because the delegate reads it for each tile it paints; it is read once now
    // and again when its own key changes.
    const auto readPreviewSwitch = [this] {
        m_showsFolderContentPreviews
            = AppearanceSettings::shared().value(AppearanceSettings::Key::FolderContentPreviewsEnabled).toBool();
    };
    readPreviewSwitch();
    connect(&AppearanceSettings::shared(), &AppearanceSettings::changed, this,
        [this, readPreviewSwitch](AppearanceSettings::Key key) {
            if (key != AppearanceSettings::Key::FolderContentPreviewsEnabled)
                return;
            readPreviewSwitch();
            viewport()->update();
        });
}

// The pane is asked about "everything" first, because the set of locations is left empty in that
// case.
bool PaneIconGrid::isShownSelected(const FileItem &item) const
{
    return m_view.vm().selectsAll() || m_selectedLocations.contains(item.location());
}

QRect PaneIconGrid::tileRect(int row) const
{
    return IconGridDelegate::tileIn(visualRect(m_model.index(row, 0)));
}

PaneViewModel &PaneIconGrid::pane() const
{
    return m_view.vm();
}

const QList<FileItem> &PaneIconGrid::listedItems() const
{
    return m_model.items();
}

// The tile without the spacing around it, the same rectangle the delegate paints in, so the gaps
// between tiles do not count as part of an item.
QRect PaneIconGrid::hitRect(const QRect &cell) const
{
    return IconGridDelegate::tileIn(cell);
}

QUrl PaneIconGrid::dropDestination(const FileItem *item) const
{
    return PaneDrops::destinationFor(m_view.vm(), item);
}

void PaneIconGrid::showItemMenu(const QSet<QUrl> &targets, const QPoint &globalPosition)
{
    m_view.showItemMenu(targets, globalPosition);
}

// Rebuilds the set from nothing on each change. When everything is selected it stays empty and
// isShownSelected() answers from the pane, so a full selection of a large folder costs no entry
// per item. The keys must be made by FileItem::locationOf() to match item.location().
void PaneIconGrid::showPaneSelection()
{
    PaneViewModel &pane = m_view.vm();
    m_selectedLocations.clear();
    if (!pane.selectsAll()) {
        m_selectedLocations.reserve(pane.selection().size());
        for (const QUrl &url : pane.selection())
            m_selectedLocations.insert(FileItem::locationOf(url));
    }
    viewport()->update();
}

void PaneIconGrid::clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    PaneViewModel &pane = m_view.vm();
    // Worked out from the old selection and the old anchor, before either is replaced below. The
    // tiles are not touched here; they follow from the pane's signal.
    const PaneSelection::Outcome outcome
        = PaneSelection::outcome(item.url(), pane.items(), pane.selection(), m_view.selectionAnchor(), modifiers);
    pane.setSelection(outcome.selection);
    m_view.setSelectionAnchor(outcome.anchor);
}

void PaneIconGrid::moveSelection(int step)
{
    PaneViewModel &pane = m_view.vm();
    const QList<FileItem> &items = pane.items();
    if (items.isEmpty())
        return;
    const std::optional<QUrl> &anchor = m_view.selectionAnchor();
    const qsizetype anchorIndex = anchor ? PaneSelection::indexOf(items, *anchor) : -1;
    // The step is clamped to the listing: with 5 items and the anchor at 4, a step of 1 gives 5
    // and stays at 4. With no anchor, or one whose lookup gives a negative index, either direction
    // selects the first item.
    const qsizetype index = anchorIndex < 0 ? 0 : std::clamp<qsizetype>(anchorIndex + step, 0, items.size() - 1);
    const QUrl url = items.at(index).url();
    pane.setSelection({ url });
    m_view.setSelectionAnchor(url);
    // The index was found in the pane's items but is used as a model row, which relies on the
    // model listing the same items in the same order.
    scrollTo(m_model.index(int(index), 0), QAbstractItemView::PositionAtCenter);
}

// Takes the focus before the press is handled, so that the arrow keys and Return go to this grid
// afterwards.
void PaneIconGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    PaneItemsView::mousePressEvent(event);
}

void PaneIconGrid::keyPressEvent(QKeyEvent *event)
{
    // Keys of the number pad carry KeypadModifier, so its arrows and Enter count as plain ones.
    // With Shift, Ctrl or another modifier the key goes to the base class. The handled keys return
    // without calling it, or the list view's own cursor movement would run as well.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            moveSelection(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            moveSelection(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_view.vm().openSelection(m_view.vm().selection());
            return;
        default:
            break;
        }
    }
    PaneItemsView::keyPressEvent(event);
}

std::pair<int, int> PaneIconGrid::visibleRows() const
{
    // Cells lie in listing order from the top down: a binary search finds each end.
    const QRect area = viewport()->rect();
    // Finds the first row where `holds` is true, given that it is false up to some row and true
    // from there on. `high` starts one past the last row, so the answer is the row count when it
    // holds nowhere, and 0 for an empty model. 100,000 rows take about 17 probes.
    const auto firstRowWhere = [this](auto holds) {
        int low = 0;
        int high = m_model.rowCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (holds(visualRect(m_model.index(middle, 0))))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    return { firstRowWhere([&](const QRect &cell) { return cell.bottom() >= area.top(); }),
        firstRowWhere([&](const QRect &cell) { return cell.top() > area.bottom(); }) };
}

QSet<QString> PaneIconGrid::visibleLocations() const
{
    const auto [first, end] = visibleRows();
    QSet<QString> locations;
    // An empty range gives an empty set: the loop does not run, and qMax keeps a negative count
    // from reaching reserve().
    locations.reserve(qMax(0, end - first));
    for (int row = first; row < end; ++row)
        locations.insert(m_model.item(row).location());
    return locations;
}

// Before the tiles in view ask for their pictures, the runs of those gone out of it are withdrawn.
void PaneIconGrid::paintEvent(QPaintEvent *event)
{
    m_thumbnails->withdrawRunsOutside(visibleLocations());
    PaneItemsView::paintEvent(event);
    // The volume monitor's helper processes wait until the listing, or its first tiles, are on screen.
    if (pane().contentsRevision() > 0 || m_model.rowCount() > 0)
        MountedVolumes::startMonitorLater();
}

void PaneIconGrid::resizeEvent(QResizeEvent *event)
{
    // Done before the base class handles the resize, so its layout for the new size already uses
    // the new cell.
    fitColumns();
    PaneItemsView::resizeEvent(event);
}

// As many columns as whole cells fit, the width left over shared among them, so the tiles spread
// evenly across the row.
void PaneIconGrid::fitColumns()
{
    const int cellWidth = tileWidth + tileSpacing;
    // At least one cell of 96 + 8 = 104 px, so a very narrow pane still gets one column, cut off
    // at the side instead of squeezed. A width of 585 fits 5 columns, and each cell becomes 585 /
    // 5 = 117 px wide; a remainder of the division stays unused at the right.
    const int width = qMax(cellWidth, maximumViewportSize().width() - verticalScrollBar()->sizeHint().width());
    const int columns = qMax(1, width / cellWidth);
    const QSize cell(width / columns, tileHeight + tileSpacing);
    // Setting the grid size makes the view lay out all rows again, so it is skipped when the cell
    // is unchanged, as when only the height was resized.
    if (cell != gridSize())
        setGridSize(cell);
}

#include "moc_PaneIconGrid.cpp"
