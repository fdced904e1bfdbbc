/*
 * Paints the backdrop as a flat base, two round glows and a diagonal wash, and cross-fades their
 * colours when the palette turns dark or light. The static functions hold the look and need no
 * widget: `layers` gives the colours of a scheme, `blend` a state between two, `paintLayers` draws
 * one. The widget keeps `m_shown`, the state now on screen, and `m_from`, where the running fade
 * began; each animation step recomputes `m_shown` and asks for a repaint.
 */
#include "app/AuroraBackground.h"

#include "app/ColorPalette.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Linear in each channel, alpha included: halfway from alpha 0.28 to 0.035 gives 0.1575.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Past endRadius a glow is clear, so only its bounding square needs filling.
void paintRadial(QPainter &painter, const QRectF &rect, const QRectF &band, const AuroraBackground::RadialLayer &layer)
{
    // The centre follows the size of the view while the radii stay in painter units. With a unit
    // centre of (0.18, 1.05) in a 1000 by 600 view it lies at (180, 630), just below the bottom
    // edge.
    const QPointF center(
        rect.left() + layer.unitCenter.x() * rect.width(), rect.top() + layer.unitCenter.y() * rect.height());
    const QRectF reach(
        center - QPointF(layer.endRadius, layer.endRadius), QSizeF(2 * layer.endRadius, 2 * layer.endRadius));
    const QRectF target = band & reach.toAlignedRect();
    if (target.isEmpty())
        return;
    QRadialGradient gradient(center, layer.endRadius);
    gradient.setColorAt(0.0, layer.color);
    // Stops run from 0 to 1 along the radius, so a start radius of 10 in an end radius of 520
    // becomes about 0.019. `endRadius` must be above zero.
    gradient.setColorAt(layer.startRadius / layer.endRadius, layer.color);
    gradient.setColorAt(1.0, withAlpha(layer.color, 0.0));
    painter.fillRect(target, gradient);
}

// The raster engine hands a fill of more than about 100 rows to its worker threads and blocks
// until they finish; on a busy machine that wait costs far more than the fill itself. Bands this
// high stay on the painting thread and in cache across the layers.
constexpr int bandRows = 64;

} // namespace

AuroraBackground::Layers AuroraBackground::layers(bool dark)
{
    return Layers {
        dark ? QColor(6, 16, 28) : ColorPalette::white,
        RadialLayer { withAlpha(ColorPalette::teal, dark ? 0.28 : 0.035), QPointF(0.0, 1.0), 10.0, 520.0 },
        RadialLayer { withAlpha(ColorPalette::purple, dark ? 0.22 : 0.025), QPointF(0.18, 1.05), 12.0, 330.0 },
        LinearLayer { withAlpha(ColorPalette::blue, dark ? 0.07 : 0.015) },
    };
}

AuroraBackground::Layers AuroraBackground::blend(const Layers &from, const Layers &to, qreal progress)
{
    // Starting from `to` takes the centres and radii from there; only colours are blended, so
    // geometry that differed between schemes would jump at the first step.
    Layers result = to;
    result.base = mix(from.base, to.base, progress);
    result.tealGlow.color = mix(from.tealGlow.color, to.tealGlow.color, progress);
    result.purpleGlow.color = mix(from.purpleGlow.color, to.purpleGlow.color, progress);
    result.blueWash.color = mix(from.blueWash.color, to.blueWash.color, progress);
    return result;
}

void AuroraBackground::paintLayers(QPainter &painter, const QRectF &rect, const Layers &layers)
{
    paintLayers(painter, rect, layers, rect.toAlignedRect());
}

void AuroraBackground::paintLayers(QPainter &painter, const QRectF &rect, const Layers &layers, const QRect &area)
{
    // Laid out over the whole `rect`, like the glows, and not over the band or area. That way
    // neighbouring bands and partial repaints join without a seam.
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0.0, withAlpha(layers.blueWash.color, 0.0));
    wash.setColorAt(1.0, layers.blueWash.color);
    const QRect target = area & rect.toAlignedRect();
    // `bandRows` counts device pixels while the painter works in logical ones: at a ratio of 2 a
    // band is 32 logical rows high. The lower bound of 1 keeps the loop moving at very large
    // ratios.
    const int rows = std::max(1, int(bandRows / painter.device()->devicePixelRatioF()));
    for (int top = target.top(); top <= target.bottom(); top += rows) {
        // `bottom()` is the last row inside the rectangle, hence the + 1. For rows 0 to 99 in
        // steps of 64, the second band starts at 64 and is 36 high.
        const QRectF band(target.left(), top, target.width(), std::min(rows, target.bottom() + 1 - top));
        painter.fillRect(band, layers.base);
        paintRadial(painter, rect, band, layers.tealGlow);
        paintRadial(painter, rect, band, layers.purpleGlow);
        painter.fillRect(band, wash);
    }
}

bool AuroraBackground::paletteIsDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

AuroraBackground::AuroraBackground(QWidget *parent)
    : QWidget(parent)
    , m_dark(paletteIsDark(palette()))
    , m_from(layers(m_dark))
    , m_shown(m_from)
    , m_fade(new QVariantAnimation(this))
{
    // Tells Qt not to clear the widget before painting, which holds only while the base colour is
    // opaque and covers the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fade->setDuration(schemeChangeDurationMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = blend(m_from, layers(m_dark), value.toReal());
        update();
    });
}

void AuroraBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintLayers(painter, rect(), m_shown, event->rect());
}

void AuroraBackground::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    const bool dark = paletteIsDark(palette());
    if (dark == m_dark)
        return;
    m_dark = dark;
    // The fade starts from what is on screen, so a scheme that flips back in mid-fade turns round
    // without a jump. `m_dark` must already be set, as the animation step reads its target from
    // it.
    m_from = m_shown;
    // `start` does nothing on a running animation, so a fade under way has to be stopped to begin
    // again at 0.
    m_fade->stop();
    m_fade->start();
}

#include "moc_AuroraBackground.cpp"
