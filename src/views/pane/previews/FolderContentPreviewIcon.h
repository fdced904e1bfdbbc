#pragma once

#include <QImage>

class QPainter;
class QRectF;

// A folder drawn around a small picture of its contents: the picture in a rounded frame, the
// folder's body outline over it and its tab on top, all scaled to the square's side, with a soft
// shadow. The same gold colours as the folder tile of WindowsFileIcon.
struct FolderContentPreviewIcon {
    QImage image; // never null
    qreal size = 58;

    // The outline's width: 4.5% of the side, never below 1.5.
    qreal outlineWidth() const;
    // Paints the drawing centred in `square` (of side `size`).
    void paint(QPainter *painter, const QRectF &square) const;
};

// The picture `image` scaled to cover `frame` (the aspect ratio kept, what overflows cut off).
void paintImageFilling(QPainter *painter, const QImage &image, const QRectF &frame);
