#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class KeyboardShortcutManager;
class QKeyEvent;
class QWidget;
class TabsModel;
struct KeyPress;

// The main window's own keys, seen before any control of the window: Ctrl+K (the command palette)
// and the window-level shortcut actions (also while a text field has the focus), Ctrl+A, and the
// other shortcut actions unless a text field has the focus. It watches the application's key events from the time the
// window is shown until it is hidden, and only those of its own window, so a sheet (a dialog of
// its own) gets every key.
//
// A key it will take wins over the menus' shortcuts: it answers Qt's shortcut-override question
// for it, then takes the key press itself. Keys it does not take reach the window unchanged.
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    KeyMonitor(QWidget &window, TabsModel &tabs, KeyboardShortcutManager &shortcuts);
    ~KeyMonitor() override;

    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();
    void remove();
    bool isOwnKeyEvent(QObject *receiver) const;
    // Runs the window's steps for a press; returns whether the press is taken. With `perform`
    // false nothing happens: it only says whether the press would be taken.
    bool handle(const KeyPress &press, bool perform);

    QPointer<QWidget> m_window;
    TabsModel &m_tabs;
    KeyboardShortcutManager &m_shortcuts;
    bool m_installed = false;
};
