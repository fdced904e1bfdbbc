#pragma once

#include "settings/ShortcutAction.h"

#include <QHash>
#include <QWidget>

class KeyboardShortcutManager;
class QPushButton;
class ShortcutRecorderButton;

// The Keyboard Shortcuts page: the 21 actions with a recorder each, "Reset Defaults" and a note on
// how to record. Recorders show the manager's keys and follow every change of them; a recorded key
// goes to `KeyboardShortcutManager::assign`, which takes it from any other action.
class ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsPage(KeyboardShortcutManager &shortcuts, QWidget *parent = nullptr);

    ShortcutRecorderButton *recorder(ShortcutAction action) const { return m_recorders.value(action); }
    QPushButton *resetButton() const { return m_reset; }

private:
    QWidget *makeHeader();
    QWidget *makeRows();
    QWidget *makeNote();
    void refresh();

    KeyboardShortcutManager &m_shortcuts;
    QHash<ShortcutAction, ShortcutRecorderButton *> m_recorders;
    QPushButton *m_reset = nullptr;
};
