#include "support/TestSupport.h"

#include "KillPointRun.h"

#include <QDir>
#include <gtest/gtest.h>

// An apply killed after any of its writes, syncs and renames leaves the target whole: all old
// bytes or all new ones; once the target holds the new bytes, a complete backup holds the old.
TEST(CompareApplyCrash, AKilledApplyLeavesTheOldOrTheNewBytesNeverAMix)
{
    TempTree tree;
    const QByteArray old(3 * 1024 * 1024, 'O');
    const QByteArray applied(2 * 1024 * 1024 + 5, 'N');
    const QString source = tree.writeFile(QStringLiteral("source.bin"), applied);
    const QString target = tree.writeFile(QStringLiteral("target.bin"), old);
    const KillPointRun whole = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, 0);
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(tree.read(QStringLiteral("target.bin")), applied);
    ASSERT_GE(whole.killPoints, 6); // both copies and syncs, the folder's syncs, the rename

    const auto backups = [&] {
        return QDir(tree.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("compare-backup"));
    };
    bool sawOld = false;
    bool sawNew = false;
    for (int point = 1; point <= whole.killPoints; ++point) {
        SCOPED_TRACE(point);
        for (const QString &name : QDir(tree.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name != QLatin1String("source.bin"))
                QFile::remove(tree.path(name));
        }
        tree.writeFile(QStringLiteral("target.bin"), old);
        const KillPointRun run
            = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, point);
        EXPECT_TRUE(run.killed);
        const QByteArray after = tree.read(QStringLiteral("target.bin"));
        EXPECT_TRUE(after == old || after == applied);
        sawOld = sawOld || after == old;
        if (after == applied) {
            sawNew = true;
            ASSERT_EQ(backups().size(), 1);
            EXPECT_EQ(tree.read(backups().first()), old);
        }
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
