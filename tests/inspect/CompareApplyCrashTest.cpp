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
        // Made (private) by the first save; made beforehand, every run passes the same kill points.
        ASSERT_TRUE(QDir().mkpath(records));
        ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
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
            EXPECT_EQ(entryNames(tree.path()).filter(QStringLiteral("compare-partial")), QStringList());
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

namespace {

// Old bytes unlike each other from block to block, so that a block in the wrong place shows.
QByteArray variedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i / 4096 + i) % 26);
    return bytes;
}

QString notice(const char *text, const QString &file, const QString &beside = {})
{
    const QString told = QString::fromUtf8(text).arg(file);
    return beside.isEmpty() ? told : told.arg(beside);
}

// An apply in place into "D/target.bin" (a second name keeps it in place), killed once it has
// written a part of the new bytes, at `point` when known, else at one found and given there; gives
// the old bytes.
QByteArray applyKilledHalfway(TempTree &tree, int &point)
{
    const QByteArray old = variedBytes(1 << 20);
    const QByteArray applied(old.size(), 'N');
    const QString source = tree.writeFile(QStringLiteral("source.bin"), applied);
    const QString target = tree.path(QStringLiteral("D/target.bin"));
    const auto layOut = [&] {
        // What an earlier try left goes first.
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        QDir(tree.path(QStringLiteral("D"))).removeRecursively();
        tree.makeFolder(QStringLiteral("D"));
        tree.writeFile(QStringLiteral("D/target.bin"), old);
        EXPECT_EQ(::link(QFile::encodeName(target).constData(),
                      QFile::encodeName(tree.path(QStringLiteral("D/other.bin"))).constData()),
            0);
    };
    const auto halfway = [&] {
        const QByteArray left = tree.read(QStringLiteral("D/target.bin"));
        return left.startsWith("NNNN") && left.endsWith(old.right(4096));
    };
    if (point > 0) {
        layOut();
        EXPECT_TRUE(runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, point).killed);
        EXPECT_TRUE(halfway());
        return old;
    }
    layOut();
    const KillPointRun whole = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, 0);
    EXPECT_FALSE(whole.killed);
    // The new bytes go in a piece at a time, over most of the kill points: one halfway is among them.
    for (point = whole.killPoints / 2; point < whole.killPoints; ++point) {
        layOut();
        EXPECT_TRUE(runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { source, target }, point).killed);
        if (halfway())
            return old;
    }
    ADD_FAILURE() << "no kill point left the target half written";
    return old;
}

bool renameItem(TempTree &tree, const char *from, const char *to)
{
    return ::rename(QFile::encodeName(tree.path(QLatin1String(from))).constData(),
               QFile::encodeName(tree.path(QLatin1String(to))).constData())
        == 0;
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".corvalent-compare-backup-"));
}

} // namespace

// An apply killed halfway, then its folder renamed before the next start: the backup went with the
// file, and the start finds both there, puts the old bytes back and keeps the backup.
TEST(CompareApplyCrash, AnApplyCutBeforeItsFolderWasRenamedIsPutBackWhereTheRenameLeftIt)
{
    TempTree tree;
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    int halfway = 0;
    const QByteArray old = applyKilledHalfway(tree, halfway);
    ASSERT_TRUE(renameItem(tree, "D", "D2"));

    const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    const QString file = tree.path(QStringLiteral("D2/target.bin"));
    EXPECT_EQ(notices,
        QStringList { notice("A save of “%1” was cut short: its contents from before the save were put back.", file) });
    EXPECT_EQ(tree.read(QStringLiteral("D2/target.bin")), old);
    EXPECT_EQ(tree.read(QStringLiteral("D2/other.bin")), old);
    const QStringList backups = backupsIn(tree.path(QStringLiteral("D2")));
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(tree.read(QStringLiteral("D2/") + backups.first()), old);
    EXPECT_EQ(entryNames(records), QStringList());
}

// The same, with the file changed after the rename: its old bytes go beside it under a name that
// says so. The start that names them is killed at each of its steps, and the next one ends it: the
// old bytes under that name once, the file as it was changed, and the user told unless the record
// was gone already (the backup may then stay beside, a second name of the kept bytes).
TEST(CompareApplyCrash, KeepingTheBackupBesideAChangedFileIsFinishedAfterAKill)
{
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString keptName = QStringLiteral("target (before the interrupted save).bin");
    bool toldAfterAKill = false;
    int halfway = 0;
    for (int point = 1;; ++point) {
        SCOPED_TRACE(point);
        TempTree tree;
        const QByteArray old = applyKilledHalfway(tree, halfway);
        ASSERT_TRUE(renameItem(tree, "D", "D2"));
        const QString file = tree.path(QStringLiteral("D2/target.bin"));
        {
            QFile changed(file);
            ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
            ASSERT_TRUE(changed.seek(4096));
            ASSERT_EQ(changed.write("EDITED"), 6);
        }
        const QByteArray edited = tree.read(QStringLiteral("D2/target.bin"));

        const KillPointRun cut
            = runKillPointHelper(QStringLiteral(COMPARE_APPLY_CRASH_HELPER), { QStringLiteral("settle") }, point);
        const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        const QString kept = tree.path(QStringLiteral("D2/") + keptName);
        EXPECT_EQ(tree.read(QStringLiteral("D2/target.bin")), edited);
        EXPECT_EQ(tree.read(QStringLiteral("D2/") + keptName), old);
        const QStringList names = entryNames(tree.path(QStringLiteral("D2")));
        EXPECT_EQ(names.filter(QStringLiteral("before the interrupted save")), QStringList { keptName });
        EXPECT_EQ(names.filter(QStringLiteral("interrupted-save")), QStringList());
        const QStringList backups = backupsIn(tree.path(QStringLiteral("D2")));
        if (!notices.isEmpty()) {
            EXPECT_EQ(notices,
                QStringList { notice("“%1” changed after a save of it was cut short, so it was left as it is. Its "
                                     "contents from before the save are in “%2”.",
                    file, kept) });
            EXPECT_EQ(backups, QStringList());
            toldAfterAKill = toldAfterAKill || cut.killed;
        } else {
            // Told by the start that was not cut, if none was.
            ASSERT_LE(backups.size(), cut.killed ? 1 : 0);
            for (const QString &backup : backups)
                EXPECT_TRUE(isSameFile(tree.path(QStringLiteral("D2/") + backup), kept));
        }
        EXPECT_EQ(entryNames(records), QStringList());
        if (!cut.killed)
            break;
    }
    EXPECT_TRUE(toldAfterAKill);
}
