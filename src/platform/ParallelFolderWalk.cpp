/*
 * Walks a folder tree with several workers that take subtrees from one shared queue, each
 * reporting to its own visitor. `walk` opens the root, puts it in the queue and starts a worker
 * per pool thread. A worker goes depth first through its subtree on a stack of open folders, and
 * gives a subfolder away only while another worker is idle and nothing is queued. The walk ends
 * when the queue is empty and no worker is busy, or when `keepGoing` says no, which raises a stop
 * flag that the workers check between entries.
 */
#include "platform/ParallelFolderWalk.h"

#include "platform/FolderWalk.h"
#include "platform/MountTable.h"
#include "platform/NativeNames.h"
#include "platform/ParallelWork.h"

#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <numeric>

namespace ParallelFolderWalk {
namespace {

    // An opened folder with its status, which travels along so that the worker taking it can
    // report the folder to its own visitor.
    struct Subtree {
        FolderWalk::Folder folder;
        struct stat info { };
    };

    // The folders waiting for a worker. A worker with nothing to do waits for one of the others to
    // hand it a subtree; it only ever waits for workers of its own walk that are running, so the
    // walk ends whatever else the pool is busy with.
    class WorkQueue {
    public:
        explicit WorkQueue(Subtree root) { m_waiting.push_back(std::move(root)); }

        // Whether a worker is idle and nothing is waiting: then a subfolder is better given away.
        bool wantsWork() const
        {
            // Read without the lock, as the answer is only a hint: a stale count merely gives away
            // a subtree nobody needed yet, or keeps one that another worker could have taken.
            return m_idle.load(std::memory_order_relaxed) > 0 && m_queued.load(std::memory_order_relaxed) == 0;
        }

        void give(Subtree subtree)
        {
            {
                std::lock_guard lock(m_mutex);
                m_waiting.push_back(std::move(subtree));
                // Counted under the same lock as the push, so the count and the deque change
                // together.
                m_queued.fetch_add(1, std::memory_order_relaxed);
            }
            m_wake.notify_one();
        }

        bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }

        void stop()
        {
            // The flag goes up before the lock is taken. A worker that saw it down under the lock
            // is already waiting by the time this thread gets the lock, so the wake-up reaches it.
            m_stopped.store(true);
            std::lock_guard lock(m_mutex);
            m_wake.notify_all();
        }

        // Runs `work` on every subtree this worker takes, until the walk has ended.
        template<typename Work> void serve(Work work)
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_stopped.load()) {
                    // Subtrees that nobody has begun are dropped unreported.
                    m_waiting.clear();
                    return;
                }
                if (!m_waiting.empty()) {
                    Subtree subtree = std::move(m_waiting.front());
                    m_waiting.pop_front();
                    m_queued.fetch_sub(1, std::memory_order_relaxed);
                    // Raised under the lock that covered the pop: otherwise another worker could
                    // see an empty queue with nobody busy and leave while this subtree may still
                    // yield more.
                    ++m_busy;
                    lock.unlock();
                    // The lock is released meanwhile, since the work itself calls `give` and
                    // `stop`, which take it.
                    work(std::move(subtree));
                    lock.lock();
                    // The last busy worker leaves nothing behind, so no subtree can arrive any
                    // more; the idle ones are woken to see that and return.
                    if (--m_busy == 0 && m_waiting.empty())
                        m_wake.notify_all();
                    continue;
                }
                // Only a busy worker can add subtrees, so an empty queue with nobody busy is the
                // end.
                if (m_busy == 0)
                    return;
                m_idle.fetch_add(1, std::memory_order_relaxed);
                // A wake-up without cause does no harm: the loop tests the flag, the queue and the
                // busy count again.
                m_wake.wait(lock);
                m_idle.fetch_sub(1, std::memory_order_relaxed);
            }
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::deque<Subtree> m_waiting;
        // Workers holding a subtree; guarded by `m_mutex`.
        int m_busy = 0;
        std::atomic<int> m_idle { 0 };
        // Starts at 1 for the root that the constructor puts in the queue.
        std::atomic<qsizetype> m_queued { 1 };
        std::atomic<bool> m_stopped { false };
    };

    // The mount points strictly inside the open root, as the walk's paths name them (below
    // `rootText`).
    QSet<QString> mountPointsBelow(int root, const QString &rootText)
    {
        const QByteArray rootPath = MountTable::pathOfOpenFolder(root);
        // Without the root's path no mount point can be placed below it, and only the device
        // comparison in `openChild` remains.
        if (rootPath.isEmpty())
            return {};
        // Cuts the root and its slash: for "/mnt/a" 7 characters go, so "/mnt/a/b/c" becomes
        // "b/c"; for "/" only 1 goes. The results have no final "/", which is the form `openChild`
        // looks up.
        const qsizetype skipped = rootPath == "/" ? 1 : rootPath.size() + 1;
        QSet<QString> paths;
        for (const QByteArray &point : MountTable::read().mountPointsInside(rootPath))
            paths.insert(rootText + NativeNames::decode(QByteArrayView(point).sliced(skipped)));
        return paths;
    }

    // What the walk leaves out and where it starts, shared by its workers.
    struct Bounds {
        dev_t rootDevice = 0;
        QSet<QString> mountPoints;
    };

    // One worker's view of the walk. Its references stay valid because `walk` returns only after
    // all workers have ended.
    class Worker {
    public:
        Worker(Visitor &visitor, WorkQueue &queue, const Options &options, const Bounds &bounds)
            : m_visitor(visitor)
            , m_queue(queue)
            , m_options(options)
            , m_bounds(bounds)
        {
        }

        // Depth first, one open folder per level: a folder's files are reported before any of its
        // folders is entered, so they follow the folder's own report.
        void walkSubtree(Subtree subtree)
        {
            // Depth 0 is the root, which isn't reported. Any other subtree is reported here, by
            // the worker that took it, so that its files follow on the same visitor.
            if (subtree.folder.depth > 0)
                m_visitor.folder(subtree.folder.path.chopped(1), subtree.info);
            std::vector<FolderWalk::Folder> levels;
            levels.push_back(std::move(subtree.folder));
            if (!reportFiles(levels.back()))
                return;
            while (!levels.empty()) {
                // Refers into `levels`, so it must not be used after the `push_back` below, which
                // may move the elements.
                FolderWalk::Folder &folder = levels.back();
                const dirent64 *entry = FolderWalk::nextEntry(folder);
                if (!entry) {
                    levels.pop_back();
                    continue;
                }
                // Some file systems give no type; `openChild` then finds out from the entry's
                // status.
                if ((entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) || !isShown(entry->d_name))
                    continue;
                if (!keepGoing())
                    return;
                std::optional<Subtree> child = openChild(folder, *entry);
                if (!child)
                    continue;
                // Given away unreported: the worker that takes it makes the `folder` call.
                if (m_queue.wantsWork()) {
                    m_queue.give(std::move(*child));
                    continue;
                }
                m_visitor.folder(child->folder.path.chopped(1), child->info);
                levels.push_back(std::move(child->folder));
                if (!reportFiles(levels.back()))
                    return;
            }
        }

    private:
        bool isShown(const char *name) const { return m_options.includeHidden || name[0] != '.'; }

        // Looks at the shared flag first, then asks the caller's function, whose no is passed to
        // the other workers through `stop`. Several workers may ask at the same time, so the
        // caller's function has to bear concurrent calls.
        bool keepGoing()
        {
            if (m_queue.stopped())
                return false;
            if (m_options.keepGoing && !m_options.keepGoing()) {
                m_queue.stop();
                return false;
            }
            return true;
        }

        QString pathOf(const FolderWalk::Folder &folder, const char *name) const
        {
            return folder.path + NativeNames::decode(QByteArrayView(name));
        }

        // The regular files of `folder`, then its cursor back at the start for its folders.
        bool reportFiles(FolderWalk::Folder &folder)
        {
            while (const dirent64 *entry = FolderWalk::nextEntry(folder)) {
                // An entry of unknown type passes, and its status decides below whether it is
                // reported as a file.
                if (entry->d_type == DT_DIR || entry->d_type == DT_LNK || !isShown(entry->d_name))
                    continue;
                if (!keepGoing())
                    return false;
                struct stat info { };
                if (::fstatat(folder.descriptor.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    // Kept before building the path, which may change errno.
                    const int error = errno;
                    m_visitor.unreadable(pathOf(folder, entry->d_name), error);
                } else if (S_ISREG(info.st_mode)
                    || (m_options.everyKind && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))) {
                    m_visitor.file(folder.path, entry->d_name, info);
                }
            }
            folder.next = 0;
            return true;
        }

        // The folder `entry` names, opened; none when it is no folder, lies on another file system
        // or cannot be read (reported).
        std::optional<Subtree> openChild(const FolderWalk::Folder &folder, const dirent64 &entry)
        {
            struct stat info { };
            const int descriptor = folder.descriptor.get();
            // AT_NO_AUTOMOUNT reads the status of an automount point without mounting what belongs
            // there.
            if (::fstatat(descriptor, entry.d_name, &info, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
                const int error = errno;
                // An entry of unknown type was already reported with the files.
                if (entry.d_type == DT_DIR)
                    m_visitor.unreadable(pathOf(folder, entry.d_name), error);
                return std::nullopt;
            }
            if (!S_ISDIR(info.st_mode))
                return std::nullopt;
            const QString path = pathOf(folder, entry.d_name);
            if (m_options.stayOnDevice && (info.st_dev != m_bounds.rootDevice || m_bounds.mountPoints.contains(path)))
                return std::nullopt;
            // Opened by name through the parent's descriptor. The path gets its final "/" here,
            // which the `folder` reports chop off again.
            auto opened = FolderWalk::open(descriptor, entry.d_name, path + QLatin1Char('/'), folder.depth + 1);
            if (!opened) {
                const int error = errno;
                // A folder that can't be opened is still reported as a folder, so the visitor
                // knows it before its error arrives.
                m_visitor.folder(path, info);
                m_visitor.unreadable(path, error);
                return std::nullopt;
            }
            return Subtree { std::move(*opened), info };
        }

        Visitor &m_visitor;
        WorkQueue &m_queue;
        const Options &m_options;
        const Bounds &m_bounds;
    };

} // namespace

std::vector<std::unique_ptr<Visitor>> walk(
    const QString &root, const Options &options, const std::function<std::unique_ptr<Visitor>()> &newVisitor)
{
    std::vector<std::unique_ptr<Visitor>> visitors;
    const QString rootPath = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    std::optional<FolderWalk::Folder> opened = FolderWalk::open(
        AT_FDCWD, NativeNames::encode(root).constData(), options.relativePaths ? QString() : rootPath, 0);
    struct stat info { };
    if (!opened || ::fstat(opened->descriptor.get(), &info) != 0) {
        const int error = errno;
        visitors.push_back(newVisitor());
        visitors.front()->unreadable(root, error);
        return visitors;
    }
    Bounds bounds { info.st_dev, {} };
    if (options.stayOnDevice)
        bounds.mountPoints = mountPointsBelow(opened->descriptor.get(), options.relativePaths ? QString() : rootPath);
    const int workers = std::max(1, parallelWorkPool().maxThreadCount());
    for (int index = 0; index < workers; ++index)
        visitors.push_back(newVisitor());
    WorkQueue queue(Subtree { std::move(*opened), info });
    std::vector<int> indices(size_t(workers), 0);
    std::iota(indices.begin(), indices.end(), 0);
    // The walk doesn't need all workers to run at once: one that starts late, with nothing waiting
    // and nobody busy, returns straight away and its visitor stays without reports.
    forEachInParallel(indices, [&](int index) {
        Worker worker(*visitors[size_t(index)], queue, options, bounds);
        queue.serve([&](Subtree subtree) { worker.walkSubtree(std::move(subtree)); });
    });
    return visitors;
}

} // namespace ParallelFolderWalk
