/*
 * Paints one grid tile and builds the key under which its images are loaded. Painting is a chain
 * of early returns: folder cover, then file type icon, then the cropped thumbnail. It loads
 * nothing itself and draws from the images passed in, so a tile without them yet falls back to its
 * icon.
 */
#include "views/pane/previews/GridFileThumbnail.h"

#include "core/SFTPAddress.h"
#include "views/pane/previews/FolderContentPreviewIcon.h"
#include "views/pane/previews/WindowsFileIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal thumbnailCornerRadius = 8;

} // namespace

QString GridFileThumbnail::taskKey() const
{
    return item.url().toString() + QLatin1Char('|')
        + (showsFolderContentPreview ? QLatin1String("true") : QLatin1String("false")) + QLatin1Char('|')
        + QString::number(contentsRevision);
}

void GridFileThumbnail::paint(
    QPainter *painter, const QRectF &square, const GridTileImages &images, const QColor &background) const
{
    const QRectF frame(square.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    const bool folder = item.isBrowsableFolder();
    if (folder && !images.folderCover.isNull()) {
        FolderContentPreviewIcon { images.folderCover, size }.paint(painter, frame);
        return;
    }
    if (folder || SFTPAddress::isSFTPURL(item.url()) || images.thumbnail.isNull()) {
        WindowsFileIcon { item, size }.paint(painter, frame, background);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(frame, thumbnailCornerRadius, thumbnailCornerRadius);
    // Intersecting keeps a clip the caller has already set, so a partly visible tile does not
    // paint outside it.
    painter->setClipPath(clip, Qt::IntersectClip);
    paintImageFilling(painter, images.thumbnail, frame);
    painter->restore();
}
