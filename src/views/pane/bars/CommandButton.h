#pragma once

#include "views/pane/bars/CommandButtonLabel.h"

#include <QToolButton>

class CommandPressStyle;

// A labelled command of the command bar: `CommandButtonLabel` padded by 3 px on a rounded
// background that takes the command's colour at 10 % while the pointer is over an enabled button.
// A command that is not available (`setCommandEnabled(false)`) is disabled and drawn at 38 %
// opacity. With a menu set it opens that menu on click, which is how the bar's menus look.
class CommandButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int padding = 3;
    static constexpr qreal disabledOpacity = 0.38;

    CommandButton(const QString &title, const QString &systemImage, const QColor &color, QWidget *parent = nullptr);

    const CommandButtonLabel &label() const { return m_label; }
    void setSystemImage(const QString &systemImage);
    // Only ever adds a disabled state; a button its surroundings disabled stays disabled.
    void setCommandEnabled(bool enabled);
    bool isCommandEnabled() const { return m_commandEnabled; }
    bool isHovering() const { return m_hovering; }
    // Whether the hover background is drawn now.
    bool showsHoverFill() const { return m_hovering && m_commandEnabled && isEnabled(); }
    qreal pressScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    CommandButtonLabel m_label;
    CommandPressStyle *m_press;
    bool m_commandEnabled = true;
    bool m_hovering = false;
};
