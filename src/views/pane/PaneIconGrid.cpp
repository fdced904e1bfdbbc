/*
 * Shows a pane's items as a grid of tiles and turns mouse, keyboard and drops into calls on the
 * pane. The selection lives in the pane, not in Qt's selection model: clicks and arrow keys set it
 * there, selectionChanged comes back, and showPaneSelection copies it into a set of locations for
 * painting. A press only remembers an item; the release makes it a click, unless enough movement
 * has turned it into a drag first. The range anchor is held by the view and must be updated
 * together with the selection.
 */
#include "views/pane/PaneIconGrid.h"

#include "app/AppearanceSettings.h"
#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "views/pane/FileListModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/GridThumbnailLoader.h"
#include "views/pane/IconGridDelegate.h"
#include "views/pane/PaneDrops.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>

PaneIconGrid::PaneIconGrid(FilePaneView &view, FileListModel &model, QWidget *parent)
    : QListView(parent)
    , m_view(view)
    , m_model(model)
    , m_delegate(new IconGridDelegate(*this))
    , m_thumbnails(new GridThumbnailLoader(ThumbnailService::shared(), this))
    , m_dragRunner(&PaneDrops::dragOut)
{
    setModel(&model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    // Static: the plain row-by-row layout, one pass over uniform cells, no free placement.
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // Qt's own selection is off, so a tile's highlight has to come from isShownSelected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // After the movement, which turns drops off for a static list.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setFocusPolicy(Qt::StrongFocus);
    // Half the spacing lies inside each cell around its tile; the rest of the inset is margin.
    const int margin = inset - tileSpacing / 2;
    setViewportMargins(margin, margin, margin, margin);
    // Sets a first cell size; resizeEvent repeats this whenever the width changes.
    fitColumns();

    PaneViewModel &pane = view.vm();
    connect(&pane, &PaneViewModel::selectionChanged, this, &PaneIconGrid::showPaneSelection);
    // A selection of everything covers the rows as they come.
    connect(&pane, &PaneViewModel::itemsChanged, this, [this] {
        if (m_view.vm().selectsAll())
            viewport()->update();
    });
    // The pane may already have a selection before the signal was connected, so it is read once
    // here.
    showPaneSelection();

    // Tiles ask for their pictures as they paint; a new revision or switch gives them new keys.
    connect(m_thumbnails, &GridThumbnailLoader::tileChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&pane, &PaneViewModel::contentsRevisionChanged, viewport(), qOverload<>(&QWidget::update));
    const auto readPreviewSwitch = [this] {
        m_showsFolderContentPreviews
            = AppearanceSettings::shared().value(AppearanceSettings::Key::FolderContentPreviewsEnabled).toBool();
    };
    readPreviewSwitch();
    connect(&AppearanceSettings::shared(), &AppearanceSettings::changed, this,
        [this, readPreviewSwitch](AppearanceSettings::Key key) {
            // The signal reports any setting, and the others do not concern the tiles.
            if (key != AppearanceSettings::Key::FolderContentPreviewsEnabled)
                return;
            readPreviewSwitch();
            viewport()->update();
        });
}

bool PaneIconGrid::isShownSelected(const FileItem &item) const
{
    // With everything selected the set is empty, so selectsAll has to be asked first.
    return m_view.vm().selectsAll() || m_selectedLocations.contains(item.location());
}

QRect PaneIconGrid::tileRect(int row) const
{
    return IconGridDelegate::tileIn(visualRect(m_model.index(row, 0)));
}

// Hits count only inside the tile: the gap around it belongs to the cell but acts as empty area.
// The pointer leads to an item held by the model, so use it at once and do not keep it across a
// change of the list.
const FileItem *PaneIconGrid::itemAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !IconGridDelegate::tileIn(visualRect(index)).contains(position))
        return nullptr;
    return &m_model.item(index.row());
}

void PaneIconGrid::showPaneSelection()
{
    PaneViewModel &pane = m_view.vm();
    // Cleared even when everything is selected, so no stale locations remain once that state ends.
    m_selectedLocations.clear();
    if (!pane.selectsAll()) {
        m_selectedLocations.reserve(pane.selection().size());
        // Stored as locations, the same form isShownSelected looks up; keeping the URLs themselves
        // would break the match.
        for (const QUrl &url : pane.selection())
            m_selectedLocations.insert(FileItem::locationOf(url));
    }
    viewport()->update();
}

void PaneIconGrid::clickItem(const FileItem &item, Qt::KeyboardModifiers modifiers)
{
    PaneViewModel &pane = m_view.vm();
    // The outcome depends on the old selection and the old anchor, so it is worked out before
    // either is replaced.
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
    // Without an anchor, or with one no longer listed, either direction starts at the first item.
    // Otherwise the step is clamped without wrapping: among 5 items, index 4 plus 1 stays 4, and
    // index 0 minus 1 stays 0.
    const qsizetype index = anchorIndex < 0 ? 0 : std::clamp<qsizetype>(anchorIndex + step, 0, items.size() - 1);
    const QUrl url = items.at(index).url();
    pane.setSelection({ url });
    m_view.setSelectionAnchor(url);
    scrollTo(m_model.index(int(index), 0), QAbstractItemView::PositionAtCenter);
}

void PaneIconGrid::mousePressEvent(QMouseEvent *event)
{
    // The grid does its own selection: the base class would select by its own rules.
    setFocus(Qt::MouseFocusReason);
    // Forgotten before the button is checked, so pressing another button cancels a click or drag
    // in waiting.
    m_pressedLocation.clear();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    if (const FileItem *item = itemAt(position)) {
        m_pressPosition = position;
        // The location is kept instead of a pointer because the list may be replaced before the
        // button is released.
        m_pressedLocation = item->location();
        m_pressModifiers = event->modifiers();
    }
}

const FileItem *PaneIconGrid::pressedItem() const
{
    // Looks the pressed item up again in the current list; null means it has gone, and then
    // neither a click nor a drag follows.
    const QList<FileItem> &items = m_model.items();
    const auto found = std::find_if(
        items.begin(), items.end(), [&](const FileItem &item) { return item.location() == m_pressedLocation; });
    return found == items.end() ? nullptr : &*found;
}

void PaneIconGrid::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is horizontal plus vertical: with a start distance of 10, moving 6 across and 4
    // down begins a drag.
    if (m_pressedLocation.isEmpty() || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag is no click: the selection stays as it is, and only the dragged item goes.
    const FileItem *dragged = pressedItem();
    // Cleared before the drag runs, so further moves cannot start a second one and a later release
    // does not count as a click.
    m_pressedLocation.clear();
    if (dragged)
        m_dragRunner(this, PaneDrops::dragData(*dragged));
}

void PaneIconGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The item is looked up before the location is cleared, since pressedItem searches by it.
    const FileItem *pressed = m_pressedLocation.isEmpty() ? nullptr : pressedItem();
    m_pressedLocation.clear();
    // The modifiers are those of the press, so letting go of Ctrl or Shift before the button does
    // not change the result.
    if (pressed && event->button() == Qt::LeftButton)
        clickItem(*pressed, m_pressModifiers);
}

void PaneIconGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before this one applied the click rule already.
    if (event->button() != Qt::LeftButton)
        return;
    // No pressed location is set here, so the release that ends the double click does not apply
    // the click rule again.
    if (const FileItem *item = itemAt(event->position().toPoint()))
        m_view.vm().open(*item);
}

void PaneIconGrid::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys carry their own modifier and must be let through, or the keypad's Enter would
    // not open anything. Other combinations go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        // Up and Down go one item back or forward, like Left and Right, not one row.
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
    QListView::keyPressEvent(event);
}

void PaneIconGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const FileItem *item = itemAt(event->pos());
    // Over empty area the set of targets is empty. The selection itself is not changed here.
    const QSet<QUrl> targets
        = item ? PaneSelection::actionTargetURLs(item->url(), m_view.vm().selection()) : QSet<QUrl>();
    m_view.showItemMenu(targets, event->globalPos());
}

void PaneIconGrid::resizeEvent(QResizeEvent *event)
{
    // The cell size is set first, so the base class handles the resize with the new grid.
    fitColumns();
    QListView::resizeEvent(event);
}

// As many columns as whole cells fit, the width left over shared among them, so the tiles spread
// evenly across the row.
void PaneIconGrid::fitColumns()
{
    const int cellWidth = tileWidth + tileSpacing;
    // Never less than one cell, so a very narrow pane still gets one column and the division below
    // stays valid.
    const int width = qMax(cellWidth, maximumViewportSize().width() - verticalScrollBar()->sizeHint().width());
    const int columns = qMax(1, width / cellWidth);
    // With cells of 100 in a width of 350 there are 3 columns, each 350 / 3 = 116 wide; the 2
    // pixels lost to rounding stay at the end of the row.
    const QSize cell(width / columns, tileHeight + tileSpacing);
    // An unchanged size is not set again, which spares a new layout at each small resize.
    if (cell != gridSize())
        setGridSize(cell);
}

void PaneIconGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (PaneDrops::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaneIconGrid::dragMoveEvent(QDragMoveEvent *event)
{
    // The answer is the same over a folder, a file or a gap; the target is chosen only at the
    // drop.
    if (PaneDrops::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaneIconGrid::dropEvent(QDropEvent *event)
{
    PaneViewModel &pane = m_view.vm();
    // A folder's tile takes the files itself, while a gap gives no item and so means the pane's
    // folder. PaneDrops::drop accepts or ignores the event.
    PaneDrops::drop(pane, event, PaneDrops::destinationFor(pane, itemAt(event->position().toPoint())));
}

#include "moc_PaneIconGrid.cpp"
