// The changes the manager makes on a server: new folders and files, renames, removals and
// permissions.
#include "remote/SFTPConnectionManager.h"

#include "remote/SFTPConnectionError.h"
#include "remote/SSHConnection.h"

#include <QCoroFuture>
#include <QPointer>

#include <sys/stat.h>

namespace {

// One line of the failure list in a PermissionChange: the path, a colon and the error's
// description.
QString failureLine(const QUrl &location, std::exception_ptr failure)
{
    return location.path() + QStringLiteral(": ") + errorDescription(failure);
}

} // namespace

QCoro::Task<void> SFTPConnectionManager::createDirectory(QUrl location)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QFuture<bool> making = live.client->makeDirectory(absolutePath(SFTPAddress::serverPath(location)));
    co_await making;
}

QCoro::Task<void> SFTPConnectionManager::createFile(QUrl location, QByteArray content)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QFuture<bool> writing = live.client->createFile(absolutePath(SFTPAddress::serverPath(location)), content);
    co_await writing;
}

// A rename is a single request on one connection, so both locations must have the same session
// key; a missing key is refused in the same way.
QCoro::Task<void> SFTPConnectionManager::moveItem(QUrl source, QUrl destination)
{
    QCoro::Task<Session> finding = session(source);
    const Session live = co_await std::move(finding);
    const std::optional<QString> sourceKey = sessionKey(source);
    const std::optional<QString> destinationKey = sessionKey(destination);
    if (!sourceKey || !destinationKey || *sourceKey != *destinationKey)
        throw SFTPConnectionError(SFTPConnectionError::Kind::connectionExpired);
    QFuture<bool> renaming = live.client->rename(
        absolutePath(SFTPAddress::serverPath(source)), absolutePath(SFTPAddress::serverPath(destination)));
    co_await renaming;
}

// The session is looked up once and handed down, so the whole tree is removed over the same
// client.
QCoro::Task<void> SFTPConnectionManager::removeItem(QUrl location)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QCoro::Task<SFTPRemoteItem> looking = remoteItem(location);
    const SFTPRemoteItem item = co_await std::move(looking);
    QCoro::Task<void> removing = removeTree(item, live);
    co_await std::move(removing);
}

// Removes depth first, because a server refuses to remove a folder that still has contents: for /a
// holding /a/b/c the order is c, b, a. A link to a folder is removed like a file and not entered.
// The first failure ends the removal by its exception, and what was removed before stays removed.
// The parameters are taken by value so that they live in the coroutine across its suspensions.
QCoro::Task<void> SFTPConnectionManager::removeTree(SFTPRemoteItem item, Session session)
{
    const QString path = absolutePath(SFTPAddress::serverPath(item.url));
    if (item.isDirectory && !item.isSymbolicLink) {
        // The removal of leftover sidecars runs by itself and may outlive the manager; the server
        // still answers a removal after it went.
        QPointer<SFTPConnectionManager> self(this);
        QCoro::Task<QList<SFTPRemoteItem>> listing = listDirectory(item.url, true);
        const QList<SFTPRemoteItem> children = co_await std::move(listing);
        for (const SFTPRemoteItem &child : children) {
            // Checked before each child, since the manager may have gone during the previous await
            // and the recursive call needs it for listing.
            if (!self)
                throw RemoteCallCancelled();
            QCoro::Task<void> removing = removeTree(child, session);
            co_await std::move(removing);
        }
        // From here on only the session and the path worked out at the start are used, so this
        // step does not need the manager.
        QFuture<bool> emptied = session.client->removeDirectory(path);
        co_await emptied;
        co_return;
    }
    QFuture<bool> removed = session.client->removeFile(path);
    co_await removed;
}

// For callers that have only a path: asks the server what is there, then removes a folder through
// removeTree and anything else as a single file.
QCoro::Task<void> SFTPConnectionManager::removeTreeAtPath(QString serverPath, Session session)
{
    QPointer<SFTPConnectionManager> self(this);
    // lstat: a link found here is removed itself, its target never visited.
    QFuture<SFTPEntryAttributes> reading = session.client->attributes(serverPath, false);
    const SFTPEntryAttributes attributes = co_await reading;
    // When the server sends no permissions the type is unknown, and the path is treated as a file.
    if (attributes.permissions && S_ISDIR(*attributes.permissions)) {
        if (!self)
            throw RemoteCallCancelled();
        // removeTree decides by isDirectory and isSymbolicLink and otherwise uses just the
        // location, so the item is not filled in further.
        SFTPRemoteItem folder;
        folder.url = remoteURL(session.request, serverPath);
        folder.isDirectory = true;
        QCoro::Task<void> removing = removeTree(folder, session);
        co_await std::move(removing);
        co_return;
    }
    QFuture<bool> removed = session.client->removeFile(serverPath);
    co_await removed;
}

// Works through the locations one after another and collects failures instead of throwing them, so
// one bad location does not stop the rest. In the result, first counts the items changed and
// second holds one line for each failure or skipped link.
QCoro::Task<SFTPConnectionManager::PermissionChange> SFTPConnectionManager::setPermissions(
    QList<QUrl> locations, quint32 mode, bool recursive)
{
    auto result = std::make_shared<PermissionChange>(0, QStringList());
    // Keeps the permission bits with setuid, setgid and sticky, and drops file type bits: 0100644
    // becomes 0644.
    const quint32 masked = mode & 07777;
    for (const QUrl &location : locations) {
        std::optional<SFTPRemoteItem> item;
        std::exception_ptr failure;
        try {
            QCoro::Task<SFTPRemoteItem> looking = remoteItem(location);
            item = co_await std::move(looking);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            result->second << failureLine(location, failure);
            continue;
        }
        // Needs no try block, because applyPermissions records its failures in the shared result.
        QCoro::Task<void> applying = applyPermissions(*item, masked, recursive, result);
        co_await std::move(applying);
    }
    co_return *result;
}

QCoro::Task<void> SFTPConnectionManager::setModificationTime(QUrl location, qint64 seconds)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QFuture<bool> setting = live.client->setModificationTime(absolutePath(SFTPAddress::serverPath(location)), seconds);
    co_await setting;
}

// Applies the same mode to the item and, when recursive, to everything below it, files and folders
// alike. All levels of the recursion add to one shared result.
QCoro::Task<void> SFTPConnectionManager::applyPermissions(
    SFTPRemoteItem item, quint32 mode, bool recursive, std::shared_ptr<PermissionChange> result)
{
    if (item.isSymbolicLink) {
        result->second << item.url.path() + tr(": symbolic links are skipped");
        co_return;
    }
    // A mode without owner read or search shuts the owner out of the folder once it is set, and
    // OpenSSH then lists it as empty: such a folder is listed and its contents changed first.
    const bool descends = recursive && item.isDirectory;
    // 0500 is owner read and search. For 0755 the test gives 0500, so the folder is set first,
    // which also opens one that could not be listed before. For 0644 it gives 0400, so the
    // contents go first.
    const bool contentsFirst = descends && (mode & 0500) != 0500;
    QList<SFTPRemoteItem> children;
    std::exception_ptr failure;
    try {
        QCoro::Task<Session> finding = session(item.url);
        const Session live = co_await std::move(finding);
        if (contentsFirst) {
            QCoro::Task<QList<SFTPRemoteItem>> listing = listDirectory(item.url, true);
            children = co_await std::move(listing);
        } else {
            QFuture<bool> setting = live.client->setPermissions(absolutePath(SFTPAddress::serverPath(item.url)), mode);
            co_await setting;
            // Counted before the listing: if that then fails, the folder is in the count and also
            // has a failure line.
            ++result->first;
            if (descends) {
                QCoro::Task<QList<SFTPRemoteItem>> listing = listDirectory(item.url, true);
                children = co_await std::move(listing);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If a folder to be changed last cannot be listed, it keeps its old mode, since the function
    // returns before setting it.
    if (failure) {
        result->second << failureLine(item.url, failure);
        co_return;
    }
    // Failures below are recorded and not thrown, so the other children and the folder itself
    // still get their turn.
    for (const SFTPRemoteItem &child : children) {
        QCoro::Task<void> applying = applyPermissions(child, mode, recursive, result);
        co_await std::move(applying);
    }
    if (!contentsFirst)
        co_return;
    try {
        // The session is asked for again, as handling the contents may have taken long since the
        // first lookup.
        QCoro::Task<Session> finding = session(item.url);
        const Session live = co_await std::move(finding);
        QFuture<bool> setting = live.client->setPermissions(absolutePath(SFTPAddress::serverPath(item.url)), mode);
        co_await setting;
        ++result->first;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result->second << failureLine(item.url, failure);
}

// Gives the time in UTC, or an invalid QDateTime when the server sent none. As in
// removeTreeAtPath, false means a link is not followed, so the time is the link's own.
QCoro::Task<QDateTime> SFTPConnectionManager::modificationDate(QUrl location)
{
    QCoro::Task<Session> finding = session(location);
    const Session live = co_await std::move(finding);
    QFuture<SFTPEntryAttributes> reading
        = live.client->attributes(absolutePath(SFTPAddress::serverPath(location)), false);
    const SFTPEntryAttributes attributes = co_await reading;
    co_return attributes.modificationTime ? QDateTime::fromSecsSinceEpoch(*attributes.modificationTime, Qt::UTC)
                                          : QDateTime();
}
