#include "support/TestSupport.h"

#include "KillPointRun.h"

#include <QDir>
#include <gtest/gtest.h>

// A save killed after any of its writes, syncs and renames leaves the file whole: all old bytes
// or all new ones, with the mode it had.
TEST(HexSaveCrash, AKilledSaveLeavesTheOldOrTheNewBytesNeverAMix)
{
    TempTree tree;
    const QByteArray old(3 * 1024 * 1024, 'O');
    const QByteArray saved(old.size(), 'N');
    const QString file = tree.writeFile(QStringLiteral("data.bin"), old);
    const KillPointRun whole
        = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, 0);
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(tree.read(QStringLiteral("data.bin")), saved);
    ASSERT_GE(whole.killPoints, 3); // the sidecar's write and sync, the rename, the folder's sync

    bool sawOld = false;
    bool sawNew = false;
    for (int point = 1; point <= whole.killPoints; ++point) {
        tree.writeFile(QStringLiteral("data.bin"), old);
        const KillPointRun run
            = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, point);
        EXPECT_TRUE(run.killed) << "kill point " << point;
        const QByteArray after = tree.read(QStringLiteral("data.bin"));
        EXPECT_TRUE(after == old || after == saved) << "kill point " << point;
        sawOld = sawOld || after == old;
        sawNew = sawNew || after == saved;
        // A killed save may leave its hidden sidecar; the next one starts clean.
        for (const QString &name : QDir(tree.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name != QLatin1String("data.bin"))
                QFile::remove(tree.path(name));
        }
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
