#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "support/TestSupport.h"

#include "KillPointRun.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// A save killed after any of its writes, syncs and renames leaves the file whole: all old bytes
// or all new ones, with the mode it had; a file with a second name is written in place and keeps
// it. What the save left hidden (a sidecar, a private copy of the old bytes, their records) is
// gone after the next start's clearing, which puts the old bytes back where a write in place
// did not finish.
TEST(HexSaveCrash, AKilledSaveLeavesTheOldOrTheNewBytesAndTheNextStartClearsTheRest)
{
    for (const bool secondName : { false, true }) {
        SCOPED_TRACE(secondName ? "written in place" : "through a sidecar");
        TempTree tree;
        const QByteArray old(3 * 1024 * 1024, 'O');
        const QByteArray saved(old.size(), 'N');
        const QString file = tree.writeFile(QStringLiteral("data.bin"), old);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        const QString other = tree.path(QStringLiteral("other.bin"));
        if (secondName) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        }
        const QStringList names = secondName ? QStringList { QStringLiteral("data.bin"), QStringLiteral("other.bin") }
                                             : QStringList { QStringLiteral("data.bin") };
        const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
        // Made by the first save; made beforehand, every run passes the same kill points.
        ASSERT_TRUE(QDir().mkpath(records));

        const KillPointRun whole
            = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, 0);
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(tree.read(QStringLiteral("data.bin")), saved);
        // The record and its folder's sync, then the sidecar's write and sync, the rename, the folder's sync.
        ASSERT_GE(whole.killPoints, 5);

        bool sawOld = false;
        bool sawNew = false;
        for (int point = 1; point <= whole.killPoints; ++point) {
            SCOPED_TRACE(point);
            tree.writeFile(QStringLiteral("data.bin"), old);
            const ino_t inode = inodeOf(file);
            const KillPointRun run
                = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, point);
            EXPECT_TRUE(run.killed);
            HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            const QByteArray after = tree.read(QStringLiteral("data.bin"));
            EXPECT_TRUE(after == old || after == saved);
            sawOld = sawOld || after == old;
            sawNew = sawNew || after == saved;
            EXPECT_EQ(permissionBits(file), 0640u);
            if (secondName) {
                EXPECT_EQ(inodeOf(file), inode);
                EXPECT_EQ(inodeOf(other), inode);
            }
            EXPECT_EQ(entryNames(tree.path()), names);
            EXPECT_EQ(entryNames(records), QStringList());
        }
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
    }
}
