#pragma once

#include <QUrl>

struct FileItem;
class PaneViewModel;
class QDropEvent;
class QMimeData;
class QWidget;

// What every drop target and drag source of a pane shares, written once for the list, the grid
// and the presentations that join them.
//
// Drops take local files (text/uri-list, else GNOME's list; any other scheme is ignored). They are
// moved, or copied when Ctrl is held at the moment of the drop, whatever was held while dragging.
// The source is told the files were copied, so that no program removes what the pane itself moves.
// Dragging out offers only the dragged item's URL, even when it is one of several selected items.
namespace PaneDrops {

// Whether a drag carries files a pane takes.
bool carriesFiles(const QMimeData *data);

// Where a drop on `item` goes: into it when it is a browsable folder (a link to a folder goes to
// its target), else into the pane's folder. With no item (the empty area), the pane's folder.
QUrl destinationFor(const PaneViewModel &pane, const FileItem *item);

// Performs `event` into `destination`; returns whether it was taken. Refused while the pane shows
// This PC, which is no folder to drop into.
bool drop(PaneViewModel &pane, QDropEvent *event, const QUrl &destination);

// What dragging `item` out offers: its URL alone (a file URL, or the server address of a remote
// item). The caller owns it until a drag takes it.
QMimeData *dragData(const FileItem &item);

// Drags `data` out of `source`; returns when the drag ends. The pane removes nothing whatever the
// target answers: a target that moves does it itself.
void dragOut(QWidget *source, QMimeData *data);

} // namespace PaneDrops
