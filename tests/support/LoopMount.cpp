#include "support/LoopMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/statvfs.h>

namespace {

bool runMountTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

LoopMount::LoopMount(const QString &name, int fillPercent)
    : m_image(m_images.filePath(name + QStringLiteral(".img")))
    , m_path(QDir::homePath() + QLatin1Char('/') + name)
{
    QDir().mkpath(m_path);
    if (!runMountTool(QStringLiteral("/usr/bin/truncate"), { QStringLiteral("-s"), QStringLiteral("16M"), m_image })
        || !runMountTool(QStringLiteral("/sbin/mkfs.ext4"), { QStringLiteral("-q"), QStringLiteral("-F"), m_image })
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
    // Should the volume stay busy (a listing still running in the pool), it is detached, so that
    // no mount outlives the test.
    if (m_mounted && !unmount())
        runMountTool(QStringLiteral("/bin/umount"), { QStringLiteral("-l"), m_path });
}

bool LoopMount::mount()
{
    m_mounted = mountTakingTurns({ QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_path });
    return m_mounted;
}

bool LoopMount::unmount()
{
    m_mounted = !unmountWhenFree(m_path);
    return !m_mounted;
}

bool LoopMount::makeRotational()
{
    QProcess findDevice;
    findDevice.start(QStringLiteral("/bin/findmnt"),
        { QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("SOURCE"), QStringLiteral("--mountpoint"),
            m_path });
    if (!findDevice.waitForFinished(30000) || findDevice.exitCode() != 0)
        return false;
    const QString device = QFileInfo(QString::fromLocal8Bit(findDevice.readAllStandardOutput().trimmed())).fileName();
    QFile rotational(QStringLiteral("/sys/block/%1/queue/rotational").arg(device));
    return !device.isEmpty() && rotational.open(QIODevice::WriteOnly) && rotational.write("1\n") == 2
        && rotational.flush();
}
