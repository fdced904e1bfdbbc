/*
 * Holds the drop and drag rules that a pane's views share. A view first asks carriesFiles while
 * the drag hovers, then destinationFor at the drop point, and passes the result to drop, which
 * answers the event and hands the files to the pane. In the other direction, dragData packs one
 * item and dragOut runs the drag.
 */
#include "views/pane/PaneDrops.h"

#include "core/FileItem.h"
#include "pane/PaneViewModel.h"
#include "platform/ClipboardPaste.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace PaneDrops {

bool carriesFiles(const QMimeData *data)
{
    return ClipboardPaste::carriesLocalFiles(data);
}

QUrl destinationFor(const PaneViewModel &pane, const FileItem *item)
{
    if (item && item->isBrowsableFolder()) {
        // A browsable folder may still yield no URL; the drop then goes to the pane's own folder.
        if (const std::optional<QUrl> folder = item->browsableFolderURL())
            return *folder;
    }
    return pane.currentURL();
}

bool drop(PaneViewModel &pane, QDropEvent *event, const QUrl &destination)
{
    // The modifiers at the moment of the drop decide, whatever they were while dragging.
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    const QList<QUrl> files = ClipboardPaste::localFiles(event->mimeData());
    if (files.isEmpty() || pane.showingThisPC()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    pane.dropItems(files, destination, copy);
    return true;
}

QMimeData *dragData(const FileItem &item)
{
    auto *data = new QMimeData;
    data->setUrls({ item.url() });
    return data;
}

void dragOut(QWidget *source, QMimeData *data)
{
    auto *drag = new QDrag(source);
    // The drag takes ownership of the data here, so the caller must not delete it.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace PaneDrops
