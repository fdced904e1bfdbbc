#include "settings/AutoUpdateManager.h"

#include "BuildInfo.h"

#include <QDesktopServices>

AutoUpdateManager::AutoUpdateManager(QUrl feed, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
{
}

AutoUpdateManager &AutoUpdateManager::shared()
{
    static AutoUpdateManager *instance =
        new AutoUpdateManager(QUrl(QString::fromUtf8(BuildInfo::updateFeed), QUrl::StrictMode));
    return *instance;
}

void AutoUpdateManager::checkForUpdates()
{
    if (canCheckForUpdates())
        QDesktopServices::openUrl(m_feed);
}

#include "moc_AutoUpdateManager.cpp"
