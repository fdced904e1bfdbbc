/*
 * Compares two folders, local or on an SFTP server, and copies what one side lacks to the other. A
 * comparison first rules out nested folders, then scans both sides at once into ordered lists of
 * path, kind, size and time in seconds, and lets FolderComparison match them. A copy takes the
 * items found on one side only, sends them through the operation queue or the SFTP manager, sets
 * the sources' times on copies that passed through SFTP, and starts a new comparison when it
 * succeeds. Blocking file work is wrapped in functions that own their arguments and are awaited as
 * detached tasks. The coroutines hold the model by a QPointer and touch it again only after their
 * last await, since it may be destroyed meanwhile.
 */
#include "storage/FolderCompareModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "core/UndoCenter.h"
#include "operations/FolderTreeScan.h"
#include "operations/LocalTransferJob.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"
#include "platform/LocalTreeWalk.h"
#include "platform/NativeNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <QCoroFuture>

#include <atomic>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

QString differentFoldersText()
{
    return QCoreApplication::translate("FolderCompareModel", "Choose two different folders to compare.");
}

QString nestedFoldersText()
{
    return QCoreApplication::translate(
        "FolderCompareModel", "One folder is inside the other. Choose two folders that are not inside each other.");
}

// The slash makes prefix tests respect whole names: "/a/b/" is no prefix of "/a/bc/", though
// "/a/b" is one of "/a/bc". The root "/" stays as it is.
QString withFinalSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The path below `root` (which ends with "/") without slashes at either end.
QString relativePathBelow(const QString &path, const QString &root)
{
    // Cuts by length without checking the prefix, so the caller must pass a path that really lies
    // below `root`. With the root "/srv/a/" (7 characters), "/srv/a/b/c.txt" gives "b/c.txt".
    QString relative = path.mid(root.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    return relative;
}

// Reduces a remote scan to what the comparison needs, in the same shape localScanAction makes. An
// entry without a valid date gets time 0, the value remoteSeconds uses as well.
OrderedSide stampsOf(const TreeScan &scan)
{
    SideMap entries;
    entries.reserve(scan.size());
    for (auto entry = scan.cbegin(); entry != scan.cend(); ++entry) {
        const QDateTime &date = entry->modificationDate;
        entries.push_back(
            { entry.key(), { entry->isDirectory, entry->size, date.isValid() ? date.toSecsSinceEpoch() : 0 } });
    }
    return FolderComparison::ordered(std::move(entries));
}

std::function<OrderedSide()> remoteStampsAction(TreeScan scan)
{
    return [scan = std::move(scan)] { return stampsOf(scan); };
}

// Passed over, an unreadable folder's contents would show as missing and invite a copy. The stamps
// are taken straight from the walk: no URL or date per entry that the comparison would drop.
std::function<OrderedSide()> localScanAction(QString root)
{
    // The walker asks the factory below for visitors, and each visitor appends to a list of its
    // own. The lists sit behind unique_ptr so that the pointer a visitor captured stays valid when
    // `parts` grows and moves its elements.
    return [root] {
        std::vector<std::unique_ptr<SideMap>> parts;
        FolderTreeScan::walkLocal(root, FolderTreeScan::Unreadable::fail, [&] {
            SideMap *part = parts.emplace_back(std::make_unique<SideMap>()).get();
            return [part](const QString &relative, const struct stat &info) {
                // What st_size says of a folder depends on its file system, so a folder counts as
                // size 0 and is not told apart from its counterpart by it. Times keep whole
                // seconds only: the nanoseconds are dropped here.
                const bool isFolder = S_ISDIR(info.st_mode);
                part->append(
                    { relative, { isFolder, isFolder ? 0 : qint64(info.st_size), qint64(info.st_mtim.tv_sec) } });
            };
        });
        // The lengths are summed first so that joining the parts allocates once. Joining does not
        // sort: ordered() below turns the result into the form that compare() takes.
        SideMap entries;
        qsizetype count = 0;
        for (const auto &part : parts)
            count += part->size();
        entries.reserve(count);
        for (const auto &part : parts)
            entries.append(*part);
        return FolderComparison::ordered(std::move(entries));
    };
}

std::function<QList<FolderComparisonItem>()> comparisonAction(OrderedSide left, OrderedSide right)
{
    return [left = std::move(left), right = std::move(right)] { return FolderComparison::compare(left, right); };
}

// Gives both kinds of folder the same result type, so the caller need not know which it scanned.
// `stop` reaches the remote scan only; a local scan runs to its end or its first failure.
QCoro::Task<OrderedSide> scanSide(QUrl folder, std::shared_ptr<std::atomic_bool> stop)
{
    if (SFTPAddress::isSFTPURL(folder)) {
        QCoro::Task<TreeScan> scanning = FolderTreeScan::scanRemote(SFTPConnectionManager::shared(), folder, stop);
        co_return co_await awaitDetached(remoteStampsAction(co_await std::move(scanning)));
    }
    co_return co_await awaitDetached(localScanAction(folder.toLocalFile()));
}

// Whether one folder lies inside the other: local folders by their resolved paths, server folders
// on one server (user, host, port) by their paths.
bool isNested(const QString &a, const QString &b)
{
    // "/a" and "/a/b" are nested, "/a/b" and "/a/bc" are not. Equal paths are excluded by the
    // first test, since each would otherwise count as a prefix of the other.
    const QString first = withFinalSlash(a);
    const QString second = withFinalSlash(b);
    return first != second && (first.startsWith(second) || second.startsWith(first));
}

// A local and a server folder, or folders of two sessions, cannot be nested by path and give
// false. Local paths are resolved through symbolic links first, so a link that leads into the
// other folder is recognised. canonicalFilePath() is empty for a path that does not exist; such a
// pair also gives false and goes on to the scans.
std::function<bool()> nestingAction(QUrl left, QUrl right)
{
    return [left, right] {
        if (SFTPAddress::isSFTPURL(left) || SFTPAddress::isSFTPURL(right)) {
            if (!SFTPAddress::isSFTPURL(left) || !SFTPAddress::isSFTPURL(right)
                || SFTPAddress::sessionKey(left) != SFTPAddress::sessionKey(right))
                return false;
            return isNested(SFTPAddress::absolutePath(SFTPAddress::serverPath(left)),
                SFTPAddress::absolutePath(SFTPAddress::serverPath(right)));
        }
        const QString first = QFileInfo(left.toLocalFile()).canonicalFilePath();
        const QString second = QFileInfo(right.toLocalFile()).canonicalFilePath();
        return !first.isEmpty() && !second.isEmpty() && isNested(first, second);
    };
}

std::function<void()> makeFoldersAction(QString path)
{
    // mkpath() makes the missing parents too and succeeds when the folder is already there, so
    // this can run before a copy without checking first.
    return [path] {
        if (!QDir().mkpath(path))
            throw AppError(QCoreApplication::translate("FolderCompareModel", "The folder %1 could not be created.")
                               .arg(NativeNames::displayed(path)));
    };
}

std::function<bool()> existsAction(QString path)
{
    // lstat() looks at the link itself, so a symbolic link whose target is gone still counts as an
    // existing name and is not written over.
    return [path] {
        struct stat info { };
        return ::lstat(NativeNames::encode(path).constData(), &info) == 0;
    };
}

std::function<void()> removeFolderAction(QString path)
{
    return [path] { QDir(path).removeRecursively(); };
}

// A copied item's modification times in whole seconds, hidden entries included, each under its
// path below the item ("" for the item itself), a folder before what it holds. Set again on the
// copy, last entry first (so a folder after its contents), they make the copy compare alike.
using EntryTimes = QList<std::pair<QString, qint64>>;

std::function<EntryTimes()> localTimesAction(QString root)
{
    // If the item itself cannot be read the list stays empty, and setting times from it does
    // nothing. A folder the walk cannot read is passed over, so the copies of what it holds keep
    // the times they have.
    return [root] {
        EntryTimes times;
        struct stat info { };
        if (::lstat(NativeNames::encode(root).constData(), &info) != 0)
            return times;
        times.append({ QString(), qint64(info.st_mtim.tv_sec) });
        if (!S_ISDIR(info.st_mode))
            return times;
        const QString rootPath = withFinalSlash(root);
        LocalTreeWalk::Visitor visitor;
        // Hidden entries are left out of the walk unless asked for; here they are wanted, because
        // they are copied with the folder that holds them.
        visitor.includeHidden = true;
        visitor.entry = [&](const QString &path, const struct stat &entry) {
            times.append({ relativePathBelow(path, rootPath), qint64(entry.st_mtim.tv_sec) });
        };
        visitor.unreadable = [](const QString &, int) {};
        LocalTreeWalk::walk(root, visitor);
        return times;
    };
}

// Best effort: a time that cannot be set leaves that copy "Different", never undoes it.
std::function<void()> setLocalTimesAction(QString root, EntryTimes times)
{
    return [root, times] {
        for (auto entry = times.crbegin(); entry != times.crend(); ++entry) {
            const QString path = entry->first.isEmpty() ? root : withFinalSlash(root) + entry->first;
            // Access and modification time both get the same whole second. A source time of
            // 1700000000.7 was recorded as 1700000000, and the comparison drops the fraction as
            // well, so both sides match. AT_SYMLINK_NOFOLLOW dates a link itself, not the file it
            // points to.
            const timespec stamps[2] = { { time_t(entry->second), 0 }, { time_t(entry->second), 0 } };
            ::utimensat(AT_FDCWD, NativeNames::encode(path).constData(), stamps, AT_SYMLINK_NOFOLLOW);
        }
    };
}

// 0 stands for a missing date, as in stampsOf. A copy dated 0 therefore still matches a source
// whose server gave no date.
qint64 remoteSeconds(const SFTPRemoteItem &item)
{
    return item.modificationDate.isValid() ? item.modificationDate.toSecsSinceEpoch() : 0;
}

// Lists one folder at a time, depth first, and adds a folder's own entry before descending, which
// gives the order that setting times in reverse relies on. `times` belongs to the caller, which
// must await this task to its end. `rootPath` must end with "/" and stays the same at every depth,
// so the paths are relative to the copied item.
QCoro::Task<> collectRemoteTimes(QUrl folder, QString rootPath, EntryTimes *times)
{
    QCoro::Task<QList<SFTPRemoteItem>> listing = SFTPConnectionManager::shared().listDirectory(folder, true);
    const QList<SFTPRemoteItem> entries = co_await std::move(listing);
    for (const SFTPRemoteItem &entry : entries) {
        // Links get no time and are not followed, so a link back to a parent cannot make the
        // recursion endless.
        if (entry.isSymbolicLink)
            continue;
        times->append({ relativePathBelow(SFTPAddress::serverPath(entry.url), rootPath), remoteSeconds(entry) });
        if (entry.isDirectory) {
            QCoro::Task<> below = collectRemoteTimes(entry.url, rootPath, times);
            co_await std::move(below);
        }
    }
}

// The item itself comes first under the empty path; for a file that is the whole list.
QCoro::Task<EntryTimes> remoteTimes(QUrl item)
{
    QCoro::Task<SFTPRemoteItem> looking = SFTPConnectionManager::shared().remoteItem(item);
    const SFTPRemoteItem top = co_await std::move(looking);
    EntryTimes times { { QString(), remoteSeconds(top) } };
    if (top.isDirectory) {
        QCoro::Task<> collecting = collectRemoteTimes(
            item, withFinalSlash(SFTPAddress::absolutePath(SFTPAddress::serverPath(item))), &times);
        co_await std::move(collecting);
    }
    co_return times;
}

// Goes through the list backwards, one request after the other. The handler sits inside the loop,
// so an AppError for one entry does not keep the others from being dated; other exceptions end the
// run.
QCoro::Task<> setRemoteTimes(QUrl target, EntryTimes times)
{
    for (auto entry = times.crbegin(); entry != times.crend(); ++entry) {
        const QUrl location = entry->first.isEmpty() ? target : FolderTreeScan::appended(target, entry->first);
        try {
            QCoro::Task<void> setting = SFTPConnectionManager::shared().setModificationTime(location, entry->second);
            co_await std::move(setting);
        } catch (const AppError &) {
            // Best effort, as for a local copy.
        }
    }
}

QCoro::Task<> runQueuedCopy(std::shared_ptr<QPromise<LocalTransferOutcome>> promise, LocalTransferRequest request,
    LocalTransferServices services, FileOperationCompletion finished)
{
    // The parameters are taken by value, so the coroutine has its own copies while suspended; its
    // starter drops the task and does not wait. The result is stored before the promise finishes,
    // because finishing wakes the awaiting copyItems, which reads it at once. The queue is told
    // last.
    LocalTransferOutcome outcome = co_await runLocalTransfer(request, services, {});
    promise->addResult(std::move(outcome));
    promise->finish();
    finished();
}

// One local copy into one folder, queued like a pane's copies; names taken meanwhile are skipped.
// Not a coroutine: its starter captures the request (see DetachedTask.h on GCC 12).
QFuture<LocalTransferOutcome> queueLocalCopy(const LocalTransferRequest &request, const LocalTransferServices &services)
{
    // QPromise can be moved but not copied, so the starter and the coroutine share one. The future
    // is taken here because the copy may only start once the queue reaches it.
    auto promise = std::make_shared<QPromise<LocalTransferOutcome>>();
    QFuture<LocalTransferOutcome> future = promise->future();
    promise->start();
    const QString title
        = QCoreApplication::translate("FolderCompareModel", "Copy %n item(s)", nullptr, int(request.sources.size()));
    FileOperationQueue::shared().enqueue(title, false, [promise, request, services](FileOperationCompletion finished) {
        runQueuedCopy(promise, request, services, std::move(finished));
    });
    return future;
}

// The top-level items from `sourceRoot` into `targetRoot`, one after the other; the first failure
// ends the run.
QCoro::Task<> copyItems(
    QList<FolderComparisonItem> items, QUrl sourceRoot, QUrl targetRoot, LocalTransferServices services)
{
    SFTPConnectionManager &manager = SFTPConnectionManager::shared();
    // Two local folders go through the operation queue with the journal, progress and undo
    // services. As soon as one side is a server, the items are handed to the connection manager
    // one by one and those services are not used.
    if (sourceRoot.isLocalFile() && targetRoot.isLocalFile()) {
        // One request per target folder, in the order the items come.
        std::vector<std::pair<QString, QList<QUrl>>> requests;
        for (const FolderComparisonItem &item : items) {
            // With the target root "/t", "a/b.txt" belongs to "/t/a" and "c.txt" to "/t". Items
            // with the same target folder become sources of one request, and thus one entry in the
            // queue.
            const QString folder = QFileInfo(withFinalSlash(targetRoot.toLocalFile()) + item.relativePath).path();
            auto request = std::find_if(
                requests.begin(), requests.end(), [&](const auto &each) { return each.first == folder; });
            if (request == requests.end())
                request = requests.insert(requests.end(), { folder, {} });
            request->second << FolderTreeScan::appended(sourceRoot, item.relativePath);
        }
        for (const auto &[folder, sources] : requests) {
            co_await awaitDetached(makeFoldersAction(folder));
            QFuture<LocalTransferOutcome> copying
                = queueLocalCopy({ sources, QUrl::fromLocalFile(folder), false, FileConflictPolicy::skip }, services);
            co_await copying;
            // A copy that never began is checked first, as its explanation comes from the journal
            // and not from the outcome. Either throw leaves the remaining folders uncopied, while
            // the earlier ones keep their copies.
            const LocalTransferOutcome outcome = copying.result();
            if (!outcome.began)
                throw AppError(services.journal.beginRefusal());
            if (!outcome.success)
                throw AppError(
                    outcome.errorLines.isEmpty() ? outcome.message : outcome.errorLines.join(QLatin1Char('\n')));
        }
        co_return;
    }
    for (const FolderComparisonItem &item : items) {
        const QUrl source = FolderTreeScan::appended(sourceRoot, item.relativePath);
        const QUrl target = FolderTreeScan::appended(targetRoot, item.relativePath);
        // The copies take their sources' times, or the next comparison finds them all different.
        if (source.isLocalFile()) {
            QCoro::Task<void> uploading = manager.uploadItem(source, target);
            co_await std::move(uploading);
            // Dates are set only after the whole item has arrived: writing entries into a folder
            // changes that folder's modification time and would undo a date set earlier.
            const EntryTimes times = co_await awaitDetached(localTimesAction(source.toLocalFile()));
            QCoro::Task<> dating = setRemoteTimes(target, times);
            co_await std::move(dating);
        } else if (target.isLocalFile()) {
            const QString targetPath = target.toLocalFile();
            // A name that has appeared on the local side since the comparison is kept, and its
            // item is skipped without an error, as the skip policy does for local copies.
            if (co_await awaitDetached(existsAction(targetPath)))
                continue;
            co_await awaitDetached(makeFoldersAction(QFileInfo(targetPath).path()));
            QCoro::Task<void> downloading = manager.downloadItem(source, target);
            co_await std::move(downloading);
            QCoro::Task<EntryTimes> reading = remoteTimes(source);
            const EntryTimes times = co_await std::move(reading);
            co_await awaitDetached(setLocalTimesAction(targetPath, times));
        } else {
            // Between two server folders the item passes through a temporary local copy. Its times
            // are still read from the source on the server.
            QCoro::Task<QUrl> fetching = manager.downloadToTemporaryLocation(source);
            const QUrl copy = co_await std::move(fetching);
            // This folder is removed with everything in it once the upload has ended, so the
            // temporary copy must lie in a folder of its own.
            const QString copyFolder = QFileInfo(copy.toLocalFile()).path();
            // co_await is not allowed inside a catch handler, so the exception is kept, the
            // temporary folder removed in both cases, and the exception thrown again afterwards.
            std::exception_ptr failure;
            try {
                QCoro::Task<EntryTimes> reading = remoteTimes(source);
                const EntryTimes times = co_await std::move(reading);
                QCoro::Task<void> uploading = manager.uploadItem(copy, target);
                co_await std::move(uploading);
                QCoro::Task<> dating = setRemoteTimes(target, times);
                co_await std::move(dating);
            } catch (...) {
                failure = std::current_exception();
            }
            co_await awaitDetached(removeFolderAction(copyFolder));
            if (failure)
                std::rethrow_exception(failure);
        }
    }
}

// The target folders a copy of `items` adds to or makes: each item's parent and every folder
// between it and the target root, which the copy may have made on its way.
QList<QUrl> foldersChangedBy(const QList<FolderComparisonItem> &items, const QUrl &targetRoot)
{
    // For "a/b/c.txt" depth runs over 1 and 2 and adds "a" and "a/b"; the item itself is not
    // listed. An item directly in the root adds nothing beyond the root, which is there from the
    // start. A folder shared by several items is listed once.
    QList<QUrl> folders { targetRoot };
    for (const FolderComparisonItem &item : items) {
        const QStringList components = item.relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype depth = 1; depth < components.size(); ++depth) {
            const QUrl folder = FolderTreeScan::appended(targetRoot, components.mid(0, depth).join(QLatin1Char('/')));
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    return folders;
}

// AppError comes first for its own message; other standard exceptions give their what() text. An
// exception of any other type falls through to the general sentence at the end.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    return QCoreApplication::translate("FolderCompareModel", "The folders could not be compared.");
}

} // namespace

// The coroutines behind startComparison and copyMissing. They are static and take their arguments
// by value, so nothing they need while suspended lives in the model. Being nested in the class,
// they may call its private setters.
struct FolderCompareModel::Run {
    static QCoro::Task<> compare(QPointer<FolderCompareModel> self, QUrl left, QUrl right)
    {
        std::exception_ptr failure;
        QList<FolderComparisonItem> items;
        bool nested = false;
        try {
            // Checked before the scans start, so that a nested pair is refused without walking
            // either tree.
            nested = co_await awaitDetached(nestingAction(left, right));
            if (!nested) {
                auto stop = std::make_shared<std::atomic_bool>(false);
                // A QCoro task starts running when it is created, so making both before awaiting
                // either lets the two scans run side by side.
                QCoro::Task<OrderedSide> leftScan = scanSide(left, stop);
                QCoro::Task<OrderedSide> rightScan = scanSide(right, stop);
                OrderedSide leftMap;
                try {
                    leftMap = co_await std::move(leftScan);
                } catch (...) {
                    *stop = true;
                    // The failure is kept, not thrown on, because the right scan still has to be
                    // awaited. The flag set above lets a remote scan on that side end early.
                    failure = std::current_exception();
                }
                // Awaited even after a failure, so that the other scan never outlives its task.
                OrderedSide rightMap;
                try {
                    rightMap = co_await std::move(rightScan);
                } catch (...) {
                    // Only the first failure is reported: the right scan may fail merely because
                    // it was told to stop, which would hide the real cause.
                    if (!failure)
                        failure = std::current_exception();
                }
                if (!failure)
                    items = co_await awaitDetached(comparisonAction(std::move(leftMap), std::move(rightMap)));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The last suspension is behind us here, so a model destroyed during the scans is noticed
        // before its first use.
        if (!self)
            co_return;
        if (nested)
            self->fail(nestedFoldersText());
        else if (failure)
            self->fail(failureText(failure));
        else
            self->setItems(std::move(items));
        // Cleared last, so whoever reacts to the end of the comparison already finds the items or
        // the error message in place.
        self->setComparing(false);
    }

    static QCoro::Task<> copy(QPointer<FolderCompareModel> self, QList<FolderComparisonItem> items, QUrl source,
        QUrl target, LocalTransferServices services, FolderCompareServices::FoldersChanged foldersChanged)
    {
        // Worked out before the copy, because `items` is moved into copyItems below.
        const QList<QUrl> changed = foldersChangedBy(items, target);
        std::exception_ptr failure;
        try {
            co_await copyItems(std::move(items), source, target, services);
        } catch (...) {
            failure = std::current_exception();
        }
        // Also after a failure, which keeps what was copied before it, and after the model has gone.
        if (foldersChanged)
            foldersChanged(changed);
        if (!self)
            co_return;
        // The syncing state ends before the next comparison begins, so the two states do not
        // overlap. After a failure no comparison is started: the list stays as it was before the
        // copy, and the message is set.
        self->setSyncing(false);
        if (failure)
            self->fail(failureText(failure));
        else
            self->startComparison();
    }
};

// Both URLs are brought to the standard form, here and in setFolder, so that startComparison can
// detect the same folder by plain equality. Services may be left null; copyMissing fills in the
// shared ones.
FolderCompareModel::FolderCompareModel(
    const QUrl &left, const QUrl &right, FolderCompareServices services, QObject *parent)
    : QObject(parent)
    , m_leftURL(StoredLocation::standardized(left))
    , m_rightURL(StoredLocation::standardized(right))
    , m_services(services)
{
}

void FolderCompareModel::setFolder(bool left, const QUrl &folder)
{
    QUrl &side = left ? m_leftURL : m_rightURL;
    side = StoredLocation::standardized(folder);
    Q_EMIT left ? leftURLChanged() : rightURLChanged();
    // The old items describe the previous pair of folders. The list is emptied, but no new
    // comparison starts by itself.
    setItems({});
}

void FolderCompareModel::clearErrorMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    Q_EMIT errorMessageChanged();
}

// Only changes what visibleItems() returns. m_items stays whole and itemsChanged is not emitted,
// so a view has to listen to showsIdenticalChanged too.
void FolderCompareModel::setShowsIdentical(bool shows)
{
    if (shows == m_showsIdentical)
        return;
    m_showsIdentical = shows;
    Q_EMIT showsIdenticalChanged();
}

QList<FolderComparisonItem> FolderCompareModel::visibleItems() const
{
    if (m_showsIdentical)
        return m_items;
    QList<FolderComparisonItem> visible;
    for (const FolderComparisonItem &item : m_items) {
        if (item.status != CompareStatus::identical)
            visible.append(item);
    }
    return visible;
}

QList<FolderComparisonItem> FolderCompareModel::leftOnlyItems() const
{
    QList<FolderComparisonItem> only;
    for (const FolderComparisonItem &item : m_items) {
        if (item.status == CompareStatus::onlyLeft)
            only.append(item);
    }
    return only;
}

QList<FolderComparisonItem> FolderCompareModel::rightOnlyItems() const
{
    QList<FolderComparisonItem> only;
    for (const FolderComparisonItem &item : m_items) {
        if (item.status == CompareStatus::onlyRight)
            only.append(item);
    }
    return only;
}

// Counts over all items, including identical ones that visibleItems() is leaving out.
qsizetype FolderCompareModel::count(CompareStatus status) const
{
    return std::count_if(
        m_items.cbegin(), m_items.cend(), [status](const FolderComparisonItem &item) { return item.status == status; });
}

void FolderCompareModel::startComparison()
{
    // Refused before any state changes, so the items of an earlier comparison remain.
    if (m_leftURL == m_rightURL) {
        fail(differentFoldersText());
        return;
    }
    // Set before the list is emptied, so a listener that sees no items can already tell that a
    // comparison is running. Run::compare resets it at its end.
    setComparing(true);
    setItems({});
    Run::compare(this, m_leftURL, m_rightURL);
}

void FolderCompareModel::copyMissing(bool toRight)
{
    // Works from the list of the last comparison and does not scan again. Without items on the
    // chosen side it returns before the syncing state is touched.
    const QList<FolderComparisonItem> candidates
        = FolderComparison::topLevelItems(toRight ? leftOnlyItems() : rightOnlyItems());
    if (candidates.isEmpty())
        return;
    // Services are resolved when a copy starts: one that was given is used, and for a null one the
    // application-wide instance takes its place.
    LocalTransferServices services { m_services.journal ? *m_services.journal : RecoveryManager::shared().operations(),
        m_services.progress ? *m_services.progress : ProgressCenter::shared(),
        m_services.undo ? *m_services.undo : UndoCenter::shared() };
    setSyncing(true);
    Run::copy(this, candidates, toRight ? m_leftURL : m_rightURL, toRight ? m_rightURL : m_leftURL, services,
        m_services.foldersChanged);
}

void FolderCompareModel::setComparing(bool comparing)
{
    if (comparing == m_isComparing)
        return;
    m_isComparing = comparing;
    Q_EMIT isComparingChanged();
}

void FolderCompareModel::setSyncing(bool syncing)
{
    if (syncing == m_isSyncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

void FolderCompareModel::setItems(QList<FolderComparisonItem> items)
{
    // An unchanged list emits nothing. Since startComparison has already emptied the list, a
    // comparison that finds no items ends without itemsChanged; isComparingChanged is then the
    // signal of its end.
    if (items == m_items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void FolderCompareModel::fail(const QString &message)
{
    // Emits even when the text is the same as before, so an error that happens twice is announced
    // twice. The message stays until clearErrorMessage() is called or another replaces it.
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

#include "moc_FolderCompareModel.cpp"
