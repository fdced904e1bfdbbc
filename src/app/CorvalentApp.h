#pragma once

#include <QObject>

class CorvalentMenuBarMenu;
class QApplication;
class QSystemTrayIcon;

// The application shell. The constructor runs the start-up order: the delegate, the theme
// (applied), the language (applied again, and the interface translation chosen for this process),
// then the update manager. `buildScenes` starts the recovery manager (the run counts as unfinished
// until it ends in order), opens the main window and, when the desktop has a tray, the tray icon;
// without a tray, closing the last window quits through the orderly path.
class CorvalentApp : public QObject {
    Q_OBJECT
public:
    explicit CorvalentApp(QApplication &application);

    void buildScenes();
    // Opens a new main window (the window group's action).
    void openMainWindow();
    // Brings the main window forward, opening one when none is left.
    void showMainWindow();

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    CorvalentMenuBarMenu *trayMenu() const { return m_trayMenu; }

private:
    QApplication &m_application;
    QSystemTrayIcon *m_tray = nullptr;
    CorvalentMenuBarMenu *m_trayMenu = nullptr;
};
