#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Hands the activation back to a window when one of its dialogs closes while active. A window
// manager does this on most desktops; without one (or with one that does not follow transient
// windows) no window stays active, and the window's menu keys stop working although the list
// still takes the arrows.
class ActivationAfterDialogs : public QObject {
    Q_OBJECT
public:
    explicit ActivationAfterDialogs(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
