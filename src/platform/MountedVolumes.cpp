// GLib names a struct member "signals", which Qt defines as a keyword: include GIO first, without it.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/MountedVolumes.h"

#include "platform/GLibPointers.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>
#include <utility>

namespace {

// One read, shared by its thread and every caller waiting for the same path. `mutex` guards
// `details`, which stays empty until the read ends and is set once. A caller may give up first:
// the shared pointers keep the object alive for whoever is left.
struct DetailsRead {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<VolumeDetails> details;
};

// Reads that have not returned yet, by path. Never destroyed: a thread stuck on a hung mount may
// still reach it while the process exits.
struct PendingReads {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<DetailsRead>> byPath;
};

PendingReads &pendingReads()
{
    static auto *reads = new PendingReads;
    return *reads;
}

// Either query may block on a hung mount, so this runs on the read's own thread. What fails keeps
// its default: a failed statvfs still yields details, with both sizes 0.
VolumeDetails readNow(const QString &path)
{
    VolumeDetails details;
    const QByteArray native = QFile::encodeName(path);
    struct statvfs info { };
    if (statvfs(native.constData(), &info) == 0) {
        // Widened before the multiplication: 262144 blocks of 4096 bytes give 1073741824.
        details.total = qint64(info.f_blocks) * qint64(info.f_frsize);
        details.free = qint64(info.f_bavail) * qint64(info.f_frsize);
    }
    const GObjectPtr<GFile> file(g_file_new_for_path(native.constData()));
    const GObjectPtr<GFileInfo> fileSystem(
        g_file_query_filesystem_info(file.get(), G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE, nullptr, nullptr));
    if (fileSystem)
        details.remote = g_file_info_get_attribute_boolean(fileSystem.get(), G_FILE_ATTRIBUTE_FILESYSTEM_REMOTE);
    return details;
}

std::shared_ptr<DetailsRead> startRead(const QString &path)
{
    PendingReads &reads = pendingReads();
    // Held from the lookup to the insertion, so two callers asking for one path at once share one
    // thread.
    const std::lock_guard lock(reads.mutex);
    if (const auto found = reads.byPath.constFind(path); found != reads.byPath.constEnd())
        return *found;
    auto read = std::make_shared<DetailsRead>();
    reads.byPath.insert(path, read);
    // A thread of its own: a read stuck in the kernel must not hold a worker of a shared pool.
    std::thread([read, path] {
        const VolumeDetails details = readNow(path);
        {
            const std::lock_guard readLock(read->mutex);
            read->details = details;
        }
        read->finished.notify_all();
        // Removed only after the result is stored: a caller who still finds the entry gets
        // finished details, a later one starts a fresh read.
        PendingReads &all = pendingReads();
        const std::lock_guard allLock(all.mutex);
        all.byPath.remove(path);
    }).detach();
    return read;
}

// Used on the GUI thread only, hence no lock. `waiting` holds plain pointers to the monitors made
// before the start; each takes itself out when destroyed.
struct MonitorStart {
    bool started = false;
    bool scheduled = false;
    QList<VolumeMonitor *> waiting;
};

MonitorStart &monitorStart()
{
    static MonitorStart start;
    return start;
}

QString utf8(char *text)
{
    const GCharPtr owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

} // namespace

namespace MountedVolumes {

QList<MountedVolume> list()
{
    QList<MountedVolume> volumes { { QCoreApplication::translate("MountedVolumes", "File System"), QStringLiteral("/"),
        true } };
    // Going on would make GIO's monitor here and wait for its helpers.
    if (!monitorStart().started)
        return volumes;
    const GObjectPtr<GVolumeMonitor> monitor(g_volume_monitor_get());
    GList *mounts = g_volume_monitor_get_mounts(monitor.get());
    for (GList *entry = mounts; entry; entry = entry->next) {
        auto *mount = static_cast<GMount *>(entry->data);
        if (g_mount_is_shadowed(mount))
            continue;
        const GObjectPtr<GFile> root(g_mount_get_root(mount));
        char *localPath = g_file_get_path(root.get());
        if (!localPath)
            continue;
        const QString path = QFile::decodeName(GCharPtr(localPath).get());
        if (path == QLatin1String("/"))
            continue;
        volumes.append({ utf8(g_mount_get_name(mount)), path, bool(g_file_has_uri_scheme(root.get(), "file")) });
    }
    // The list and a reference to each mount belong to this function, the skipped mounts included.
    g_list_free_full(mounts, g_object_unref);
    return volumes;
}

QList<std::optional<VolumeDetails>> readDetails(const QList<QString> &paths, std::chrono::milliseconds limit)
{
    std::vector<std::shared_ptr<DetailsRead>> reads;
    reads.reserve(size_t(paths.size()));
    for (const QString &path : paths)
        reads.push_back(startRead(path));
    // One deadline for all: the reads run side by side.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QList<std::optional<VolumeDetails>> results;
    for (const std::shared_ptr<DetailsRead> &read : reads) {
        std::unique_lock lock(read->mutex);
        // Returns at once when the details are there, even past the deadline. With a limit of 2000
        // ms and two hung mounts, the first wait takes the 2000 ms and the second adds nothing.
        read->finished.wait_until(lock, deadline, [&read] { return read->details.has_value(); });
        results.append(read->details);
    }
    return results;
}

void startMonitor()
{
    MonitorStart &start = monitorStart();
    if (start.started)
        return;
    // Set before any report: a VolumeMonitor created by one then watches by itself instead of
    // joining the list emptied below.
    start.started = true;
    // What a report starts may delete a monitor not yet told.
    QList<QPointer<VolumeMonitor>> told;
    // All of them watch before the first report, so one deleted during the reports takes the
    // disconnecting path of its destructor.
    for (VolumeMonitor *monitor : std::exchange(start.waiting, {})) {
        monitor->watch();
        told.append(monitor);
    }
    for (const QPointer<VolumeMonitor> &monitor : std::as_const(told)) {
        if (monitor)
            Q_EMIT monitor->mountsChanged();
    }
}

void startMonitorLater()
{
    MonitorStart &start = monitorStart();
    if (start.started || start.scheduled)
        return;
    start.scheduled = true;
    // If startMonitor() is called directly before this fires, the timer's call finds it started
    // and returns.
    QTimer::singleShot(0, qApp, &startMonitor);
}

} // namespace MountedVolumes

namespace {

void reportChange(GVolumeMonitor *, GMount *, gpointer monitor)
{
    Q_EMIT static_cast<VolumeMonitor *>(monitor)->mountsChanged();
}

} // namespace

VolumeMonitor::VolumeMonitor(QObject *parent)
    : QObject(parent)
{
    if (monitorStart().started)
        watch();
    else
        monitorStart().waiting.append(this);
}

VolumeMonitor::~VolumeMonitor()
{
    // watch() never ran, so this object is still in `waiting`; left there, startMonitor() would
    // call a deleted object.
    if (!m_monitor) {
        monitorStart().waiting.removeOne(this);
        return;
    }
    // GIO's monitor is shared and may outlive this object, while each handler carries `this`.
    for (const unsigned long handler : std::as_const(m_handlers))
        g_signal_handler_disconnect(m_monitor, handler);
    g_object_unref(m_monitor);
}

void VolumeMonitor::watch()
{
    m_monitor = g_volume_monitor_get();
    for (const char *signal : { "mount-added", "mount-removed", "mount-changed" })
        m_handlers.append(g_signal_connect(m_monitor, signal, G_CALLBACK(reportChange), this));
}

#include "moc_MountedVolumes.cpp"
