#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

// The mounts of this process as the kernel lists them in /proc/self/mountinfo: what the file
// system type, its source and its options are for a given path. Reading it costs one read of a
// memory-backed file.
struct MountEntry {
    unsigned int major = 0;
    unsigned int minor = 0;
    QByteArray mountPoint; // as the file system names it (the table's octal escapes decoded)
    QString fileSystemType;
    QString source;
    QList<QString> mountOptions; // of this mount point ("ro", "nosuid", ...)
    QList<QString> superOptions; // of the file system ("data=journal", ...)

    bool isReadOnly() const;
    // NFS, SMB, SSHFS and every FUSE file system: their data lives elsewhere.
    bool isNetworkOrFuse() const;
};

class MountTable {
public:
    // Reads the table at `path` (tests pass their own); an unreadable table has no entries.
    static MountTable read(const QString &path = QStringLiteral("/proc/self/mountinfo"));
    static MountTable parse(const QByteArray &text);

    const QList<MountEntry> &entries() const { return m_entries; }
    // The mount that holds `path` on the device `device` (st_dev of an lstat of it): of the
    // entries on that device, the one with the longest mount point that contains the path.
    std::optional<MountEntry> mountHolding(const QByteArray &path, dev_t device) const;
    // The mount points strictly inside the folder `path` (as the table names it: no link in it),
    // whatever their device: a bind mount of the folder's own file system too.
    QList<QByteArray> mountPointsInside(const QByteArray &path) const;

    // The path of the open folder `descriptor` as the table names it (no link in it), from
    // /proc/self/fd; empty when it cannot be read.
    static QByteArray pathOfOpenFolder(int descriptor);

private:
    QList<MountEntry> m_entries;
};
