/*
 * Turns a picture and a set of edits into a rendered image, and keeps the current edits for the
 * gallery's editor. Each editing method copies the state, changes one part and passes it to
 * `setEdits`, which stores it, renders again from the untouched source and then emits the signals.
 * Because a render starts from the source, repeated edits do not add up losses.
 */
#include "pane/gallery/GalleryImageEditor.h"

#include "platform/ImageOrientation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal identityTolerance = 0.001;

} // namespace

bool GalleryImageEdits::isIdentityCrop() const
{
    return std::abs(cropRect.x()) < identityTolerance && std::abs(cropRect.y()) < identityTolerance
        && std::abs(cropRect.width() - 1) < identityTolerance && std::abs(cropRect.height() - 1) < identityTolerance;
}

bool GalleryImageEdits::hasEdits() const
{
    return rotationQuarterTurns != 0 || isFlippedHorizontally || isFlippedVertically || !isIdentityCrop();
}

QRectF normalizedCropRect(const QRectF &rect)
{
    // The size is settled before the position, because the largest allowed x and y depend on it: a
    // width of 0.3 lets x reach 0.7.
    const qreal width = std::min(std::max(rect.width(), minimumCropShare), 1.0);
    const qreal height = std::min(std::max(rect.height(), minimumCropShare), 1.0);
    const qreal x = std::min(std::max(rect.x(), 0.0), 1.0 - width);
    const qreal y = std::min(std::max(rect.y(), 0.0), 1.0 - height);
    return { x, y, width, height };
}

QImage renderEditedImage(const QImage &image, const GalleryImageEdits &edits, bool applyingCrop, quint32 orientation)
{
    if (image.isNull())
        return {};
    QImage result = quarterTurned(uprightImage(image, orientation), edits.rotationQuarterTurns);
    if (edits.isFlippedHorizontally || edits.isFlippedVertically)
        result = result.mirrored(edits.isFlippedHorizontally, edits.isFlippedVertically);
    if (!applyingCrop || edits.isIdentityCrop())
        return result;
    const QRectF &crop = edits.cropRect;
    const qreal width = result.width();
    const qreal height = result.height();
    // Rounded outwards to whole pixels, then kept inside the picture.
    const int left = int(std::floor(crop.x() * width));
    const int top = int(std::floor(crop.y() * height));
    // For a width of 1001 and a crop with x 0.25 and width 0.5, left is 250 (from 250.25) and
    // right is 751 (from 750.75), which gives 501 columns.
    const int right = int(std::ceil((crop.x() + crop.width()) * width));
    const int bottom = int(std::ceil((crop.y() + crop.height()) * height));
    // A `QRect` made from two points includes both corners, hence the 1 taken off right and
    // bottom.
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(result.rect());
    return area.isEmpty() ? QImage() : result.copy(area);
}

GalleryImageEditor::GalleryImageEditor(QObject *parent)
    : QObject(parent)
{
}

void GalleryImageEditor::loadSource(const QImage &image)
{
    m_sourceImage = image;
    setEdits({});
}

void GalleryImageEditor::clearSource()
{
    m_sourceImage = QImage();
    setEdits({});
}

void GalleryImageEditor::resetEdits()
{
    setEdits({});
}

void GalleryImageEditor::rotate(int step)
{
    GalleryImageEdits edits = m_edits;
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 from 0 gives -1, then 3.
    edits.rotationQuarterTurns = (((edits.rotationQuarterTurns + step) % 4) + 4) % 4;
    setEdits(edits);
}

void GalleryImageEditor::toggleHorizontalFlip()
{
    GalleryImageEdits edits = m_edits;
    edits.isFlippedHorizontally = !edits.isFlippedHorizontally;
    setEdits(edits);
}

void GalleryImageEditor::toggleVerticalFlip()
{
    GalleryImageEdits edits = m_edits;
    edits.isFlippedVertically = !edits.isFlippedVertically;
    setEdits(edits);
}

void GalleryImageEditor::applyCrop(const QRectF &rect)
{
    GalleryImageEdits edits = m_edits;
    edits.cropRect = normalizedCropRect(rect);
    setEdits(edits);
}

void GalleryImageEditor::setEdits(const GalleryImageEdits &edits)
{
    const bool changed = !(edits == m_edits);
    m_edits = edits;
    // Runs even when the edits are equal, because `loadSource` and `clearSource` change the source
    // and rely on this call for new pictures. It comes before `editsChanged`, so listeners to that
    // signal find the new pictures.
    rerender();
    if (changed)
        Q_EMIT editsChanged();
}

void GalleryImageEditor::rerender()
{
    // Turned and mirrored but not cut, which is the picture `cropRect` is measured in.
    m_cropSourceImage = renderEditedImage(m_sourceImage, m_edits, false, 1);
    m_displayImage = renderEditedImage(m_sourceImage, m_edits, true, 1);
    Q_EMIT imagesChanged();
}
