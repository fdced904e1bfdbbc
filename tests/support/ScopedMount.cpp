#include "support/ScopedMount.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Held while a loop device is attached (mount finds a free one, then takes it) or let go (umount
// detaches it): machine-wide, since loop devices are.
class LoopDeviceTurn {
public:
    LoopDeviceTurn()
        : m_fd(::open("/run/lock/corvalent-loop-devices.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~LoopDeviceTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LoopDeviceTurn(const LoopDeviceTurn &) = delete;
    LoopDeviceTurn &operator=(const LoopDeviceTurn &) = delete;

private:
    int m_fd;
};

} // namespace

bool mountTakingTurns(const QStringList &arguments)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const LoopDeviceTurn turn;
        if (runTool(QStringLiteral("/bin/mount"), arguments) == 0)
            return true;
    }
    return false;
}

bool unmountWhenFree(const QString &mountPoint)
{
    bool unmounted = false;
    waitUntil(
        [&] {
            const LoopDeviceTurn turn;
            QProcess umount;
            umount.start(QStringLiteral("/bin/umount"), { mountPoint });
            if (!umount.waitForFinished(30000))
                return true;
            unmounted = umount.exitStatus() == QProcess::NormalExit && umount.exitCode() == 0;
            return unmounted || !umount.readAllStandardError().contains("busy");
        },
        30000);
    return unmounted;
}

ScopedMount::ScopedMount(const QStringList &arguments, const QString &mountPoint)
    : m_mountPoint(mountPoint)
    , m_mounted(mountTakingTurns(arguments + QStringList { mountPoint }))
{
}

ScopedMount ScopedMount::bind(const QString &source, const QString &mountPoint)
{
    return ScopedMount({ QStringLiteral("--bind"), source }, mountPoint);
}

ScopedMount::~ScopedMount()
{
    // A listing still running in the pool may hold the mount longer.
    if (m_mounted && !unmount())
        runTool(QStringLiteral("/bin/umount"), { QStringLiteral("-l"), m_mountPoint });
}

bool ScopedMount::unmount()
{
    if (m_mounted)
        m_mounted = !unmountWhenFree(m_mountPoint);
    return !m_mounted;
}
