/*
 * Draws a command button by hand while the tool button base class keeps handling clicks, menus and
 * focus. The look is put together in the paint handler from the label value, the hover and enabled
 * flags, and the scale reported by a press-feedback child object. Pointer events and setters only
 * record state and ask for a repaint, so the drawing stays in one place.
 */
#include "views/pane/bars/CommandButton.h"

#include "views/pane/bars/CommandPressStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal commandCornerRadius = 8;
constexpr qreal hoverFillOpacity = 0.1;
} // namespace

CommandButton::CommandButton(const QString &title, const QString &systemImage, const QColor &color, QWidget *parent)
    : QToolButton(parent)
    , m_label { title, systemImage, color }
    , m_press(new CommandPressStyle(this))
{
    // The paint handler takes the title from `m_label` and never calls the base class, so this
    // text is not what appears on screen.
    setText(title);
    setAccessibleName(title);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void CommandButton::setSystemImage(const QString &systemImage)
{
    if (systemImage == m_label.systemImage)
        return;
    m_label.systemImage = systemImage;
    update();
}

// The flag is kept beside Qt's own enabled state because painting dims by the flag alone: a button
// disabled only through its parent stays at full opacity but loses its hover fill.
void CommandButton::setCommandEnabled(bool enabled)
{
    m_commandEnabled = enabled;
    setEnabled(enabled);
    update();
}

qreal CommandButton::pressScale() const
{
    return m_press->scale();
}

// Adds the padding on both sides: a label at its minimum of 40 × 38 gives a button of 46 × 44.
QSize CommandButton::sizeHint() const
{
    return m_label.sizeHint(font()) + QSize(2 * padding, 2 * padding);
}

QSize CommandButton::minimumSizeHint() const
{
    return sizeHint();
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_commandEnabled ? 1.0 : disabledOpacity);
    if (showsHoverFill()) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), commandCornerRadius, commandCornerRadius);
        QColor fill = m_label.color;
        fill.setAlphaF(hoverFillOpacity);
        painter.fillPath(background, fill);
    }
    const qreal scale = m_press->scale();
    if (scale != 1.0) {
        // Scaling works about the origin, so the centre is moved there and back. The hover fill is
        // already painted by now and keeps its full size; only the label shrinks.
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    m_label.paint(&painter, rect().adjusted(padding, padding, -padding, -padding), this);
}

void CommandButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QToolButton::enterEvent(event);
}

void CommandButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QToolButton::leaveEvent(event);
}

#include "moc_CommandButton.cpp"
