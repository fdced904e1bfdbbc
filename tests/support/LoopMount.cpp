#include "support/LoopMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// Runs a tool of the loop mounts; a failure is added to the test with what the tool said.
bool runLoopTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    if (output)
        *output = process.readAllStandardOutput();
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    const QByteArray reason = ended ? process.readAllStandardError().trimmed() : process.errorString().toUtf8();
    ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString()
                  << " failed: " << reason.constData();
    return false;
}

QByteArray firstLineOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

std::optional<std::pair<dev_t, ino_t>> deviceAndInode(const QByteArray &path)
{
    struct stat info { };
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return std::pair { info.st_dev, info.st_ino };
}

// The loop devices ("loop3") attached to `image`, known by its device and inode: a name in sysfs is
// only the path the file had.
QStringList loopDevicesHolding(const QString &image)
{
    const auto wanted = deviceAndInode(QFile::encodeName(image));
    QStringList holders;
    for (const QString &name : QDir(QStringLiteral("/sys/block")).entryList({ QStringLiteral("loop*") })) {
        QFile backing(QStringLiteral("/sys/block/%1/loop/backing_file").arg(name));
        if (!backing.open(QIODevice::ReadOnly))
            continue; // not attached
        QByteArray path = backing.readAll();
        if (path.endsWith('\n'))
            path.chop(1);
        if (wanted && deviceAndInode(path) == wanted)
            holders.append(name);
    }
    return holders;
}

// A mount point as the mount table writes it: a space, tab, line break or backslash as three octal
// digits after a backslash.
QByteArray tableUnescaped(const QByteArray &field)
{
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            path += char(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// "major:minor" of the file system the mount table has on top at `mountPoint`.
std::optional<QByteArray> deviceMountedAt(const QString &mountPoint)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray wanted = QFile::encodeName(QFileInfo(mountPoint).canonicalFilePath());
    std::optional<QByteArray> device;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && tableUnescaped(fields[4]) == wanted)
            device = fields[2]; // a later mount there lies on top
    }
    return device;
}

} // namespace

LoopMount::LoopMount(const QString &name, int fillPercent)
    : m_image(m_images.filePath(name + QStringLiteral(".img")))
    , m_path(QDir::homePath() + QLatin1Char('/') + name)
{
    QDir().mkpath(m_path);
    if (!runLoopTool(QStringLiteral("/usr/bin/truncate"), { QStringLiteral("-s"), QStringLiteral("16M"), m_image })
        || !runLoopTool(QStringLiteral("/sbin/mkfs.ext4"), { QStringLiteral("-q"), QStringLiteral("-F"), m_image })
        || !mount())
        return;
    struct statvfs info { };
    statvfs(QFile::encodeName(m_path).constData(), &info);
    const qint64 fill = qint64(info.f_bavail) * qint64(info.f_frsize) * fillPercent / 100;
    QFile filler(m_path + QStringLiteral("/filler"));
    if (fill > 0 && filler.open(QIODevice::WriteOnly)) {
        filler.write(QByteArray(fill, 'x'));
        filler.close();
    }
    m_ready = unmount();
}

LoopMount::~LoopMount()
{
    // Should the volume stay busy (a listing still running in the pool), it is detached lazily, so
    // that no mount outlives the test; the device goes with its last user.
    if (m_mounted && !unmount()) {
        detachMount(m_path);
        m_mounted = false;
    }
    detach(false);
}

bool LoopMount::mount(const QString &options)
{
    if (m_mounted) {
        ADD_FAILURE() << m_path.toStdString() << " is mounted already";
        return false;
    }
    if (m_device.isEmpty()) {
        QByteArray attached;
        if (!runLoopTool(QStringLiteral("/sbin/losetup"),
                { QStringLiteral("--find"), QStringLiteral("--show"), m_image }, &attached))
            return false;
        m_device = QString::fromLocal8Bit(attached.trimmed());
    }
    QStringList arguments { QStringLiteral("-t"), QStringLiteral("ext4") };
    if (!options.isEmpty())
        arguments << QStringLiteral("-o") << options;
    if (!runLoopTool(QStringLiteral("/bin/mount"), arguments << m_device << m_path)) {
        detach(true);
        return false;
    }
    m_mounted = true;
    if (const QString reason = foreignMountReason(); !reason.isEmpty()) {
        ADD_FAILURE() << reason.toStdString();
        (void)unmount();
        return false;
    }
    return true;
}

bool LoopMount::unmount()
{
    if (m_mounted && !unmountWhenFree(m_path))
        return false;
    m_mounted = false;
    return detach(true);
}

bool LoopMount::unmountKeepingDevice()
{
    if (!m_mounted || !unmountWhenFree(m_path))
        return false;
    m_mounted = false;
    return true;
}

QString LoopMount::foreignMountReason() const
{
    const QString device = QFileInfo(m_device).fileName();
    const QStringList holders = loopDevicesHolding(m_image);
    if (holders != QStringList { device })
        return QStringLiteral("%1 is attached to [%2], not to %3 alone")
            .arg(m_image, holders.join(QLatin1Char(' ')), device);
    const QByteArray numbers = firstLineOf(QStringLiteral("/sys/block/%1/dev").arg(device));
    const std::optional<QByteArray> mounted = deviceMountedAt(m_path);
    if (!mounted || numbers.isEmpty() || *mounted != numbers)
        return QStringLiteral("the file system at %1 is on device %2, not on %3 (%4)")
            .arg(m_path, QString::fromLatin1(mounted.value_or("<none>")), device, QString::fromLatin1(numbers));
    return {};
}

bool LoopMount::detach(bool untilReleased)
{
    if (m_device.isEmpty())
        return true;
    const QString device = std::exchange(m_device, QString());
    if (!runLoopTool(QStringLiteral("/sbin/losetup"), { QStringLiteral("-d"), device }))
        return false;
    // A copy of this mount namespace (a parallel test's `ip netns exec`) keeps the file system, and
    // so the device, until it ends: until then the image is not free to change, and mounted again
    // it would hold two file systems, the stale one's last writes landing on the new one's.
    if (!untilReleased || waitUntil([&] { return loopDevicesHolding(m_image).isEmpty(); }, 60000))
        return true;
    ADD_FAILURE() << device.toStdString() << " still holds " << m_image.toStdString()
                  << " a minute after it was detached: something else keeps its file system mounted";
    return false;
}

bool LoopMount::makeRotational()
{
    QFile rotational(QStringLiteral("/sys/block/%1/queue/rotational").arg(QFileInfo(m_device).fileName()));
    return !m_device.isEmpty() && rotational.open(QIODevice::WriteOnly) && rotational.write("1\n") == 2
        && rotational.flush();
}
