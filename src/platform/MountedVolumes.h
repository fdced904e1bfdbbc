#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// The volumes a user sees: "/" first, titled "File System", then the mounts GIO's volume monitor
// shows the user, in its order. GIO already leaves out system mounts, mounts inside dot folders
// and mounts shadowed by another; a mount without a local folder (a GVfs mount while gvfs-fuse
// is not running) is left out here, since nothing could open it.
struct MountedVolume {
    QString name;
    // The local folder of the volume's root; for a GVfs mount its gvfs-fuse folder.
    QString path;
    // The root is a file location; false for a GVfs backend (a network share).
    bool rootIsFile = true;
};

// What statvfs and GIO tell of a volume's file system.
struct VolumeDetails {
    qint64 total = 0; // f_blocks × f_frsize
    qint64 free = 0; // f_bavail × f_frsize: what the user may still write
    bool remote = false; // GIO's file-system "remote" attribute
};

namespace MountedVolumes {

// The capacity of a hung network mount is never waited for longer than this.
inline constexpr std::chrono::milliseconds detailsLimit { 2000 };

// Reads GIO's monitor, which keeps the mounts in memory: no file-system call. Before
// startMonitor(), "/" alone. GUI thread only, where GIO's monitor lives.
QList<MountedVolume> list();

// Makes GIO's volume monitor, which starts GVfs's helper processes (one per kind of device) and
// waits on each: a window calls this once its first rows are shown, so that they never wait for
// the helpers, and a view that shows the volumes themselves calls it before it reads them. Each
// VolumeMonitor made before reports a change then. Later calls do nothing. GUI thread only.
void startMonitor();
// As startMonitor(), from the event loop once the current event is handled: a paint that calls it
// reaches the screen first.
void startMonitorLater();

// The details of each path, read at once on a thread per path, in the order given: none for a
// path whose file system has not answered within `limit` (a hung mount). A path whose earlier read
// still hangs is not read a second time; the callers share that read. Blocks up to `limit`: call
// it off the GUI thread.
QList<std::optional<VolumeDetails>> readDetails(const QList<QString> &paths, std::chrono::milliseconds limit);

} // namespace MountedVolumes

// Reports GIO's mount-added, mount-removed and mount-changed signals, which stand for the mounts
// and unmounts of the system, and the start of GIO's monitor (see MountedVolumes::startMonitor).
// GUI thread only.
class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    explicit VolumeMonitor(QObject *parent = nullptr);
    ~VolumeMonitor() override;

Q_SIGNALS:
    void mountsChanged();

private:
    friend void MountedVolumes::startMonitor();
    void watch();

    void *m_monitor = nullptr; // GVolumeMonitor, kept out of this header with GIO's names
    QList<unsigned long> m_handlers;
};
