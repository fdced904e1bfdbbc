#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>

// The edits of one gallery picture, as a state rather than a history: however the buttons were
// pressed, a render turns first, then mirrors, then crops.
struct GalleryImageEdits {
    int rotationQuarterTurns = 0; // clockwise, 0 to 3
    bool isFlippedHorizontally = false; // left to right
    bool isFlippedVertically = false; // top to bottom
    // In unit coordinates of the turned and mirrored picture: origin top-left, y downwards.
    QRectF cropRect { 0, 0, 1, 1 };

    // Within 0.001 of the whole picture on every side.
    bool isIdentityCrop() const;
    bool hasEdits() const;
    bool operator==(const GalleryImageEdits &) const = default;
};

// The smallest crop, as a share of each side.
inline constexpr qreal minimumCropShare = 0.06;

// `rect` made a valid crop: each side at least `minimumCropShare` and at most 1, then moved to lie
// inside the picture. (-0.2, 0.5, 0.01, 0.8) gives (0, 0.2, 0.06, 0.8).
QRectF normalizedCropRect(const QRectF &rect);

// `image` turned upright by the EXIF orientation code `orientation` (1 to 8; any other changes
// nothing), then turned, mirrored and, when `applyingCrop` and the crop is not the whole picture,
// cut to the crop rounded outwards to whole pixels. Null for a null image. Pure; any thread.
QImage renderEditedImage(const QImage &image, const GalleryImageEdits &edits, bool applyingCrop, quint32 orientation);

// The non-destructive editor of the picture a gallery preview shows. It never touches a file: it
// keeps the edits and renders two pictures from the loaded source after every change, the picture
// with every edit (`displayImage`) and the one without the crop (`cropSourceImage`, for the crop
// sheet). Renders run synchronously on the GUI thread: the source is a preview of at most 1400
// pixels, a few milliseconds per render.
class GalleryImageEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage displayImage READ displayImage NOTIFY imagesChanged)
    Q_PROPERTY(QImage cropSourceImage READ cropSourceImage NOTIFY imagesChanged)
    Q_PROPERTY(bool hasEdits READ hasEdits NOTIFY editsChanged)

public:
    explicit GalleryImageEditor(QObject *parent = nullptr);

    const QImage &displayImage() const { return m_displayImage; }
    const QImage &cropSourceImage() const { return m_cropSourceImage; }
    const QImage &sourceImage() const { return m_sourceImage; }
    const GalleryImageEdits &edits() const { return m_edits; }
    bool hasEdits() const { return m_edits.hasEdits(); }

    // A new source, with the identity edits.
    void loadSource(const QImage &image);
    // No source and the identity edits: no picture of the previous file remains.
    void clearSource();
    void resetEdits();
    // `step` quarter turns clockwise (-1 turns left).
    void rotate(int step);
    void toggleHorizontalFlip();
    void toggleVerticalFlip();
    void applyCrop(const QRectF &rect);

Q_SIGNALS:
    void imagesChanged();
    void editsChanged();

private:
    void setEdits(const GalleryImageEdits &edits);
    void rerender();

    QImage m_sourceImage;
    QImage m_displayImage;
    QImage m_cropSourceImage;
    GalleryImageEdits m_edits;
};
