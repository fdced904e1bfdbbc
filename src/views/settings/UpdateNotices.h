#pragma once

#include "settings/AutoUpdateManager.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

class QSystemTrayIcon;
class QWidget;

// Tells the user how update checks ended. A newer release is announced through the tray when
// there is one, else in the main window, with "View Release" only for an https release page; a
// check the user asked for also reports that Corvalent is up to date, or why the check failed.
// A scheduled check that finds nothing new, or fails, says nothing.
class UpdateNotices : public QObject {
    Q_OBJECT
public:
    using WindowProvider = std::function<QWidget *()>;
    // `tray` may be null; `window` gives the main window to show a message in (null: none).
    UpdateNotices(AutoUpdateManager &updates, QSystemTrayIcon *tray, WindowProvider window, QObject *parent = nullptr);

    // The message shown in the main window, while it is on screen.
    QMessageBox *shownMessage() const { return m_message; }

    static QString releaseText(const UpdateRelease &release);

private:
    void present(const UpdateCheckResult &result, bool userInitiated);
    void showMessage(const QString &title, const QString &text, const std::optional<QUrl> &page, bool warning);

    QSystemTrayIcon *m_tray;
    WindowProvider m_window;
    std::optional<QUrl> m_trayPage;
    QPointer<QMessageBox> m_message;
};
