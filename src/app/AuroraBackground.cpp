#include "app/AuroraBackground.h"

#include "app/ColorPalette.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

void paintRadial(QPainter &painter, const QRectF &rect, const AuroraBackground::RadialLayer &layer)
{
    const QPointF center(
        rect.left() + layer.unitCenter.x() * rect.width(), rect.top() + layer.unitCenter.y() * rect.height());
    QRadialGradient gradient(center, layer.endRadius);
    gradient.setColorAt(0.0, layer.color);
    gradient.setColorAt(layer.startRadius / layer.endRadius, layer.color);
    gradient.setColorAt(1.0, withAlpha(layer.color, 0.0));
    painter.fillRect(rect, gradient);
}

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
    Layers result = to;
    result.base = mix(from.base, to.base, progress);
    result.tealGlow.color = mix(from.tealGlow.color, to.tealGlow.color, progress);
    result.purpleGlow.color = mix(from.purpleGlow.color, to.purpleGlow.color, progress);
    result.blueWash.color = mix(from.blueWash.color, to.blueWash.color, progress);
    return result;
}

void AuroraBackground::paintLayers(QPainter &painter, const QRectF &rect, const Layers &layers)
{
    painter.fillRect(rect, layers.base);
    paintRadial(painter, rect, layers.tealGlow);
    paintRadial(painter, rect, layers.purpleGlow);
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0.0, withAlpha(layers.blueWash.color, 0.0));
    wash.setColorAt(1.0, layers.blueWash.color);
    painter.fillRect(rect, wash);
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

void AuroraBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintLayers(painter, rect(), m_shown);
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
    m_from = m_shown;
    m_fade->stop();
    m_fade->start();
}

#include "moc_AuroraBackground.cpp"
