/*
 * Renders widgets or single delegate items into a paint device that makes no pixels but notes what
 * reaches its engine. The device hands its engine to the painter, the engine appends text runs and
 * pictures to one PaintedContent, and the free functions return that content or just its strings.
 * Each call makes a new device, so results of different calls do not mix.
 */
#include "support/PaintedText.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <climits>

namespace {

// Keeps every run of text and every picture drawn, with its colour and place, and draws nothing.
class TextRecordingEngine : public QPaintEngine {
public:
    // With all features claimed, the painter passes its drawing on directly instead of emulating
    // parts of it with other primitives.
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing is stored here: the draw calls read pen and transform from the current state.
    // Clipping is ignored, so a clipped run is still recorded.
    void updateState(const QPaintEngineState &) override { }
    // The point is the left end of the baseline, so the box starts one ascent above it: at (10,
    // 20) with width 40, ascent 12 and descent 3 it is 40 by 15 from (10, 8). The transform then
    // maps it to device coordinates.
    void drawTextItem(const QPointF &point, const QTextItem &item) override
    {
        const QRectF box(point.x(), point.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        content.runs.append({ item.text(), state->pen().color(), item.font(), state->transform().mapRect(box) });
    }
    void drawPixmap(const QRectF &area, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(area, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawImage(const QRectF &area, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        // Only the source part is kept, widened to whole pixels: from x 0.5 with width 10 it spans
        // 0 to 11.
        content.pictures.append({ image.copy(source.toAlignedRect()), state->transform().mapRect(area) });
    }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *, int) override { }
    void drawRects(const QRect *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawLines(const QLine *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawEllipse(const QRect &) override { }
    void drawPoints(const QPointF *, int) override { }
    void drawPoints(const QPoint *, int) override { }
    Type type() const override { return QPaintEngine::User; }

    PaintedContent content;
};

// A screen-like surface of `size` at 96 dots per inch.
class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(const QSize &size)
        : m_size(size)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const PaintedContent &content() const { return m_engine.content; }
    QStringList texts() const
    {
        QStringList texts;
        for (const PaintedRun &run : m_engine.content.runs)
            texts << run.text;
        return texts;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        constexpr int dpi = 96;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Multiplying before the integer division keeps the precision: 96 pixels give 24384 /
            // 960, so 25 mm.
            return m_size.width() * 254 / (dpi * 10);
        case PdmHeightMM:
            return m_size.height() * 254 / (dpi * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

} // namespace

QStringList paintedTexts(QWidget &widget)
{
    TextRecordingDevice device(widget.size().expandedTo({ 1, 1 }));
    widget.render(&device);
    return device.texts();
}

QStringList paintedTexts(const QAbstractItemView &view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    // As the view gives it: delegates take their style from it.
    option.widget = &view;
    // Only the size comes from the view; moved to the origin, the item fits a device of just that
    // size.
    option.rect = QRect(QPoint(0, 0), view.visualRect(index).size());
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    TextRecordingDevice device(option.rect.size().expandedTo({ 1, 1 }));
    QPainter painter(&device);
    view.itemDelegateForIndex(index)->paint(&painter, option, index);
    painter.end();
    return device.texts();
}

PaintedContent paintedContent(QWidget &widget)
{
    QWidget &window = *widget.window();
    TextRecordingDevice device(window.size().expandedTo({ 1, 1 }));
    // Empty flags leave out DrawChildren, which is on by default. The offset shifts what is drawn:
    // in a widget at (30, 40) of its window, text at (5, 10) is recorded at (35, 50).
    widget.render(&device, widget.mapTo(&window, QPoint(0, 0)), QRegion(), QWidget::RenderFlags());
    return device.content();
}
