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
// did not finish, and keeps the new ones where it was killed only after they were all written.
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
        // Made (private) by the first save; made beforehand, every run passes the same kill points.
        ASSERT_TRUE(QDir().mkpath(records));
        ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const KillPointRun whole
            = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, 0);
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(tree.read(QStringLiteral("data.bin")), saved);
        // The record and its folder's sync, then the sidecar's write and sync, the rename, the folder's sync.
        ASSERT_GE(whole.killPoints, 5);

        bool sawOld = false;
        bool sawNew = false;
        bool sawNewBeforeTheRecordWent = false;
        for (int point = 1; point <= whole.killPoints; ++point) {
            SCOPED_TRACE(point);
            tree.writeFile(QStringLiteral("data.bin"), old);
            const ino_t inode = inodeOf(file);
            const KillPointRun run
                = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, point);
            EXPECT_TRUE(run.killed);
            const bool unfinished = !entryNames(records).filter(QStringLiteral(".rewrite")).isEmpty();
            HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            const QByteArray after = tree.read(QStringLiteral("data.bin"));
            EXPECT_TRUE(after == old || after == saved);
            sawOld = sawOld || after == old;
            sawNew = sawNew || after == saved;
            sawNewBeforeTheRecordWent = sawNewBeforeTheRecordWent || (unfinished && after == saved);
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
        EXPECT_EQ(sawNewBeforeTheRecordWent, secondName);
    }
}

// The save in place killed at every point, then another program's change before the next start:
// an edit in place (as `dd conv=notrunc` makes it) or an append. Whatever the kill left, the start
// keeps what the file holds: its old bytes are never put back over the change. They go beside it,
// and the user is told, at least whenever the kill had left the file part old and part new.
TEST(HexSaveCrash, AChangeMadeAfterAKilledSaveInPlaceIsKept)
{
    struct Change {
        const char *what;
        qint64 offset; // -1: at the end
        QByteArray bytes;
    };
    const Change changes[] = { { "edited in place", 4096, "EDITED" }, { "appended to", -1, "more" } };
    // Three pieces of the rewrite, each block unlike the others.
    QByteArray old(600 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < old.size(); ++i)
        old[i] = char('a' + (i / 4096 + i) % 26);
    const QByteArray saved(old.size(), 'N');
    const QString keptName = QStringLiteral("data (before the interrupted save).bin");
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const Change &change : changes) {
        int keptBeside = 0;
        for (int point = 1;; ++point) {
            SCOPED_TRACE(::testing::Message() << change.what << ", kill point " << point);
            TempTree tree;
            const QString file = tree.writeFile(QStringLiteral("data.bin"), old);
            ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                          QFile::encodeName(tree.path(QStringLiteral("other.bin"))).constData()),
                0);
            const KillPointRun run
                = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, point);
            if (!run.killed)
                break;
            const QByteArray left = tree.read(QStringLiteral("data.bin"));
            {
                QFile changed(file);
                ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
                ASSERT_TRUE(changed.seek(change.offset < 0 ? changed.size() : change.offset));
                ASSERT_EQ(changed.write(change.bytes), change.bytes.size());
            }
            const QByteArray before = tree.read(QStringLiteral("data.bin"));

            const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
            EXPECT_EQ(tree.read(QStringLiteral("data.bin")), before);
            const bool beside = tree.exists(keptName);
            if (left != old && left != saved) {
                EXPECT_TRUE(beside);
            }
            if (beside) {
                EXPECT_EQ(tree.read(keptName), old);
                ++keptBeside;
            }
            EXPECT_EQ(notices.size(), beside ? 1 : 0);
            QStringList names { QStringLiteral("data.bin"), QStringLiteral("other.bin") };
            if (beside)
                names.prepend(keptName);
            EXPECT_EQ(entryNames(tree.path()), names);
            EXPECT_EQ(entryNames(records), QStringList());
        }
        EXPECT_GT(keptBeside, 3);
    }
}

// A save in place killed halfway, then the file's folder renamed before the next start: the start
// finds the file where the rename left it, by its private copy's record, and puts its old bytes back.
TEST(HexSaveCrash, ASaveCutBeforeItsFolderWasRenamedIsPutBackWhereTheRenameLeftIt)
{
    TempTree tree;
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QByteArray old(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < old.size(); ++i)
        old[i] = char('a' + (i / 4096 + i) % 26);
    const QString file = tree.path(QStringLiteral("D/data.bin"));
    const auto layOut = [&] {
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        tree.makeFolder(QStringLiteral("D"));
        tree.writeFile(QStringLiteral("D/data.bin"), old);
        QFile::remove(tree.path(QStringLiteral("D/other.bin")));
        ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                      QFile::encodeName(tree.path(QStringLiteral("D/other.bin"))).constData()),
            0);
    };
    layOut();
    const KillPointRun whole
        = runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, 0);
    ASSERT_FALSE(whole.killed);
    // The new bytes go in a piece at a time, over most of the kill points: one halfway is among them.
    bool halfway = false;
    for (int point = whole.killPoints / 2; !halfway && point < whole.killPoints; ++point) {
        layOut();
        ASSERT_TRUE(
            runKillPointHelper(QStringLiteral(HEX_SAVE_CRASH_HELPER), { file, QStringLiteral("N") }, point).killed);
        const QByteArray left = tree.read(QStringLiteral("D/data.bin"));
        halfway = left.startsWith("NNNN") && left.endsWith(old.right(4096));
    }
    ASSERT_TRUE(halfway);
    ASSERT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("D"))).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("D2"))).constData()),
        0);

    const QStringList notices = HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_EQ(notices,
        QStringList { QStringLiteral("A save of “%1” was cut short: its contents from before the save were put back.")
                          .arg(tree.path(QStringLiteral("D2/data.bin"))) });
    EXPECT_EQ(tree.read(QStringLiteral("D2/data.bin")), old);
    EXPECT_EQ(tree.read(QStringLiteral("D2/other.bin")), old);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("D2") });
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("D2"))),
        (QStringList { QStringLiteral("data.bin"), QStringLiteral("other.bin") }));
    EXPECT_EQ(entryNames(records), QStringList());
}
