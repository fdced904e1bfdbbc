#pragma once

#include "core/FileItem.h"

#include <QImage>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// The images a grid tile has received so far; both start empty.
struct GridTileImages {
    QImage thumbnail; // a file's own picture
    QImage folderCover; // the picture of a folder's cover file
};

// The picture of one tile of the icon grid, painted by the grid's delegate (no widget per tile).
// In order, the first that applies: a browsable folder with a cover shows FolderContentPreviewIcon;
// a folder without one, and any item on a server, its WindowsFileIcon; a file with a thumbnail the
// picture filling the square, cut to a rounded square; any other file its WindowsFileIcon.
// The images come from GridThumbnailLoader, which loads them once per `taskKey`.
struct GridFileThumbnail {
    FileItem item;
    qreal size = 58;
    bool showsFolderContentPreview = false;
    qint64 contentsRevision = 0;

    // The key of one load run: the item's URL, "true" or "false" for the folder preview switch, and
    // the pane's contents revision, joined by "|". A new key starts a new run.
    QString taskKey() const;
    // Paints the tile centred in `square` (of side `size`).
    void paint(QPainter *painter, const QRectF &square, const GridTileImages &images, const QColor &background) const;
};
