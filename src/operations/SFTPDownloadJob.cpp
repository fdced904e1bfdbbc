/*
 * Downloads remote items over SFTP in two ways, one by one into a local folder or as a single ZIP
 * packed on the server. The folder download gives runRemoteItems a step and an undo factory that
 * share one list: the step appends each arrived URL, and the factory reads the list when it is
 * called. The ZIP download runs its own sequence of pack, fetch to a hidden partial file and
 * replace, followed by cleanup on both sides. Local renames, removals and name lookups go through
 * awaitDetached, so that the coroutine waits for them without blocking its own thread.
 */
#include "operations/SFTPDownloadJob.h"

#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/RemoteItemRun.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"
#include "platform/HiddenCopyRecord.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

namespace {

// The count replaces %n and picks the plural form; -1 is Qt's value for a text without a number.
QString downloadText(const char *source, int count = -1)
{
    return QCoreApplication::translate("SFTPDownloadJob", source, nullptr, count);
}

// Built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<QUrl()> freeTargetIn(QUrl folder, QString name)
{
    return [folder, name] {
        // The free name is chosen when the closure runs, so a file that an earlier item of the
        // same job put there already counts as taken.
        return uniqueDestinationURL(QUrl::fromLocalFile(PathNames::child(folder.toLocalFile(), name)));
    };
}

// Gives the step that downloads item i. The outer lambda is no coroutine; the inner one is, and it
// captures nothing but takes all it needs as parameters, which are kept in the coroutine frame.
// Captures would live in the closure object and dangle if that object went away while the download
// is suspended. The connection manager is held by reference and must outlive the job.
std::function<QCoro::Task<void>(int)> downloadStep(
    QList<FileItem> items, QUrl folder, SFTPConnectionManager &connections, std::shared_ptr<QList<QUrl>> downloaded)
{
    return [items, folder, &connections, downloaded](int i) -> QCoro::Task<void> {
        return [](FileItem item, QUrl into, SFTPConnectionManager &server,
                   std::shared_ptr<QList<QUrl>> arrived) -> QCoro::Task<void> {
            // A name from the server becomes a local name only as one plain component.
            if (!PathNames::isSingleComponent(item.name))
                throw SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, item.url().path());
            // The folder may sit on a stalled mount: its names are looked up on the pool.
            const QUrl target = co_await awaitDetached(freeTargetIn(into, item.name));
            QCoro::Task<void> downloading = server.downloadItem(item.url(), target);
            co_await std::move(downloading);
            // Reached only when downloadItem did not throw, so undo never touches the target of a
            // failed item.
            arrived->append(target);
        }(items.at(i), folder, connections, downloaded);
    };
}

// The list is still empty when this closure is built; it is read when the closure is called. With
// nothing downloaded no undo step is registered and 0 is returned.
std::function<quint64()> downloadUndo(UndoCenter &undo, std::shared_ptr<QList<QUrl>> downloaded)
{
    return [&undo, downloaded]() -> quint64 {
        if (downloaded->isEmpty())
            return 0;
        // The undo step keeps its own copy, so it no longer depends on the shared list.
        const QList<QUrl> arrived = *downloaded;
        return undo.registerOperation(
            downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "Download")),
            [arrived] {
                for (const QUrl &url : arrived)
                    trashItem(url);
            },
            [] {});
    };
}

QString downloadedMessage(int count)
{
    return downloadText(QT_TRANSLATE_N_NOOP("SFTPDownloadJob", "Downloaded %n item(s)"), count);
}

std::function<void()> removeQuietly(QString path)
{
    // The qualification matters: a bare removeQuietly here would name the enclosing function,
    // which only builds another closure and removes nothing.
    return [path] { SidecarWrite::removeQuietly(path); };
}

std::function<void()> replaceStep(QString partial, QString target)
{
    return [partial, target] { SidecarWrite::replaceWithSidecar(partial, target, std::nullopt); };
}

// Swallows every exception: the archive may not exist when packing failed, and an error here must
// neither hide the first failure nor stop the local cleanup that follows.
QCoro::Task<void> removeRemoteQuietly(SFTPConnectionManager &connections, QUrl archive)
{
    try {
        QCoro::Task<void> removing = connections.removeItem(archive);
        co_await std::move(removing);
    } catch (...) {
    }
}

} // namespace

QString sftpDownloadQueueTitle(int count, bool asZip)
{
    return asZip ? downloadText(QT_TRANSLATE_N_NOOP("SFTPDownloadJob", "Download %n item(s) as ZIP"), count)
                 : downloadText(QT_TRANSLATE_N_NOOP("SFTPDownloadJob", "Download %n item(s)"), count);
}

QCoro::Task<QStringList> runSFTPDownloadToFolder(
    QList<FileItem> items, QUrl folder, SFTPConnectionManager &connections, ProgressCenter &progress, UndoCenter &undo)
{
    QStringList names;
    for (const FileItem &item : std::as_const(items))
        names << item.name;
    // Shared ownership keeps the list alive for as long as the step or the undo closure exists.
    auto downloaded = std::make_shared<QList<QUrl>>();
    QCoro::Task<RemoteItemTally> running = runRemoteItems(progress,
        downloadText(QT_TRANSLATE_N_NOOP("SFTPDownloadJob", "Downloading %n item(s)…"), int(items.size())), names,
        downloadStep(items, folder, connections, downloaded), downloadedMessage, downloadUndo(undo, downloaded));
    const RemoteItemTally tally = co_await std::move(running);
    co_return tally.errorLines;
}

QCoro::Task<QStringList> runSFTPZipDownload(QList<FileItem> items, QUrl remoteFolder, QUrl zipFile,
    SFTPConnectionManager &connections, ProgressCenter &progress, UndoCenter &undo)
{
    // The random UUID keeps two downloads from the same folder apart. path() gives decoded text,
    // and DecodedMode takes it literally, so a folder really named "50%20off" does not turn into
    // "50 off".
    QUrl archive = remoteFolder;
    archive.setPath(SFTPConnectionManager::childPath(remoteFolder.path(),
                        QStringLiteral(".corvalent-download-%1.zip")
                            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())),
        QUrl::DecodedMode);
    const QString target = zipFile.toLocalFile();
    const QString zipName = PathNames::lastComponent(target);
    // The partial file lies in the target's own folder, so the last step can be a rename within
    // one file system.
    const QString partial = PathNames::child(PathNames::parent(target),
        QFile::decodeName(
            SidecarWrite::sidecarName(QFile::encodeName(zipName), QString(), QStringLiteral(".download"))));
    const int count = int(items.size());
    QList<QUrl> urls;
    for (const FileItem &item : std::as_const(items))
        urls << item.url();

    // Two steps, packing and fetching. No byte total is given, as the archive does not exist yet.
    const ProgressHandle handle = progress.begin(
        downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "Creating ZIP on SFTP server…")), 2, std::nullopt);
    std::shared_ptr<HiddenCopies::Sidecar> record;
    // Keeps the exception until the cleanup is done, because co_await is not allowed inside a
    // catch handler.
    std::exception_ptr failure;
    try {
        // The whole archive waits under its hidden name until it replaces the target: recorded, so
        // that a kill in between leaves it to the next start.
        QCoro::Task<std::shared_ptr<HiddenCopies::Sidecar>> recording
            = HiddenCopyRecord::record(partial, target, HiddenCopies::Durability::againstKills);
        record = co_await std::move(recording);
        QCoro::Task<void> packing = connections.createZip(archive, urls);
        co_await std::move(packing);
        // The cancel flag is read here, between packing and fetching. The exception takes the same
        // way as any other failure, so the packed archive is still removed.
        if (handle.isCancelled())
            throw CancelledError();
        progress.update(handle, 1, 2, downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "Downloading ZIP…")), 0, 0);
        QCoro::Task<void> fetching = connections.downloadItem(archive, QUrl::fromLocalFile(partial));
        co_await std::move(fetching);
        co_await awaitDetached(replaceStep(partial, target));
    } catch (...) {
        failure = std::current_exception();
    }
    QCoro::Task<void> removing = removeRemoteQuietly(connections, archive);
    co_await std::move(removing);
    // After a success the partial file has already become the target. After a failure it is
    // removed before the record is released, so that a kill in between still leaves a record of
    // it.
    if (failure)
        co_await awaitDetached(removeQuietly(partial));
    QCoro::Task<void> releasing = HiddenCopyRecord::release(std::move(record));
    co_await std::move(releasing);
    if (failure) {
        // The archive counts as one failed item, however many items were to go into it.
        progress.finish(handle, downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "ZIP download failed")), 0, 1);
        co_return QStringList { errorDescription(failure) };
    }
    progress.update(handle, 2, 2, zipName, count, 0);
    // Registered only once the target is in place; the step's number then goes to finish with the
    // activity.
    const quint64 step = undo.registerOperation(
        downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "Download ZIP")), [zipFile] { trashItem(zipFile); }, [] {});
    progress.finish(
        handle, downloadText(QT_TRANSLATE_NOOP("SFTPDownloadJob", "Downloaded ZIP %1")).arg(zipName), count, 0, step);
    co_return QStringList {};
}
