/*
 * Walks a folder tree, local or on an SFTP server, and gives its items by their path relative to
 * the root. The local walk spreads over several threads, each feeding a visit of its own; they
 * share only the first failure and a stop flag. The server walk is a coroutine that goes down
 * level by level into one table and looks for a stop between calls. A relative path can be joined
 * to a folder's URL again for either kind.
 */
#include "operations/FolderTreeScan.h"

#include "core/SFTPAddress.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/NativeNames.h"
#include "platform/ParallelFolderWalk.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Leaves "/" as it is, so that joining below it gives "/a" and not "//a".
QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Folders listed by one call: their requests are in flight together, and a stop is noticed
// between calls.
constexpr qsizetype foldersPerCall = 256;

} // namespace

namespace FolderTreeScan {

void walkLocal(const QString &root, Unreadable unreadable, const std::function<EntryVisit()> &newVisit)
{
    // The first item that could not be read, with the errno; the walk stops once there is one.
    std::mutex guard;
    std::optional<std::pair<QString, int>> failure;
    std::atomic<bool> failed { false };
    class Visitor : public ParallelFolderWalk::Visitor {
    public:
        Visitor(EntryVisit visit, const std::function<void(const QString &, int)> &fail)
            : m_visit(std::move(visit))
            , m_fail(fail)
        {
        }
        void folder(const QString &path, const struct stat &info) override { m_visit(path, info); }
        void file(const QString &folderPath, const char *name, const struct stat &info) override
        {
            // Joined without a separator, so this relies on `folderPath` being empty or ending in
            // a slash.
            m_visit(folderPath + NativeNames::decode(QByteArrayView(name)), info);
        }
        void unreadable(const QString &path, int error) override { m_fail(path, error); }

    private:
        EntryVisit m_visit;
        // A reference to a local of walkLocal, so no visitor may outlive that call.
        const std::function<void(const QString &, int)> &m_fail;
    };
    const std::function<void(const QString &, int)> fail = [&](const QString &path, int error) {
        if (unreadable == Unreadable::passOver)
            return;
        const std::lock_guard lock(guard);
        if (!failure)
            failure.emplace(path, error);
        failed = true;
    };
    ParallelFolderWalk::Options options;
    options.includeHidden = false;
    options.everyKind = true;
    options.relativePaths = true;
    // Relaxed order is enough because the flag only asks the threads to stop; the failure itself
    // is guarded by the mutex.
    options.keepGoing = [&] { return !failed.load(std::memory_order_relaxed); };
    ParallelFolderWalk::walk(root, options, [&] { return std::make_unique<Visitor>(newVisit(), fail); });
    if (failure) {
        // The root is named as given; what lies below it, by its relative path.
        const QString path = failure->first == root ? root : withTrailingSlash(root) + failure->first;
        throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(failure->second));
    }
}

// The coroutine frame keeps its own `folder` and `stop`, but `manager` is a reference and must
// outlive the task.
QCoro::Task<TreeScan> scanRemote(SFTPConnectionManager &manager, QUrl folder, std::shared_ptr<std::atomic<bool>> stop)
{
    // Level by level, so that the folders of a level are listed together rather than one round
    // trip after another.
    TreeScan scan;
    QList<QUrl> level { folder };
    // Runs parallel to `level`: the prefix at an index is the relative path of the folder at that
    // index, empty for the scanned folder itself.
    QStringList prefixes { QString() };
    while (!level.isEmpty()) {
        QList<QUrl> below;
        QStringList belowPrefixes;
        // A level of 600 folders takes three calls, starting at 0, 256 and 512; the last lists the
        // remaining 88.
        for (qsizetype first = 0; first < level.size(); first += foldersPerCall) {
            if (stop && stop->load())
                throw CancelledError();
            QCoro::Task<QList<QList<SFTPRemoteItem>>> listing
                = manager.listDirectories(level.mid(first, foldersPerCall), false);
            const QList<QList<SFTPRemoteItem>> listings = co_await std::move(listing);
            for (qsizetype index = 0; index < listings.size(); ++index) {
                // `index` counts within one call, so `first` is added: index 3 of the second call
                // is folder 259 of the level.
                const QString &prefix = prefixes[first + index];
                for (const SFTPRemoteItem &item : listings[index]) {
                    // A folder skipped here is not queued either, so nothing below it is listed;
                    // passing over links also keeps a link to a parent folder from sending the
                    // walk round in circles.
                    if (item.isSymbolicLink || !PathNames::isSingleComponent(item.name))
                        continue;
                    const QString key = prefix.isEmpty() ? item.name : prefix + QLatin1Char('/') + item.name;
                    scan.insert(key, { item.url, item.isDirectory, item.size, item.modificationDate });
                    if (item.isDirectory) {
                        below << item.url;
                        belowPrefixes << key;
                    }
                }
            }
        }
        level = std::move(below);
        prefixes = std::move(belowPrefixes);
    }
    // Catches a stop raised during the last call, after which the loop does not check again.
    if (stop && stop->load())
        throw CancelledError();
    co_return scan;
}

// "/a" and "b/c" give "/a/b/c", whether or not the folder's path already ends in a slash.
QUrl appended(const QUrl &folder, const QString &relativePath)
{
    if (folder.isLocalFile())
        return QUrl::fromLocalFile(withTrailingSlash(folder.toLocalFile()) + relativePath);
    return SFTPAddress::withServerPath(
        folder, withTrailingSlash(SFTPAddress::absolutePath(SFTPAddress::serverPath(folder))) + relativePath);
}

} // namespace FolderTreeScan
