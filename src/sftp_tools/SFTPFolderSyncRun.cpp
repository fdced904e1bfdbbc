/*
 * Copies the files of one sync request in one direction, one after the other, as a coroutine.
 * run() takes the entries in order, lets targetOf work out where each copy reads and writes, and
 * hands it to uploadEntry or downloadEntry, which answer true for a copy made and false for one
 * the conflict rule skips; an exception becomes a failure line and the loop goes on. Blocking
 * local file work sits in the closures of the "Action" functions, awaited through awaitDetached,
 * while server work goes through the connection manager. localFoldersChangedBy uses the same
 * targetOf, so the folders it reports are those the copies write into.
 */
#include "sftp_tools/SFTPFolderSyncRun.h"

#include "core/ProgressCenter.h"
#include "core/SFTPAddress.h"
#include "operations/FolderTreeScan.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/FileAccess.h"
#include "platform/HiddenCopyRecord.h"
#include "platform/NativeNames.h"
#include "platform/NumberedName.h"
#include "platform/PathNames.h"
#include "platform/SidecarWrite.h"
#include "platform/UniqueFd.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// `text` has to be a literal marked with QT_TRANSLATE_N_NOOP in this same context, or the lookup
// finds no translation; `count` replaces %n and picks the plural form.
QString syncRunText(const char *text, int count)
{
    return QCoreApplication::translate("SFTPFolderSyncRun", text, nullptr, count);
}

// lstat looks at the name itself, so a link whose target is gone still counts as taken and
// keep-both goes on to another number.
bool localPathExists(const QString &path)
{
    struct stat info { };
    return ::lstat(NativeNames::encode(path).constData(), &info) == 0;
}

// Where a file's copy reads and writes. The target side's own item when it has the path; else the
// deepest folder of the path that side has, with the rest of the path's components after it, each
// in that side's spelling.
struct SyncTarget {
    // A server URL for a download, a local file URL for an upload.
    QUrl source;
    QUrl folder; // an existing folder of the target side (the compared folder at worst)
    QStringList missing; // components after `folder`, the file's name last

    // With `folder` at "/data" and `missing` as "b", "c.txt" this is "/data/b/c.txt". The folder
    // "b" need not exist yet.
    QUrl destination() const { return FolderTreeScan::appended(folder, missing.join(QLatin1Char('/'))); }
};

// The source side must have the path: its URL is dereferenced unchecked, and both callers test for
// that side's path first.
SyncTarget targetOf(const SFTPFolderSyncEntry &entry, const SFTPFolderSyncRequest &request)
{
    SyncTarget target;
    target.source = request.download ? *entry.remoteURL(request.remoteFolder) : *entry.localURL(request.localFolder);
    target.folder = request.download ? request.localFolder : request.remoteFolder;
    // The target side already has the file, so its own spelling is used whole. "docs/a.txt" gives
    // the folder "docs" and the name "a.txt"; a plain "a.txt" has no slash, so the compared folder
    // stays and mid(0) takes the full name.
    if (const std::optional<QString> &own = request.download ? entry.localPath : entry.remotePath) {
        const qsizetype slash = own->lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            target.folder = FolderTreeScan::appended(target.folder, own->left(slash));
        target.missing = QStringList { own->mid(slash + 1) };
        return target;
    }
    // The file is missing on the target side, so its parents are tried from the deepest up. For
    // "a/b/c.txt" where that side has only "a", depth 2 looks for "a/b" and fails, depth 1 finds
    // "a", and "b", "c.txt" are left as missing.
    const QHash<QString, QString> &folders = request.download ? request.localFolders : request.remoteFolders;
    const QStringList components = entry.relativePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype known = 0;
    for (qsizetype depth = components.size() - 1; depth > 0; --depth) {
        // The hash keys are in NFC, so a decomposed accent on one side still finds the composed
        // one on the other; the value found is that side's own spelling, which is the one to write
        // below.
        const QString parent = components.mid(0, depth).join(QLatin1Char('/')).normalized(QString::NormalizationForm_C);
        if (const auto found = folders.constFind(parent); found != folders.cend()) {
            target.folder = FolderTreeScan::appended(target.folder, *found);
            known = depth;
            break;
        }
    }
    // Without a known parent `known` is still 0 and the full path is made below the compared
    // folder.
    target.missing = components.mid(known);
    return target;
}

// Opens or makes each folder of `relative` below `root` without following a link; gives nothing,
// or throws AppError naming the folder that failed.
std::function<void()> makeLocalParentsAction(QString root, QStringList components)
{
    return [root, components] {
        // No O_NOFOLLOW here: the root may itself be a link. From here down, each folder is made
        // and opened relative to the descriptor of the one above, not by its full path.
        UniqueFd folder(::open(NativeNames::encode(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        QString path = root;
        if (folder.get() < 0)
            throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
        for (const QString &name : components) {
            // `path` serves the error messages; the work itself goes through the descriptors.
            path = PathNames::child(path, name);
            // A name that is not a single component could lead mkdirat and openat away from
            // `folder`, so it is refused before either call.
            if (!PathNames::isSingleComponent(name))
                throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(EINVAL));
            const QByteArray encoded = NativeNames::encode(name);
            // EEXIST is no failure yet, as the folder is usually there already. Whether the thing
            // found is really a folder is settled by the openat that follows.
            if (::mkdirat(folder.get(), encoded.constData(), 0777) != 0 && errno != EEXIST)
                throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
            // O_DIRECTORY turns away a file and O_NOFOLLOW a link, so a folder swapped for a link
            // after mkdirat fails here instead of being entered.
            UniqueFd child(
                ::openat(folder.get(), encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0)
                throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
            folder = std::move(child);
        }
    };
}

// The path is captured by value, as the closure runs apart from the code that made it.
std::function<QString()> keepBothAction(QString path)
{
    return [path] { return SFTPFolderSyncRun::keepBothLocalPath(path); };
}

std::function<QDateTime()> localModificationAction(QString path)
{
    return [path] {
        struct stat info { };
        if (::lstat(NativeNames::encode(path).constData(), &info) != 0)
            throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
        // The fraction of a second is dropped: 12.9 s becomes 12 s, the same whole seconds that
        // uploadEntry passes to the server.
        return QDateTime::fromSecsSinceEpoch(qint64(info.st_mtim.tv_sec), Qt::UTC);
    };
}

// Gives `path` (a link itself, never what it points to) the modification time `date`.
void stamp(const QString &path, const QDateTime &date)
{
    // The first entry is the access time, set to now, and the second the modification time;
    // utimensat expects them in this order.
    const timespec times[2] = { { 0, UTIME_NOW }, { time_t(date.toSecsSinceEpoch()), 0 } };
    if (::utimensat(AT_FDCWD, NativeNames::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(errno));
}

std::function<void()> stampAction(QString path, QDateTime date)
{
    return [path, date] { stamp(path, date); };
}

// Puts the complete download `sidecar` in the place of the local file `target`, keeping what the
// pane's copies keep of a replaced file: its mode, owner and group, and its other names (a file
// with other hard links is rewritten in place from the sidecar). A valid `modified` becomes the
// file's time.
std::function<void()> replaceLocalAction(QString sidecar, QString target, QDateTime modified)
{
    return [sidecar, target, modified] {
        const std::optional<SidecarWrite::ReplacedFile> kept = SidecarWrite::replacedFileAt(target);
        // The compare leaves links out: one there now was put meanwhile, and nothing is written
        // through it, as no folder on the way is entered through one.
        if (kept && kept->reachedThroughLink)
            throw AppError(NativeNames::displayed(target) + QStringLiteral(": ") + systemErrorText(ELOOP));
        // A rename would give the new content to this one name and leave the other hard links on
        // the old file, so the bytes are written into the existing file instead.
        if (kept && kept->hasOtherNames) {
            const UniqueFd input(::open(NativeNames::encode(sidecar).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!input.isValid())
                throw AppError(NativeNames::displayed(sidecar) + QStringLiteral(": ") + systemErrorText(errno));
            // `input` must stay open until this returns, since the reader draws on its descriptor.
            SidecarWrite::rewriteInPlace(target, SidecarWrite::readerOf(input.get()), std::nullopt);
            // No rename uses up the sidecar on this way, so it is removed by hand.
            SidecarWrite::removeQuietly(sidecar);
            // After the rewrite, because writing sets the modification time to now.
            if (modified.isValid())
                stamp(target, modified);
            return;
        }
        // Before the sidecar takes the name, so the target does not appear with the time of the
        // download.
        if (modified.isValid())
            stamp(sidecar, modified);
        // The sidecar was made with mode 0600. A file still there passes on its own attributes; if
        // it has gone since the compare, the sidecar gets the mode of a new file, or it would stay
        // private.
        if (kept)
            SidecarWrite::replaceWithSidecar(sidecar, target, *kept, std::nullopt);
        else
            SidecarWrite::replaceWithSidecar(sidecar, target, mode_t(FileAccess::newFileMode(target)));
    };
}

std::function<void()> removeQuietlyAction(QString path)
{
    return [path] { SidecarWrite::removeQuietly(path); };
}

// Makes the missing folders from the top down, each inside the one before. `base` must exist, as
// it is not probed, and `folders` must not include the file's name.
QCoro::Task<void> ensureRemoteFolders(SFTPConnectionManager &manager, QUrl base, QStringList folders)
{
    QUrl current = base;
    for (const QString &name : folders) {
        current = FolderTreeScan::appended(current, name);
        QCoro::Task<bool> probing = manager.itemExists(current);
        if (co_await std::move(probing))
            continue;
        // co_await is not allowed inside a catch handler, so the exception is carried out of it
        // and the second probe runs below.
        std::exception_ptr failure;
        try {
            QCoro::Task<void> making = manager.createDirectory(current);
            co_await std::move(making);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // Made meanwhile by someone else: that serves as well.
        QCoro::Task<bool> again = manager.itemExists(current);
        // Only when the folder is still absent does the first error count, and it is that error
        // the caller sees.
        if (!co_await std::move(again))
            std::rethrow_exception(failure);
    }
}

QCoro::Task<bool> uploadEntry(
    SFTPConnectionManager &manager, SFTPFolderSyncEntry entry, SyncTarget target, FileConflictPolicy policy)
{
    // Decided before any other step, so a skipped file makes no folders and costs no server call.
    // The rule is for changed files; a file the server lacks is uploaded under "skip" too.
    if (entry.state == SFTPFolderSyncState::changed && policy == FileConflictPolicy::skip)
        co_return false;
    const QUrl source = target.source;
    // Read before the upload: an edit made during it then leaves the local file newer than the
    // server's copy.
    const QDateTime modified = co_await awaitDetached(localModificationAction(source.toLocalFile()));
    QCoro::Task<void> folders
        = ensureRemoteFolders(manager, target.folder, target.missing.mid(0, target.missing.size() - 1));
    // The last component is the file's name and is left out. When the server has its own path for
    // the file, `missing` holds just that name and no folder is probed.
    co_await std::move(folders);
    QUrl destination = target.destination();
    if (entry.state == SFTPFolderSyncState::changed && policy == FileConflictPolicy::keepBoth) {
        const QUrl folder
            = SFTPAddress::withServerPath(destination, PathNames::parent(SFTPAddress::serverPath(destination)));
        // The name is passed decoded, so that a space is not taken for a literal "%20".
        QCoro::Task<QUrl> naming = manager.uniqueChildURL(folder, destination.fileName(QUrl::FullyDecoded));
        destination = co_await std::move(naming);
        QCoro::Task<void> uploading = manager.uploadItem(source, destination);
        co_await std::move(uploading);
    } else if (entry.state == SFTPFolderSyncState::changed) {
        // The state dates from the compare and the server file may have gone since; then there is
        // nothing to replace and a plain upload is made.
        QCoro::Task<bool> probing = manager.itemExists(destination);
        if (co_await std::move(probing)) {
            QCoro::Task<void> replacing = manager.replaceFile(source, destination);
            co_await std::move(replacing);
        } else {
            QCoro::Task<void> uploading = manager.uploadItem(source, destination);
            co_await std::move(uploading);
        }
    } else {
        QCoro::Task<void> uploading = manager.uploadItem(source, destination);
        co_await std::move(uploading);
    }
    // Without this the server's copy would carry the time of the upload and look different to a
    // compare by dates. `destination` is the numbered name after keep-both. An error here counts
    // the entry as failed although its content has arrived.
    QCoro::Task<void> stamping = manager.setModificationTime(destination, modified.toSecsSinceEpoch());
    co_await std::move(stamping);
    co_return true;
}

// Through downloadItem, which writes beside `path` and takes the name only when complete; then the
// server's time, read before the copy so that a change meanwhile shows as a newer server file.
QCoro::Task<void> downloadInto(SFTPConnectionManager &manager, QUrl remote, QString path)
{
    QCoro::Task<QDateTime> reading = manager.modificationDate(remote);
    const QDateTime modified = co_await std::move(reading);
    QCoro::Task<void> downloading = manager.downloadItem(remote, QUrl::fromLocalFile(path));
    co_await std::move(downloading);
    // Without a valid server time the file keeps the time of the download.
    if (modified.isValid())
        co_await awaitDetached(stampAction(path, modified));
}

// Into the new, private file `sidecar`, recorded before it is made, then over `target`
// (replaceLocalAction); whatever a failure leaves of the sidecar is removed.
QCoro::Task<void> downloadOver(SFTPConnectionManager &manager, QUrl remote, QString target)
{
    const QString sidecar = SidecarWrite::sidecarPath(target, QStringLiteral("sync"));
    // The record is held from before the sidecar exists until after it has taken the name or been
    // removed, so the sidecar is on record for as long as it may exist.
    QCoro::Task<std::shared_ptr<HiddenCopies::Sidecar>> recording = HiddenCopyRecord::record(sidecar, target);
    std::shared_ptr<HiddenCopies::Sidecar> record = co_await std::move(recording);
    std::exception_ptr failure;
    try {
        QCoro::Task<QDateTime> reading = manager.modificationDate(remote);
        const QDateTime modified = co_await std::move(reading);
        QCoro::Task<SFTPRemoteItem> looking = manager.remoteItem(remote);
        const SFTPRemoteItem item = co_await std::move(looking);
        // Looked up afresh, since a link or folder may have taken the place of the compared file;
        // that ends the copy before the local file is touched.
        if (item.isSymbolicLink || item.isDirectory)
            throw SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, remote.path());
        QCoro::Task<void> downloading = manager.downloadRemoteItem(item, QUrl::fromLocalFile(sidecar), 0600);
        co_await std::move(downloading);
        co_await awaitDetached(replaceLocalAction(sidecar, target, modified));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_await awaitDetached(removeQuietlyAction(sidecar));
    // Released on success and failure alike, and before the rethrow, which would otherwise pass
    // over it.
    QCoro::Task<void> releasing = HiddenCopyRecord::release(std::move(record));
    co_await std::move(releasing);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> downloadEntry(SFTPConnectionManager &manager, SFTPFolderSyncEntry entry, SyncTarget target,
    QString localRoot, FileConflictPolicy policy)
{
    if (entry.state == SFTPFolderSyncState::changed && policy == FileConflictPolicy::skip)
        co_return false;
    // `localRoot` must end with a slash, as run() sees to. With "/data/pics/" and
    // "/data/pics/a/b.txt" the rest is "a/b.txt", and without the file's name the parents are "a".
    const QString destination = target.destination().toLocalFile();
    // The folders from the compared folder down, none of them a link.
    const QString below = destination.mid(localRoot.size());
    QStringList parents = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parents.removeLast();
    // Existing parents pass through here as well, so a link put in the place of one since the
    // compare stops the download.
    co_await awaitDetached(makeLocalParentsAction(localRoot, parents));
    const QUrl source = target.source;
    if (entry.state != SFTPFolderSyncState::changed) {
        QCoro::Task<void> downloading = downloadInto(manager, source, destination);
        co_await std::move(downloading);
    } else if (policy == FileConflictPolicy::keepBoth) {
        // If the local file has gone since the compare, this gives back `destination` itself and
        // no number is added.
        const QString kept = co_await awaitDetached(keepBothAction(destination));
        QCoro::Task<void> downloading = downloadInto(manager, source, kept);
        co_await std::move(downloading);
    } else {
        QCoro::Task<void> replacing = downloadOver(manager, source, destination);
        co_await std::move(replacing);
    }
    co_return true;
}

} // namespace

namespace SFTPFolderSyncRun {

// Failures are not in the text; run() gives their count to the progress separately. %n is filled
// by the translation first and %1 by arg() after it.
QString resultText(const SFTPFolderSyncOutcome &outcome)
{
    if (outcome.skipped == 0)
        return syncRunText(QT_TRANSLATE_N_NOOP("SFTPFolderSyncRun", "Synced %n file(s)"), outcome.synced);
    return syncRunText(QT_TRANSLATE_N_NOOP("SFTPFolderSyncRun", "Synced %n file(s), skipped %1"), outcome.synced)
        .arg(outcome.skipped);
}

QString keepBothLocalPath(const QString &target)
{
    if (!localPathExists(target))
        return target;
    const QString folder = PathNames::parent(target);
    const QString name = QFileInfo(target).fileName();
    for (int number = 2;; ++number) {
        const QString candidate = PathNames::child(folder, numberedName(name, number));
        if (!localPathExists(candidate))
            return candidate;
    }
}

// Worked out from the request alone, without looking at the disk, so the folder of a file that was
// then skipped or failed is in the list too.
QList<QUrl> localFoldersChangedBy(const SFTPFolderSyncRequest &request)
{
    QList<QUrl> folders;
    if (!request.download)
        return folders;
    for (const SFTPFolderSyncEntry &entry : request.entries) {
        // run() passes over such an entry as well, and targetOf must not be called for it.
        if (!entry.remotePath)
            continue;
        const SyncTarget target = targetOf(entry, request);
        QUrl folder = target.folder;
        // With the folder "/d" and "a", "b", "f.txt" missing, this adds "/d", "/d/a" and "/d/a/b",
        // then stops before the file's own name.
        for (qsizetype depth = 0;; ++depth) {
            if (!folders.contains(folder))
                folders << folder;
            if (depth + 1 >= target.missing.size())
                break;
            folder = FolderTreeScan::appended(folder, target.missing.at(depth));
        }
    }
    return folders;
}

// The request is taken by value and lives in the coroutine. `manager` and `progress` are
// references and must outlive the run.
QCoro::Task<SFTPFolderSyncOutcome> run(
    SFTPFolderSyncRequest request, SFTPConnectionManager &manager, ProgressCenter &progress)
{
    SFTPFolderSyncOutcome outcome;
    const int total = int(request.entries.size());
    const ProgressHandle handle = progress.begin(
        syncRunText(QT_TRANSLATE_N_NOOP("SFTPFolderSyncRun", "Syncing %n file(s)…"), total), total, std::nullopt);
    QString localRoot = request.localFolder.toLocalFile();
    if (!localRoot.endsWith(QLatin1Char('/')))
        localRoot += QLatin1Char('/');
    for (int index = 0; index < total; ++index) {
        // Leaving the loop still leads to finish() below, so a cancelled run reports and returns
        // what it had done so far.
        if (handle.isCancelled())
            break;
        const SFTPFolderSyncEntry &entry = request.entries[index];
        progress.update(handle, index, total, entry.relativePath(), outcome.synced, int(outcome.failures.size()));
        const bool hasSource = request.download ? entry.remotePath.has_value() : entry.localPath.has_value();
        // Such an entry counts as neither synced, skipped nor failed.
        if (!hasSource)
            continue;
        const SyncTarget target = targetOf(entry, request);
        std::exception_ptr failure;
        bool copied = false;
        try {
            if (request.download) {
                QCoro::Task<bool> downloading = downloadEntry(manager, entry, target, localRoot, request.policy);
                copied = co_await std::move(downloading);
            } else {
                QCoro::Task<bool> uploading = uploadEntry(manager, entry, target, request.policy);
                copied = co_await std::move(uploading);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // One file's failure is noted under its relative path and the next file still gets its
        // turn.
        if (failure)
            outcome.failures << entry.relativePath() + QStringLiteral(": ") + errorDescription(failure);
        else if (copied)
            ++outcome.synced;
        else
            ++outcome.skipped;
        progress.update(handle, index + 1, total, entry.relativePath(), outcome.synced, int(outcome.failures.size()));
    }
    progress.finish(handle, resultText(outcome), outcome.synced, int(outcome.failures.size()));
    co_return outcome;
}

} // namespace SFTPFolderSyncRun
