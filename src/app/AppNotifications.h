#pragma once

#include <QObject>

// The application-wide notifications ("corvalent.openSettings", "corvalent.toolbarAction") as
// signals of one shared object; the main window listens to them.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications &shared();

    void postOpenSettings() { Q_EMIT openSettings(); }

Q_SIGNALS:
    void openSettings();
    // `action` is a keyboard-shortcut action's raw value ("copy", "dualPane", ...).
    void toolbarAction(const QString &action);
};
