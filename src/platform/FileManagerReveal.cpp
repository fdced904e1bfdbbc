/*
 * Sends one D-Bus method call carrying the URLs as encoded strings, and suspends the coroutine
 * until the reply or the timeout. The connection is the one stored by setBus, else the session
 * bus. Only whether the call succeeded is passed on.
 */
#include "platform/FileManagerReveal.h"

#include "platform/StartupId.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

#include <optional>

namespace {

std::optional<QDBusConnection> &chosenBus()
{
    static std::optional<QDBusConnection> bus;
    return bus;
}

} // namespace

namespace FileManagerReveal {

QDBusConnection bus()
{
    return chosenBus().value_or(QDBusConnection::sessionBus());
}

void setBus(const QDBusConnection &connection)
{
    chosenBus() = connection;
}

QCoro::Task<bool> show(QList<QUrl> urls, bool asFolders)
{
    // A copy, so a setBus during the wait does not touch this request.
    QDBusConnection connection = bus();
    if (!connection.isConnected() || urls.isEmpty())
        co_return false;
    QStringList uris;
    for (const QUrl &url : std::as_const(urls))
        uris.append(QString::fromUtf8(url.toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        asFolders ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    // The startup id lets the file manager's window come to the front.
    call << uris << StartupId::next();
    QDBusPendingCallWatcher watcher(connection.asyncCall(call, callTimeoutMs));
    // A call that failed at once is already finished and needs no wait.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return !watcher.isError();
}

} // namespace FileManagerReveal
