/*
 * Turns a button's pressed and released signals into an animated scale factor. Each animation step
 * stores the value and repaints the button, which reads it back while painting.
 */
#include "views/pane/bars/CommandPressStyle.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace {
// A spring of about 0.22 s response with a slight overshoot, as an eased curve.
constexpr int springDurationMs = 260;
} // namespace

CommandPressStyle::CommandPressStyle(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_animation(new QVariantAnimation(this))
{
    QEasingCurve spring(QEasingCurve::OutBack);
    // The curve runs past its end value before settling, so the scale briefly exceeds 1.0 on
    // release.
    spring.setOvershoot(0.8);
    m_animation->setEasingCurve(spring);
    m_animation->setDuration(springDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        m_button->update();
    });
    connect(button, &QAbstractButton::pressed, this, [this] { animateTo(pressedScale); });
    connect(button, &QAbstractButton::released, this, [this] { animateTo(1.0); });
}

// Starts from the current scale, not from a fixed end, so a release halfway through the press
// turns back without a jump.
void CommandPressStyle::animateTo(qreal target)
{
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(target);
    m_animation->start();
}

#include "moc_CommandPressStyle.cpp"
