/*
 * Lets the user choose a crop by dragging a rectangle over the picture or by moving four sliders.
 * The canvas holds the only copy of the crop, in unit coordinates where 0 to 1 spans the picture,
 * so it does not depend on the window size. Sliders and Reset write to the canvas through the
 * sheet, and drags write to it directly. Its change signal then brings the sliders and percentages
 * up to date. Apply emits the normalized crop before the dialog closes.
 */
#include "views/pane/gallery/GalleryCropSheet.h"

#include "app/Symbols.h"
#include "pane/gallery/GalleryImageEditor.h"
#include "views/window/TextStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int sliderSteps = 1000; // a slider's whole range in unit coordinates
constexpr qreal dimmingOpacity = 0.42;
constexpr qreal cropBackdropOpacity = 0.12;
constexpr qreal cropBackdropRadius = 10;
constexpr qreal outlineWidth = 2;
constexpr int valueColumnWidth = 42;

// Rounds to the nearest whole percent, so 0.256 reads as 26.
int percentOf(qreal value)
{
    return int(std::lround(value * 100));
}

} // namespace

// Uses the smaller of the two scales, so the whole picture fits, and centres what is left over. A
// 400 x 200 image in a 300 x 300 canvas has scales 0.75 and 1.5; 0.75 gives 300 x 150 at (0, 75).
// An empty size on either side gives an empty rectangle, which also avoids dividing by zero.
QRectF aspectFitRect(const QSizeF &imageSize, const QSizeF &canvasSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || canvasSize.width() <= 0 || canvasSize.height() <= 0)
        return {};
    const qreal scale = std::min(canvasSize.width() / imageSize.width(), canvasSize.height() / imageSize.height());
    const QSizeF fitted = imageSize * scale;
    return { (canvasSize.width() - fitted.width()) / 2, (canvasSize.height() - fitted.height()) / 2, fitted.width(),
        fitted.height() };
}

GalleryCropCanvas::GalleryCropCanvas(const QImage &image, const QRectF &cropRect, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
    , m_cropRect(cropRect)
{
    setMinimumSize(minimumCanvasWidth, minimumCanvasHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

// An unchanged rectangle causes neither a repaint nor a signal. The value is taken as given, so
// callers must pass one that is already within the picture.
void GalleryCropCanvas::setCropRect(const QRectF &rect)
{
    if (rect == m_cropRect)
        return;
    m_cropRect = rect;
    update();
    Q_EMIT cropRectChanged(rect);
}

QRectF GalleryCropCanvas::pictureRect() const
{
    return aspectFitRect(m_image.size(), size());
}

// Maps the crop from unit to widget coordinates. With the picture at (0, 75) and 300 x 150 in
// size, a crop of (0.5, 0, 0.5, 1) becomes (150, 75, 150, 150). Painting and hit testing share
// this result, so they agree after a resize.
QRectF GalleryCropCanvas::selectionRect() const
{
    const QRectF r = pictureRect();
    return { r.x() + m_cropRect.x() * r.width(), r.y() + m_cropRect.y() * r.height(), m_cropRect.width() * r.width(),
        m_cropRect.height() * r.height() };
}

void GalleryCropCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(rect()), cropBackdropRadius, cropBackdropRadius);
    painter.fillPath(backdrop, QColor::fromRgbF(0, 0, 0, cropBackdropOpacity));
    painter.drawImage(pictureRect(), m_image);
    const QRectF selection = selectionRect();
    QPainterPath dimmed;
    dimmed.addRect(QRectF(rect()));
    dimmed.addRect(selection);
    // With the odd-even rule the area covered by both rectangles is left unfilled, so the
    // selection keeps its full brightness while everything around it is dimmed.
    dimmed.setFillRule(Qt::OddEvenFill);
    painter.fillPath(dimmed, QColor::fromRgbF(0, 0, 0, dimmingOpacity));
    painter.setPen(QPen(Qt::white, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selection);
}

// Only a left press inside the selection is remembered. Without a remembered position,
// mouseMoveEvent ignores the movement.
void GalleryCropCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && selectionRect().contains(event->position()))
        m_pressPosition = event->position();
}

void GalleryCropCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition)
        return;
    const QPointF translation = event->position() - *m_pressPosition;
    // The minimum distance applies only until the drag has begun, so a slight tremor during a
    // click moves nothing, yet the selection can later be brought back close to its starting
    // point.
    if (!m_dragStart && std::hypot(translation.x(), translation.y()) < dragMinimumDistance)
        return;
    if (!m_dragStart)
        m_dragStart = m_cropRect;
    // Guards the divisions below, since the picture rectangle is empty when the image or the
    // canvas has no size.
    const QRectF picture = pictureRect();
    if (picture.isEmpty())
        return;
    // Measured from where the drag began, so the selection follows the pointer without drift.
    const QRectF &start = *m_dragStart;
    // Pixels become shares of the picture, and the result is held between 0 and 1 minus the width.
    // With a start of 0.2, a width of 0.5 and 120 pixels on a 300 pixel picture, 0.2 + 0.4 = 0.6
    // is cut to 0.5. The size never changes in a drag.
    const qreal x = std::min(1 - start.width(), std::max(0.0, start.x() + translation.x() / picture.width()));
    const qreal y = std::min(1 - start.height(), std::max(0.0, start.y() + translation.y() / picture.height()));
    setCropRect(QRectF(x, y, start.width(), start.height()));
}

void GalleryCropCanvas::mouseReleaseEvent(QMouseEvent *)
{
    m_pressPosition.reset();
    m_dragStart.reset();
}

GalleryCropSheet::GalleryCropSheet(const QImage &image, const QRectF &initialCropRect, QWidget *parent)
    : QDialog(parent)
    , m_canvas(new GalleryCropCanvas(image, initialCropRect, this))
{
    setWindowTitle(tr("Crop Image"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *symbol = new QLabel(this);
    symbol->setPixmap(
        Symbols::pixmap(QStringLiteral("crop"), 16, palette().color(QPalette::WindowText), devicePixelRatioF()));
    auto *title = new QLabel(tr("Crop Image"), this);
    title->setFont(TextStyles::font(TextStyle::headline, QFont::DemiBold));
    auto *reset = new QPushButton(tr("Reset"), this);
    // Push buttons in a dialog take over Enter when focused unless this is off, so Enter remains
    // with Apply Crop.
    reset->setAutoDefault(false);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(reset);
    layout->addLayout(header);
    layout->addWidget(m_canvas, 1);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const QFont caption = TextStyles::font(TextStyle::caption);
    QFont digits = caption;
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    const QString titles[] = { tr("Left"), tr("Top"), tr("Width"), tr("Height") };
    for (int row = 0; row < 4; ++row) {
        auto *label = new QLabel(titles[row], this);
        label->setFont(caption);
        label->setForegroundRole(QPalette::PlaceholderText);
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setAccessibleName(titles[row]);
        auto *value = new QLabel(this);
        value->setFont(digits);
        value->setFixedWidth(valueColumnWidth);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(value, row, 2);
        m_sliders << slider;
        m_values << value;
        // Starts from the current crop and changes one value: position 250 of 1000 becomes 0.25.
        // Moving the left or top edge keeps the size, whereas setting the width or height keeps
        // the left or top edge.
        connect(slider, &QSlider::valueChanged, this, [this, row](int position) {
            QRectF rect = m_canvas->cropRect();
            const qreal value = qreal(position) / sliderSteps;
            switch (row) {
            case 0:
                rect.moveLeft(value);
                break;
            case 1:
                rect.moveTop(value);
                break;
            case 2:
                rect.setWidth(value);
                break;
            default:
                rect.setHeight(value);
                break;
            }
            setCropRect(rect);
        });
    }
    layout->addLayout(grid);

    auto *footer = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAutoDefault(false);
    auto *apply = new QPushButton(tr("Apply Crop"), this);
    apply->setDefault(true);
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(apply);
    layout->addLayout(footer);

    connect(reset, &QPushButton::clicked, this, [this] { setCropRect(QRectF(0, 0, 1, 1)); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] {
        Q_EMIT applied(normalizedCropRect(m_canvas->cropRect()));
        accept();
    });
    connect(m_canvas, &GalleryCropCanvas::cropRectChanged, this, &GalleryCropSheet::showCropRect);
    // The canvas already holds the initial crop, so this emits a signal only if normalizing alters
    // it. The direct call after it fills the sliders in the other case.
    setCropRect(initialCropRect);
    showCropRect();
}

// Slider edits and Reset pass through here, so they are normalized before the canvas stores them.
void GalleryCropSheet::setCropRect(const QRectF &rect)
{
    m_canvas->setCropRect(normalizedCropRect(rect));
}

void GalleryCropSheet::showCropRect()
{
    const QRectF &rect = m_canvas->cropRect();
    const qreal values[] = { rect.x(), rect.y(), rect.width(), rect.height() };
    const qreal minimums[] = { 0, 0, minimumCropShare, minimumCropShare };
    // The limit for Left and Top depends on the size: at a width of 0.6, Left runs from 0 to 400
    // steps. The lower bound of 0 keeps the range valid if rounding takes a size slightly above 1.
    const qreal maximums[] = { std::max(0.0, 1 - rect.width()), std::max(0.0, 1 - rect.height()), 1, 1 };
    for (int row = 0; row < 4; ++row) {
        QSlider *slider = m_sliders.at(row);
        // Both calls below can emit valueChanged. Unblocked, they would write rounded values back
        // into the crop, for example 0.333 in place of 0.3333, while the remaining sliders are
        // still being updated.
        const QSignalBlocker blocker(slider);
        slider->setRange(int(std::lround(minimums[row] * sliderSteps)), int(std::lround(maximums[row] * sliderSteps)));
        slider->setValue(int(std::lround(values[row] * sliderSteps)));
        m_values.at(row)->setText(tr("%1%").arg(percentOf(values[row])));
    }
}
