#pragma once

#include <QObject>

class QAbstractButton;
class QVariantAnimation;

// The press feedback of command buttons: while the button is held down its label shrinks to 0.94
// about its centre and springs back on release. Owned by the button it animates, which reads
// `scale` when it paints.
class CommandPressStyle : public QObject {
    Q_OBJECT
public:
    static constexpr qreal pressedScale = 0.94;

    explicit CommandPressStyle(QAbstractButton *button);
    qreal scale() const { return m_scale; }

private:
    void animateTo(qreal target);

    QAbstractButton *m_button;
    QVariantAnimation *m_animation;
    qreal m_scale = 1.0;
};
