/*
 * Paints a rounded, translucent panel in a fixed colour or a palette role, looking the role up at
 * each paint so that it follows the palette.
 */
#include "views/common/WashPanel.h"

#include <QPainter>

WashPanel::WashPanel(const Color &color, qreal opacity, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_opacity(opacity)
    , m_radius(radius)
{
}

QColor WashPanel::wash() const
{
    const auto *role = std::get_if<QPalette::ColorRole>(&m_color);
    QColor color = role ? palette().color(*role) : std::get<QColor>(m_color);
    // Scales the colour's own alpha instead of replacing it: 0.5 at opacity 0.1 gives 0.05.
    color.setAlphaF(float(color.alphaF() * m_opacity));
    return color;
}

void WashPanel::setColor(const Color &color)
{
    m_color = color;
    update();
}

void WashPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash());
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
