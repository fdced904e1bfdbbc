/*
 * Parses mount table text in the format of Linux's mountinfo and answers questions about it from
 * memory. Each line becomes one entry, and lines that do not fit the format are dropped. Lookups
 * compare paths as raw bytes by whole components, so they see the mounts as they were when the
 * text was read.
 */
#include "platform/MountTable.h"

#include <QFile>

#include <climits>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The table writes space, tab, newline and backslash in names as \ooo.
QByteArray decodeOctalEscapes(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // "\040" gives 32, a space. A value above one byte, such as "\777" (511), is left as
            // it stands.
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                decoded.append(char(value));
                // Together with the loop's own step this passes the backslash and its three
                // digits.
                i += 3;
                continue;
            }
        }
        decoded.append(field[i]);
    }
    return decoded;
}

QList<QString> splitOptions(const QByteArray &field)
{
    QList<QString> options;
    for (const QByteArray &option : field.split(','))
        if (!option.isEmpty())
            options.append(QString::fromUtf8(option));
    return options;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
std::optional<MountEntry> parseLine(const QByteArray &line)
{
    // Splitting on spaces is sound because spaces inside names are escaped. In the sample the
    // separator is field 7, after one optional field; their number varies, so it has to be
    // searched for.
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
    // A separator that is not found gives -1 and is refused by the same test. Type and source must
    // follow it; the last options may be absent.
    if (fields.size() < 6 || separator < 6 || separator + 3 > fields.size())
        return std::nullopt;
    const QList<QByteArray> device = fields[2].split(':');
    if (device.size() != 2)
        return std::nullopt;
    bool majorOK = false;
    bool minorOK = false;
    MountEntry entry;
    entry.major = device[0].toUInt(&majorOK);
    entry.minor = device[1].toUInt(&minorOK);
    if (!majorOK || !minorOK)
        return std::nullopt;
    entry.mountPoint = decodeOctalEscapes(fields[4]);
    entry.mountOptions = splitOptions(fields[5]);
    entry.fileSystemType = QString::fromUtf8(fields[separator + 1]);
    entry.source = QString::fromUtf8(decodeOctalEscapes(fields[separator + 2]));
    if (separator + 3 < fields.size())
        entry.superOptions = splitOptions(fields[separator + 3]);
    return entry;
}

bool contains(const QByteArray &mountPoint, const QByteArray &path)
{
    // "/" already ends in the slash that the general test looks for after the mount point.
    if (mountPoint == "/")
        return path.startsWith('/');
    // "/mnt" contains "/mnt" and "/mnt/a" but not "/mnt2". Equality is tested first, so a path
    // that merely starts with the mount point has a further byte to look at.
    return path == mountPoint || (path.startsWith(mountPoint) && path[mountPoint.size()] == '/');
}

} // namespace

bool MountEntry::isReadOnly() const
{
    // Either the single mount or the whole file system can be read-only. Options are matched
    // whole, so "errors=remount-ro" does not count.
    return mountOptions.contains(QStringLiteral("ro")) || superOptions.contains(QStringLiteral("ro"));
}

bool MountEntry::isNetworkOrFuse() const
{
    static const QList<QString> remoteTypes { QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("ncpfs"), QStringLiteral("9p"),
        QStringLiteral("afs"), QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("fuse"),
        QStringLiteral("fuseblk"), QStringLiteral("sshfs") };
    // The prefix takes in FUSE subtypes, such as "fuse.sshfs".
    return remoteTypes.contains(fileSystemType) || fileSystemType.startsWith(QStringLiteral("fuse."));
}

MountTable MountTable::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

MountTable MountTable::parse(const QByteArray &text)
{
    MountTable table;
    for (const QByteArray &line : text.split('\n'))
        if (std::optional<MountEntry> entry = parseLine(line))
            table.m_entries.append(std::move(*entry));
    return table;
}

// Of the mounts on this device that contain the path, picks the one with the longest mount point:
// for "/home/u", "/home" wins over "/" if both match the device. Returns a copy, which does not
// depend on the table's lifetime.
std::optional<MountEntry> MountTable::mountHolding(const QByteArray &path, dev_t device) const
{
    const MountEntry *best = nullptr;
    for (const MountEntry &entry : m_entries) {
        if (entry.major != ::major(device) || entry.minor != ::minor(device) || !contains(entry.mountPoint, path))
            continue;
        if (!best || entry.mountPoint.size() > best->mountPoint.size())
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

QList<QByteArray> MountTable::mountPointsInside(const QByteArray &path) const
{
    QList<QByteArray> inside;
    for (const MountEntry &entry : m_entries) {
        // The roles in contains() are swapped here: the given path is the outer one. The path
        // itself is left out, and a point mounted several times is listed once.
        if (entry.mountPoint != path && contains(path, entry.mountPoint) && !inside.contains(entry.mountPoint))
            inside.append(entry.mountPoint);
    }
    return inside;
}

QByteArray MountTable::pathOfOpenFolder(int descriptor)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink() adds no terminating zero, so the length sets the end. A result that fills the
    // buffer may be cut short and is treated as a failure, which gives an empty path.
    return length > 0 && size_t(length) < sizeof buffer ? QByteArray(buffer, length) : QByteArray();
}
