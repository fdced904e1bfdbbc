/*
 * Copies or moves items between local folders and SFTP servers, or between and within servers.
 * runSFTPTransfer passes runRemoteItems a step that calls transferSFTPItem for one index at a
 * time, then turns the tally into the outcome. transferSFTPItem chooses the route by which sides
 * are SFTP URLs and, in a move, gives up the source only after the data has arrived.
 * canTransferSFTPItem is a separate test for moves that make no sense; the job does not call it,
 * so callers filter the items beforehand.
 */
#include "operations/SFTPTransferJob.h"

#include "operations/RemoteItemRun.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

#include <filesystem>

namespace {

using Kind = SFTPConnectionError::Kind;

// Used twice: to find moves that could run into themselves, and to choose a rename on the server
// over a transfer of the data.
bool sameSession(const QUrl &a, const QUrl &b)
{
    return SFTPConnectionManager::sessionKey(a) == SFTPConnectionManager::sessionKey(b);
}

// Removes one slash at most and leaves "/" as it is, which would otherwise become empty: "/a/"
// gives "/a".
QString withoutTrailingSlash(const QString &path)
{
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

// The name is joined to the folder as it stands, so it must have passed isSingleComponent first; a
// name such as "../x" would otherwise leave the folder.
std::function<QUrl()> freeLocalTarget(QUrl folder, QString name)
{
    return [folder, name] {
        return uniqueDestinationURL(QUrl::fromLocalFile(folder.toLocalFile() + QLatin1Char('/') + name));
    };
}

// The item's place in the Trash is dropped, since the job offers no undo that would need it.
std::function<void()> trashStep(QUrl url)
{
    return [url] { trashItemReturningURL(url); };
}

// The folder a temporary download was made in goes with it; failures are of no interest.
std::function<void()> removeTemporaryDownloadFolder(QUrl copy)
{
    // Deletes everything in the parent folder of the copy, so that folder must have been made for
    // this one download. The error_code overload reports file system errors there instead of
    // throwing them.
    return [copy] {
        std::error_code ignored;
        std::filesystem::remove_all(NativeNames::encode(PathNames::parent(copy.toLocalFile())).toStdString(), ignored);
    };
}

// Fetches the source to a temporary local copy, then uploads it. If the fetch throws, the function
// ends there, with no copy to clean up. Later failures are held back until the temporary folder is
// gone and are then rethrown.
QCoro::Task<void> copyBetweenServers(QUrl source, QUrl target, bool isMove, SFTPConnectionManager &connections)
{
    QCoro::Task<QUrl> fetching = connections.downloadToTemporaryLocation(source);
    const QUrl copy = co_await std::move(fetching);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> uploading = connections.uploadItem(copy, target);
        co_await std::move(uploading);
        // The source goes only after a complete upload. If its removal fails, the item counts as
        // failed although the target is in place.
        if (isMove) {
            QCoro::Task<void> removing = connections.removeItem(source);
            co_await std::move(removing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await awaitDetached(removeTemporaryDownloadFolder(copy));
    if (failure)
        std::rethrow_exception(failure);
}

// Built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<QCoro::Task<void>(int)> transferStep(SFTPTransferRequest request, SFTPConnectionManager &connections)
{
    // No coroutine itself: transferSFTPItem takes its URLs by value, so the task does not depend
    // on this closure once it is created.
    return [request, &connections](int i) {
        return transferSFTPItem(request.items.at(i), request.destination, request.isMove, connections);
    };
}

QString movedMessage(int moved)
{
    return QCoreApplication::translate("SFTPTransferJob", "Moved %n item(s)", nullptr, moved);
}

QString copiedMessage(int copied)
{
    return QCoreApplication::translate("SFTPTransferJob", "Copied %n item(s)", nullptr, copied);
}

} // namespace

QString sftpTransferQueueTitle(bool isMove, int count)
{
    // translate fills in %n first and arg then puts the verb in place of %1: a move of 3 items
    // goes from "%1 3 item(s) over SFTP" to "Move 3 item(s) over SFTP".
    return QCoreApplication::translate("SFTPTransferJob", "%1 %n item(s) over SFTP", nullptr, count)
        .arg(isMove ? QCoreApplication::translate("SFTPTransferJob", "Move")
                    : QCoreApplication::translate("SFTPTransferJob", "Copy"));
}

bool canTransferSFTPItem(const QUrl &item, bool isMove, const QUrl &destination)
{
    if (!isMove || !SFTPConnectionManager::isSFTPURL(item) || !SFTPConnectionManager::isSFTPURL(destination)
        || !sameSession(item, destination))
        return true;
    // Both paths are made absolute and lose a trailing slash, so that they can be compared as
    // plain text.
    const QString itemPath = withoutTrailingSlash(SFTPConnectionManager::absolutePath(SFTPAddress::serverPath(item)));
    const QString destinationPath
        = withoutTrailingSlash(SFTPConnectionManager::absolutePath(SFTPAddress::serverPath(destination)));
    // For the item "/a/b", the destinations "/a" (where it already is), "/a/b" and "/a/b/c" are
    // refused. "/a/bc" passes, because the prefix is compared with its slash.
    return destinationPath != PathNames::parent(itemPath) && destinationPath != itemPath
        && !destinationPath.startsWith(itemPath + QLatin1Char('/'));
}

QCoro::Task<void> transferSFTPItem(QUrl source, QUrl destination, bool isMove, SFTPConnectionManager &connections)
{
    const bool fromServer = SFTPConnectionManager::isSFTPURL(source);
    const bool toServer = SFTPConnectionManager::isSFTPURL(destination);
    const QString name = PathNames::lastComponent(SFTPAddress::locationPath(source));
    if (!fromServer && !toServer)
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, source.path());
    // The source is on a server here, as a pair of two local sides has just been refused.
    if (!toServer) {
        // A name from the server becomes a local name only as one plain component.
        if (!PathNames::isSingleComponent(name))
            throw SFTPConnectionError(Kind::unsupportedRemoteItem, source.path());
        const QUrl target = co_await awaitDetached(freeLocalTarget(destination, name));
        QCoro::Task<void> downloading = connections.downloadItem(source, target);
        co_await std::move(downloading);
        // The remote item is removed only after the download is complete. If the removal fails,
        // the local file stays and the item is reported as failed.
        if (isMove) {
            QCoro::Task<void> removing = connections.removeItem(source);
            co_await std::move(removing);
        }
        co_return;
    }
    // Chosen right before the item goes, so that the job's own earlier items count as taken.
    QCoro::Task<QUrl> naming = connections.uniqueChildURL(destination, name);
    const QUrl target = co_await std::move(naming);
    if (!fromServer) {
        QCoro::Task<void> uploading = connections.uploadItem(source, target);
        co_await std::move(uploading);
        // The local source goes to the Trash instead of being deleted, and only once the upload
        // has succeeded.
        if (isMove)
            co_await awaitDetached(trashStep(source));
        co_return;
    }
    // The one route on which the data does not pass through this machine.
    if (isMove && sameSession(source, target)) {
        QCoro::Task<void> renaming = connections.moveItem(source, target);
        co_await std::move(renaming);
        co_return;
    }
    // A copy on one server goes through a local temporary copy too: SFTP has no copy request.
    QCoro::Task<void> copying = copyBetweenServers(source, target, isMove, connections);
    co_await std::move(copying);
}

QCoro::Task<SFTPTransferOutcome> runSFTPTransfer(
    SFTPTransferRequest request, SFTPConnectionManager &connections, ProgressCenter &progress)
{
    const int count = int(request.items.size());
    const QString title = QCoreApplication::translate("SFTPTransferJob", "%1 %n item(s) over SFTP…", nullptr, count)
                              .arg(request.isMove ? QCoreApplication::translate("SFTPTransferJob", "Moving")
                                                  : QCoreApplication::translate("SFTPTransferJob", "Copying"));
    // These names are for display only; transferSFTPItem takes the working name from the URL
    // again.
    QStringList names;
    for (const QUrl &item : std::as_const(request.items))
        names << NativeNames::displayed(PathNames::lastComponent(SFTPAddress::locationPath(item)));
    QCoro::Task<RemoteItemTally> running = runRemoteItems(
        progress, title, names, transferStep(request, connections), request.isMove ? movedMessage : copiedMessage);
    const RemoteItemTally tally = co_await std::move(running);
    // Positional initialisation: the order must match the fields of SFTPTransferOutcome.
    co_return SFTPTransferOutcome { tally.succeeded, tally.errorLines, tally.cancelled };
}
