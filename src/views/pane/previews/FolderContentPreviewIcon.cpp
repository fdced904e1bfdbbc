/*
 * Draws a small picture framed as a folder, and supplies the cropping helper that the grid's file
 * tiles use as well. The drawing lays out its parts as fractions of the side, then works from back
 * to front: shadow, clipped picture, body outline, tab. The painter's state is saved first and
 * restored at the end.
 */
#include "views/pane/previews/FolderContentPreviewIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor folderLight = QColor::fromRgbF(1.0f, 0.85f, 0.41f);
const QColor folderDeep = QColor::fromRgbF(1.0f, 0.76f, 0.18f);
const QColor folderEdge = QColor::fromRgbF(0.85f, 0.60f, 0.24f);

QPainterPath folderIconRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void paintImageFilling(QPainter *painter, const QImage &image, const QRectF &frame)
{
    if (image.isNull() || frame.isEmpty())
        return;
    // `covering` is the size the image would have once it covers the frame; dividing by it turns
    // the frame back into image pixels. A 400 × 200 image in a 100 × 100 frame covers at 200 ×
    // 100, so the source is 200 × 200 and starts at x = 100, y = 0.
    const QSizeF covering = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QSizeF source(
        image.width() * frame.width() / covering.width(), image.height() * frame.height() / covering.height());
    const QRectF cut(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source);
    painter->drawImage(frame, image, cut);
}

qreal FolderContentPreviewIcon::outlineWidth() const
{
    // The floor takes over below a side of about 33; at 58 the width is 2.61.
    return qMax(0.045 * size, 1.5);
}

void FolderContentPreviewIcon::paint(QPainter *painter, const QRectF &square) const
{
    const qreal s = size;
    const QPointF origin = square.center() - QPointF(s / 2, s / 2);
    const QRectF picture(origin + QPointF(0.06 * s, 0.22 * s), QSizeF(0.88 * s, 0.61 * s));
    const QRectF body(origin + QPointF(0.03 * s, 0.19 * s), QSizeF(0.94 * s, 0.72 * s));
    const QRectF tab(origin + QPointF(0.07 * s, 0.07 * s), QSizeF(0.46 * s, 0.2 * s));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // The shadow: the stack's outline in the edge colour, half a point down, softened by a
    // second, wider stroke at a lower opacity.
    QPainterPath silhouette = folderIconRoundedRect(body, 0.1 * s).united(folderIconRoundedRect(tab, 0.075 * s));
    silhouette.translate(0, 0.5);
    QColor shadow = folderEdge;
    for (const auto &[width, opacity] : { std::pair { 1.4, 0.12 }, std::pair { 0.7, 0.18 } }) {
        shadow.setAlphaF(float(opacity));
        painter->strokePath(silhouette, QPen(shadow, width));
    }

    // The inner save confines the clip to the picture; without its restore the outline and the tab
    // would be cut off too.
    painter->save();
    painter->setClipPath(folderIconRoundedRect(picture, 0.075 * s));
    paintImageFilling(painter, image, picture);
    painter->restore();

    QPen outline(folderDeep, outlineWidth(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter->strokePath(folderIconRoundedRect(body, 0.1 * s), outline);
    // Filled last, so the tab hides the outline where it overlaps the body's top edge.
    painter->fillPath(folderIconRoundedRect(tab, 0.075 * s), folderLight);
    painter->restore();
}
