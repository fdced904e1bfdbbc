#include "support/TmpfsDisk.h"

#include "support/ArchiveFixtures.h"

TmpfsDisk::TmpfsDisk()
    : m_mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=64m,mode=0755"), QStringLiteral("tmpfs") },
        m_point.path())
{
}

bool TmpfsDisk::makeReadOnly()
{
    return runTool(QStringLiteral("/bin/mount"), { QStringLiteral("-o"), QStringLiteral("remount,ro"), path() }) == 0;
}
