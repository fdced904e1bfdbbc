/*
 * Mounts a small tmpfs for one test and runs a caller's check against two kinds of folder that
 * refuse to let items go. Each case gets a disk of its own, because the first one ends up
 * read-only.
 */
#include "support/TmpfsDisk.h"

#include "support/ArchiveFixtures.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

// m_point is declared before m_mount, so the folder exists when the mount is made and is removed
// only after the mount object is gone.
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

void checkEachFolderItemsCannotLeave(const CannotLeaveCheck &check)
{
    {
        SCOPED_TRACE("read-only disk");
        TmpfsDisk disk;
        ASSERT_TRUE(disk.mounted());
        check(
            disk.path(), [&](const QString &) { ASSERT_TRUE(disk.makeReadOnly()); },
            QStringLiteral("Read-only file system"));
    }
    {
        SCOPED_TRACE("a folder the user may not change");
        TmpfsDisk disk;
        ASSERT_TRUE(disk.mounted());
        const QString folder = disk.path() + QStringLiteral("/Films");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(handToUnprivilegedUser(folder));
        runAsUnprivilegedUser([&] {
            QString closed;
            const auto setMode = [](const QString &path, mode_t mode) {
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
            };
            // Taking an entry out of a folder needs write permission on that folder, which 0555
            // withholds; root would pass regardless, hence the other user. The path is remembered
            // so that the mode can be restored below.
            check(
                folder, [&](const QString &items) { setMode(closed = items, 0555); },
                QStringLiteral("Permission denied"));
            if (!closed.isEmpty())
                setMode(closed, 0755);
        });
    }
}
