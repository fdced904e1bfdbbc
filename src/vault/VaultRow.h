#pragma once

#include "vault/VaultRecord.h"
#include "vault/VaultViewParts.h"

#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class VaultPathLabel;

// One vault of the list: its state's symbol, name, folder and status, the buttons that fit the
// state and a menu ("Show in File Manager", "Remove from Corvalent…"). A row is built for one
// state and never changes: the list builds the rows again when the manager's state changes.
// The buttons only report what the user asked for; the list acts on it.
class VaultRow : public VaultCard {
    Q_OBJECT
public:
    enum class State { lockedWithKeyring, lockedWithPassword, unlocked };

    // `mountPoint` is the vault's mount point when it is unlocked.
    VaultRow(const VaultRecord &record, const std::optional<QString> &mountPoint, QWidget *parent = nullptr);

    const VaultRecord &record() const { return m_record; }
    State state() const { return m_state; }
    QString statusText() const;
    // The state's buttons, left to right.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void unlockFromKeyringRequested();
    void unlockWithPasswordRequested();
    void openRequested();
    void lockRequested();
    void showInFileManagerRequested();
    void removeRequested();

private:
    QPushButton *addButton(const QString &title, bool prominent, const QColor &tint);

    VaultRecord m_record;
    State m_state;
    VaultPathLabel *m_status;
    QList<QPushButton *> m_buttons;
    QToolButton *m_menuButton;
    QMenu *m_menu;
};
