#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>

#include <optional>

class QLabel;
class QSlider;

// The rectangle a picture of `imageSize` takes when fitted whole, centred, into `canvasSize`;
// empty at (0, 0) when either size is empty.
QRectF aspectFitRect(const QSizeF &imageSize, const QSizeF &canvasSize);

// The picture with the crop selection over it: outside the selection the picture is dimmed, the
// selection has a white outline, and dragging inside it moves it (never resizes it), stopping at
// the picture's edges. The crop is in unit coordinates of the picture, origin top-left.
class GalleryCropCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumCanvasWidth = 520;
    static constexpr int minimumCanvasHeight = 340;
    static constexpr int dragMinimumDistance = 10;

    GalleryCropCanvas(const QImage &image, const QRectF &cropRect, QWidget *parent = nullptr);

    const QRectF &cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect);
    // Where the picture and the selection are drawn, in the canvas's coordinates.
    QRectF pictureRect() const;
    QRectF selectionRect() const;

Q_SIGNALS:
    void cropRectChanged(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QRectF m_cropRect;
    std::optional<QPointF> m_pressPosition; // a press inside the selection, until released
    std::optional<QRectF> m_dragStart; // the crop as it was when the drag began
};

// The window-modal sheet in which the user places the crop over the picture: the canvas, and one
// slider for each of left, top, width and height. Every change goes through `normalizedCropRect`,
// so widening past the right edge moves the left edge back. Nothing reaches the editor until
// "Apply Crop" (`applied`); "Reset" only sets the sheet's own rectangle to the whole picture.
class GalleryCropSheet : public QDialog {
    Q_OBJECT
public:
    GalleryCropSheet(const QImage &image, const QRectF &initialCropRect, QWidget *parent = nullptr);

    const QRectF &cropRect() const { return m_canvas->cropRect(); }
    GalleryCropCanvas *canvas() const { return m_canvas; }
    // The sliders in their order: left, top, width, height.
    QList<QSlider *> sliders() const { return m_sliders; }

Q_SIGNALS:
    void applied(const QRectF &rect);

private:
    void setCropRect(const QRectF &rect);
    void showCropRect();

    GalleryCropCanvas *m_canvas;
    QList<QSlider *> m_sliders;
    QList<QLabel *> m_values;
};
