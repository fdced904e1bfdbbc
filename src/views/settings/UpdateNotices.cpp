/*
 * Turns the checkFinished signal of an AutoUpdateManager into a tray message, a message box or
 * silence. present() picks by outcome and by whether the user started the check; showMessage()
 * builds the box and keeps at most one current. The release page travels along: a box button
 * captures its own copy, while the tray click reads m_trayPage, set by the latest tray
 * announcement.
 */
#include "views/settings/UpdateNotices.h"

#include "views/common/ModalSheet.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

UpdateNotices::UpdateNotices(AutoUpdateManager &updates, QSystemTrayIcon *tray, WindowProvider window, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_window(std::move(window))
{
    connect(&updates, &AutoUpdateManager::checkFinished, this, &UpdateNotices::present);
    if (m_tray) {
        // messageClicked does not say which message was clicked, so the page comes from
        // m_trayPage. It is empty when the release has no page, and the click then does nothing.
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
            if (m_trayPage)
                QDesktopServices::openUrl(*m_trayPage);
        });
    }
}

QString UpdateNotices::releaseText(const UpdateRelease &release)
{
    // The build is added in brackets only when it says more than the version: version A with build
    // B gives "A (B)", with an empty build or build A just "A".
    const QString version = release.build.isEmpty() || release.build == release.version
        ? release.version
        : release.version + QStringLiteral(" (") + release.build + QLatin1Char(')');
    return tr("Corvalent %1 is available. Install it through your system's software updates or from the release "
              "page.")
        .arg(version);
}

void UpdateNotices::present(const UpdateCheckResult &result, bool userInitiated)
{
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::updateAvailable: {
        const QString title = tr("A new version of Corvalent is available");
        if (m_tray && QSystemTrayIcon::supportsMessages()) {
            m_trayPage = result.release->releasePage;
            m_tray->showMessage(title, releaseText(*result.release));
            // A tray message is enough for a scheduled check. A user who asked gets the box as
            // well, and without tray messages both cases fall through to it.
            if (!userInitiated)
                return;
        }
        showMessage(title, releaseText(*result.release), result.release->releasePage, false);
        return;
    }
    case UpdateCheckResult::Outcome::upToDate:
        if (userInitiated)
            showMessage(tr("Corvalent is up to date"),
                tr("Corvalent %1 is the newest version available.").arg(result.release->version), std::nullopt, false);
        return;
    case UpdateCheckResult::Outcome::failed:
        if (userInitiated)
            showMessage(tr("The update check failed"), result.error, std::nullopt, true);
        return;
    }
}

void UpdateNotices::showMessage(
    const QString &title, const QString &text, const std::optional<QUrl> &page, bool warning)
{
    QWidget *window = m_window ? m_window() : nullptr;
    // Checked before the old box is closed, so with no window to show in, an earlier message
    // stays.
    if (!window)
        return;
    if (m_message)
        m_message->close();
    auto *box = new QMessageBox(
        warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::NoButton, window);
    // The text can contain strings from the check result; as plain text, anything in them that
    // resembles markup is shown literally.
    box->setTextFormat(Qt::PlainText);
    if (page) {
        QPushButton *view = box->addButton(tr("View Release"), QMessageBox::AcceptRole);
        connect(view, &QPushButton::clicked, this, [url = *page] { QDesktopServices::openUrl(url); });
    }
    // As the only button with the reject role, it is also the one Escape triggers.
    box->addButton(page ? tr("Later") : tr("OK"), QMessageBox::RejectRole);
    m_message = box;
    ModalSheet::open(*box);
}
