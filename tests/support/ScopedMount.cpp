#include "support/ScopedMount.h"

#include "support/ArchiveFixtures.h"

ScopedMount::ScopedMount(const QStringList &arguments, const QString &mountPoint)
    : m_mountPoint(mountPoint)
    , m_mounted(runTool(QStringLiteral("/bin/mount"), arguments + QStringList { mountPoint }) == 0)
{
}

ScopedMount ScopedMount::bind(const QString &source, const QString &mountPoint)
{
    return ScopedMount({ QStringLiteral("--bind"), source }, mountPoint);
}

ScopedMount::~ScopedMount()
{
    // A listing still running in the pool may hold the mount for a moment.
    if (m_mounted && !unmount())
        runTool(QStringLiteral("/bin/umount"), { QStringLiteral("-l"), m_mountPoint });
}

bool ScopedMount::unmount()
{
    if (m_mounted)
        m_mounted = runTool(QStringLiteral("/bin/umount"), { m_mountPoint }) != 0;
    return !m_mounted;
}
