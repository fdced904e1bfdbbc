#include "locations/LocalLocationBackend.h"

#include "locations/LocalFolderListing.h"
#include "locations/LocationTimeLimits.h"
#include "operations/NewItems.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/DetachedTask.h"
#include "platform/NoReplaceMove.h"
#include "platform/ParallelWork.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QFutureWatcher>
#include <QTimer>

#include <atomic>
#include <vector>

namespace {

// The calls run on a pool of their own: a call under a stalled mount holds its thread until the
// mount answers again, and must not take the threads the rest of the program works on.
QThreadPool &localCallPool()
{
    static QThreadPool *pool
        = newWaitingPool([] { finishPool(localCallPool(), int(LocationTimeLimits::localCallsAtExit.count())); });
    return *pool;
}

template<typename Action> auto onLocalCallPool(Action action)
{
    return awaitDetached(localCallPool(), std::move(action));
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<LocationListing()> readStep(
    QString path, bool includeHidden, std::function<bool()> shouldStop, std::shared_ptr<ListingProgress> progress)
{
    return [path = std::move(path), includeHidden, shouldStop = std::move(shouldStop), progress = std::move(progress)] {
        LocalFolderListing read = LocalFolderListing::read(path, includeHidden, shouldStop, progress.get());
        return LocationListing { std::move(read.items), std::move(read.errorText) };
    };
}

std::function<bool()> stopOrLate(std::function<bool()> shouldStop, std::shared_ptr<std::atomic<bool>> late)
{
    return [shouldStop = std::move(shouldStop), late = std::move(late)] {
        return late->load() || (shouldStop && shouldStop());
    };
}

QString notAnswering(const QString &path, std::chrono::milliseconds limit)
{
    const int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
    return QCoreApplication::translate("LocalLocationBackend",
        "The folder \"%1\" did not answer within %n second(s). Its drive or network mount may have stopped "
        "responding.",
        nullptr, seconds)
        .arg(PathNames::lastComponent(path));
}

} // namespace

LocalLocationBackend::LocalLocationBackend(std::chrono::milliseconds listingLimit)
    : m_listingLimit(listingLimit)
{
}

// The read and a timer race: the read answers when it ends, the timer once the read has built no
// entry for the whole limit (a folder of a million entries on a busy machine takes longer than
// that to read, a stalled mount builds nothing). A read that loses goes on in its thread until
// the mount answers, then stops early; its result is dropped.
QCoro::Task<LocationListing> LocalLocationBackend::list(
    QUrl folder, bool includeHidden, std::function<bool()> shouldStop, std::shared_ptr<ListingProgress> progress)
{
    const QString path = folder.toLocalFile();
    const std::chrono::milliseconds limit = m_listingLimit;
    const auto late = std::make_shared<std::atomic<bool>>(false);
    if (!progress)
        progress = std::make_shared<ListingProgress>();
    QFutureWatcher<LocationListing> watcher;
    QTimer ending;
    ending.setSingleShot(true);
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &ending, [&ending] { ending.start(0); });
    watcher.setFuture(
        QtConcurrent::run(&localCallPool(), readStep(path, includeHidden, stopOrLate(shouldStop, late), progress)));
    for (qsizetype built = 0;;) {
        ending.start(limit);
        // Awaiting the timer, not its timeout signal: that signal's private tag arrives as a null reference.
        co_await ending;
        if (watcher.isFinished())
            co_return watcher.result();
        const qsizetype now = progress->entriesRead.load(std::memory_order_relaxed);
        if (now == built)
            break;
        built = now;
    }
    late->store(true);
    co_return LocationListing { {}, notAnswering(path, limit) };
}

QCoro::Task<LocationListingHead> LocalLocationBackend::listHead(QUrl folder, bool includeHidden, qsizetype limit)
{
    return onLocalCallPool([path = folder.toLocalFile(), includeHidden, limit] {
        LocalFolderListing read = LocalFolderListing::readHead(path, includeHidden, limit);
        return LocationListingHead { std::move(read.items), read.hasMore, std::move(read.errorText) };
    });
}

QCoro::Task<std::optional<FileItem>> LocalLocationBackend::lookUp(QUrl location)
{
    return onLocalCallPool([path = location.toLocalFile()]() -> std::optional<FileItem> {
        const std::optional<FileResourceValues> values = FileResourceValues::read(path);
        if (!values)
            return std::nullopt;
        return FileItem::local(path, values);
    });
}

QCoro::Task<bool> LocalLocationBackend::exists(QUrl location)
{
    return onLocalCallPool([location] { return fileOrLinkExists(location); });
}

QCoro::Task<QStringList> LocalLocationBackend::takenNames(QUrl folder, QStringList names)
{
    // Thousands of dropped names are looked up in chunks, several at once; the answer keeps their order.
    return onLocalCallPool([folder = folder.toLocalFile(), names] {
        constexpr qsizetype chunkSize = 512;
        const qsizetype count = names.size();
        std::vector<char> isTaken(size_t(count), 0);
        forEachChunkInParallel(count, chunkSize, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                isTaken[size_t(i)] = fileOrLinkExistsAt(PathNames::child(folder, names.at(i))) ? 1 : 0;
        });
        QStringList taken;
        for (qsizetype i = 0; i < count; ++i) {
            if (isTaken[size_t(i)])
                taken << names.at(i);
        }
        return taken;
    });
}

QCoro::Task<QUrl> LocalLocationBackend::freeChildLocation(QUrl folder, QString name)
{
    return onLocalCallPool([wanted = childLocation(folder, name)] { return uniqueDestinationURL(wanted); });
}

QCoro::Task<void> LocalLocationBackend::createFolder(QUrl location)
{
    return onLocalCallPool([location] { ::createFolder(location); });
}

QCoro::Task<void> LocalLocationBackend::createFile(QUrl location, QByteArray contents)
{
    return onLocalCallPool([location, contents] { ::createFile(location, contents); });
}

QCoro::Task<void> LocalLocationBackend::rename(QUrl source, QUrl destination)
{
    return onLocalCallPool(
        [from = source.toLocalFile(), to = destination.toLocalFile()] { NoReplaceMove::move(from, to); });
}

QCoro::Task<void> LocalLocationBackend::remove(QUrl location)
{
    return onLocalCallPool([path = location.toLocalFile()] { NoReplaceMove::removeTree(path); });
}

QCoro::Task<QUrl> LocalLocationBackend::moveToTrash(QUrl location)
{
    return onLocalCallPool([location] { return trashItemReturningURL(location); });
}
