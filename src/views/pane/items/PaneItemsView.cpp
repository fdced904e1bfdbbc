#include "views/pane/items/PaneItemsView.h"

#include "pane/PaneSelection.h"
#include "pane/PaneViewModel.h"
#include "views/pane/PaneDrops.h"
#include "views/pane/previews/FolderHoverPresenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

void acceptFiles(QDragMoveEvent *event)
{
    if (PaneDrops::carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace

PaneItemsView::PaneItemsView(QWidget *parent)
    : QListView(parent)
    , m_dragRunner(&PaneDrops::dragOut)
{
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDropIndicatorShown(false);
    // Items move under a resting pointer: the card would stay beside an item no longer there.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PaneItemsView::endHover);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PaneItemsView::endHover);
}

void PaneItemsView::setHoverPresenter(FolderHoverPresenter *presenter)
{
    endHover();
    m_hoverPresenter = presenter;
}

QRect PaneItemsView::hitRect(const QRect &cell) const
{
    return cell;
}

const FileItem *PaneItemsView::itemAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    const QList<FileItem> &items = listedItems();
    if (!index.isValid() || index.row() >= items.size() || !hitRect(visualRect(index)).contains(position))
        return nullptr;
    return &items.at(index.row());
}

const FileItem *PaneItemsView::pressedItem() const
{
    if (m_pressedLocation.isEmpty())
        return nullptr;
    const QList<FileItem> &items = listedItems();
    const auto found
        = std::find_if(items.begin(), items.end(), [&](const FileItem &item) { return item.isAt(m_pressedLocation); });
    return found == items.end() ? nullptr : &*found;
}

// The view does its own selection: the base class would select by its own rules.
void PaneItemsView::mousePressEvent(QMouseEvent *event)
{
    endHover();
    m_pressedLocation.clear();
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    if (const FileItem *item = itemAt(position)) {
        m_pressPosition = position;
        m_pressedLocation = item->location();
        m_pressModifiers = event->modifiers();
    }
}

void PaneItemsView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        hoverAt(position);
        return;
    }
    if (m_pressedLocation.isEmpty()
        || (position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag is no click: the selection stays as it is, and only the dragged item goes.
    const FileItem *dragged = pressedItem();
    m_pressedLocation.clear();
    if (dragged)
        m_dragRunner(this, PaneDrops::dragData(*dragged));
}

void PaneItemsView::mouseReleaseEvent(QMouseEvent *event)
{
    // A copy: the click changes the selection, which may rebuild the list `pressedItem` points into.
    const FileItem *found = pressedItem();
    const std::optional<FileItem> pressed = found ? std::optional(*found) : std::nullopt;
    m_pressedLocation.clear();
    event->accept();
    if (pressed && event->button() == Qt::LeftButton)
        clickItem(*pressed, m_pressModifiers);
}

void PaneItemsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before this one applied the click already.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (const FileItem *item = itemAt(event->position().toPoint()))
        pane().open(FileItem(*item)); // a copy: opening a folder replaces the listing
}

void PaneItemsView::leaveEvent(QEvent *event)
{
    endHover();
    QListView::leaveEvent(event);
}

void PaneItemsView::hideEvent(QHideEvent *event)
{
    endHover();
    QListView::hideEvent(event);
}

void PaneItemsView::contextMenuEvent(QContextMenuEvent *event)
{
    endHover();
    const FileItem *item = itemAt(event->pos());
    const QSet<QUrl> targets = item ? PaneSelection::actionTargetURLs(item->url(), pane().selection()) : QSet<QUrl>();
    showItemMenu(targets, event->globalPos());
    event->accept();
}

void PaneItemsView::hoverAt(const QPoint &position)
{
    if (!m_hoverPresenter)
        return;
    const FileItem *item = itemAt(position);
    const QRect rect = item ? hitRect(visualRect(indexAt(position))) : QRect();
    m_hoverPresenter->hover(this, item, QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

void PaneItemsView::endHover()
{
    if (m_hoverPresenter)
        m_hoverPresenter->leave(this);
}

// Drags over the margin around the items' area, or over a scroll bar, reach the view itself,
// which its base class ignores: there they drop as beside every item.
bool PaneItemsView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        acceptFiles(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        PaneDrops::drop(pane(), static_cast<QDropEvent *>(event), dropDestination(nullptr));
        return true;
    default:
        return QListView::event(event);
    }
}

void PaneItemsView::dragEnterEvent(QDragEnterEvent *event)
{
    acceptFiles(event);
}

void PaneItemsView::dragMoveEvent(QDragMoveEvent *event)
{
    acceptFiles(event);
}

void PaneItemsView::dropEvent(QDropEvent *event)
{
    PaneDrops::drop(pane(), event, dropDestination(itemAt(event->position().toPoint())));
}

#include "moc_PaneItemsView.cpp"
