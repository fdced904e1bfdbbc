#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class VolumeMonitor;

// The GVfs mounts (network shares, phones, ...) by the gvfs-fuse folder of their root, with the
// name GIO gives each ("alice on example.org"), so that a folder on one is shown under that name
// and not under the folder GVfs generates ("sftp:host=example.org,user=alice"). Kept from GIO's
// volume monitor, read again at each of its mount events: a look-up reads memory only and never
// waits on a mount. GUI thread only, where GIO's monitor lives.
class GVfsMountNames : public QObject {
    Q_OBJECT
public:
    // Where a location lies on a GVfs mount.
    struct Place {
        QUrl root; // the mount's gvfs-fuse folder
        QString name; // GIO's name of the mount
        QString innerPath; // below the root: "" at the root, else "a/b"
    };

    static GVfsMountNames &shared();

    // The GVfs mount that holds the local location, if any.
    std::optional<Place> placeOf(const QUrl &location) const;

Q_SIGNALS:
    // A mount came, went or was renamed: names shown before may be out of date.
    void changed();

private:
    struct Mount {
        QString root;
        QString name;
        bool operator==(const Mount &) const = default;
    };

    GVfsMountNames();
    void reload();

    VolumeMonitor *m_monitor;
    QList<Mount> m_mounts;
};
