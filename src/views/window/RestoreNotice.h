#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class RecoveryManager;
class ThemeManager;

// The floating banner at the top of the window: that the previous session was restored after an
// unexpected end (with a close button), or that an interrupted file operation waits for review
// (with "Review", which opens the review alert). The interrupted operation wins over the session
// notice. The root view decides when it shows (`shouldShow`).
class RestoreNotice : public QWidget {
    Q_OBJECT
public:
    RestoreNotice(RecoveryManager &recovery, ThemeManager &theme, QWidget *parent = nullptr);

    // Shown while the session notice is up, or while an operation is pending and its alert is not.
    static bool shouldShow(bool sessionNotice, bool pendingOperation, bool promptShowing);
    bool shouldShow() const;
    bool showsPendingOperation() const;
    QString text() const;
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void shouldShowChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void buttonClicked();

    RecoveryManager &m_recovery;
    ThemeManager &m_theme;
    QLabel *m_symbol;
    QLabel *m_text;
    QPushButton *m_button;
    bool m_shown = false;
};
