#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The sheet in which the user types the password of one locked vault. It knows only the vault's
// name, for its title, and what to do with the password: "Unlock" hands the text, exactly as
// typed, to `onUnlock` once and closes; "Cancel" (or Escape) closes without calling it. "Unlock" is
// the default button: Return in the field presses it while it is enabled. Each sheet starts empty;
// the password lives only in its field.
class VaultPasswordSheet : public QDialog {
    Q_OBJECT
public:
    VaultPasswordSheet(const QString &vaultName, std::function<void(const QString &)> onUnlock, QWidget *parent);

    QLineEdit *passwordField() const { return m_password; }
    QPushButton *unlockButton() const { return m_unlock; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void unlock();

    std::function<void(const QString &)> m_onUnlock;
    QLineEdit *m_password;
    QPushButton *m_cancel;
    QPushButton *m_unlock;
};
