#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "support/TestSupport.h"

#include "KillPointRun.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// An apply killed after any of its writes, syncs and renames leaves the target whole once the
// next start has cleared what the apply left: all old bytes or all new ones, and a target with a
// second name (written in place) keeps it. No staging copy, no record and no partial backup stay;
// once the target holds the new bytes, a complete backup holds the old.
TEST(CompareApplyCrash, AKilledApplyLeavesTheOldOrTheNewBytesNeverAMix)
{
    for (const bool secondName : { false, true }) {
        SCOPED_TRACE(secondName ? "written in place" : "through a staging copy");
        TempTree tree;
        const QByteArray old(3 * 1024 * 1024, 'O');
        const QByteArray applied(2 * 1024 * 1024 + 5, 'N');
        const QString source = tree.writeFile(QStringLiteral("source.bin"), applied);
        const QString target = tree.writeFile(QStringLiteral("target.bin"), old);
        const QString other = tree.path(QStringLiteral("other.bin"));
        const auto layOut = [&] {
            for (const QString &name : QDir(tree.path()).entryList(QDir::Files | QDir::Hidden)) {
                if (name != QLatin1String("source.bin"))
                    QFile::remove(tree.path(name));
            }
            tree.writeFile(QStringLiteral("target.bin"), old);
            if (secondName)
                ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData());
        };
        const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
        // Made by the first save; made beforehand, every run passes the same kill points.
        ASSERT_TRUE(QDir().mkpath(records));
        layOut();
        const KillPointRun whole
            = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, 0);
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(tree.read(QStringLiteral("target.bin")), applied);
        // The records and their folder's syncs, the copies and their syncs, the folder's syncs, the
        // rename or the write in place.
        ASSERT_GE(whole.killPoints, 8);

        const auto backups = [&] {
            return QDir(tree.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("compare-backup"));
        };
        bool sawOld = false;
        bool sawNew = false;
        for (int point = 1; point <= whole.killPoints; ++point) {
            SCOPED_TRACE(point);
            layOut();
            const KillPointRun run
                = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, point);
            EXPECT_TRUE(run.killed);
            HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            EXPECT_EQ(entryNames(tree.path()).filter(QStringLiteral("staging")), QStringList());
            EXPECT_EQ(entryNames(records), QStringList());
            const QByteArray after = tree.read(QStringLiteral("target.bin"));
            EXPECT_TRUE(after == old || after == applied);
            if (secondName) {
                EXPECT_EQ(tree.read(QStringLiteral("other.bin")), after);
            }
            sawOld = sawOld || after == old;
            sawNew = sawNew || after == applied;
            // A backup is whole or gone, and there is one whenever the new bytes are in place.
            ASSERT_LE(backups().size(), 1);
            EXPECT_TRUE(after == old || backups().size() == 1);
            if (!backups().isEmpty()) {
                EXPECT_EQ(tree.read(backups().first()), old);
            }
        }
        EXPECT_TRUE(sawOld);
        EXPECT_TRUE(sawNew);
    }
}
