// The .gitignore save watched in a helper process: the order of its calls (CallTraceRun.h), and
// what a kill at each of them leaves (KillPointRun.h).
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "support/TestSupport.h"

#include "CallTraceRun.h"
#include "KillPointRun.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(GitIgnoreSaveOrder, TheNewFileIsRecordedAndSyncedBeforeTheRenameAndTheFolderAfter)
{
    TempTree tree;
    TempTree traceFolder;
    const QString path = tree.writeFile(QStringLiteral(".gitignore"), "build/\n");
    const QList<TracedCall> calls = runTracedHelper(QStringLiteral(GITIGNORE_SAVE_ORDER_HELPER),
        traceFolder.path(QStringLiteral("calls")), { path, QStringLiteral("build/\n*.log\n") });
    const QByteArray sidecar = expectSyncedRenameOver(calls, path);
    expectRecordedBeforeWritten(calls, sidecar, HiddenCopies::recordsFolder(AppPaths::applicationFolder()));
    EXPECT_EQ(tree.read(QStringLiteral(".gitignore")), "build/\n*.log\n");
}

// Killed after any of its writes, syncs and renames, the save leaves the old text or the new one,
// and after the next start's clearing nothing else.
TEST(GitIgnoreSaveOrder, AKilledSaveLeavesTheOldOrTheNewTextAndTheNextStartClearsTheRest)
{
    TempTree tree;
    const QByteArray old = "build/\n";
    const QString text = QStringLiteral("build/\n*.log\n");
    const QString path = tree.writeFile(QStringLiteral(".gitignore"), old);
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    // Made (private) by the first save; made beforehand, every run passes the same kill points.
    ASSERT_TRUE(QDir().mkpath(records));
    ASSERT_TRUE(QFile::setPermissions(records, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const KillPointRun whole = runKillPointHelper(QStringLiteral(GITIGNORE_SAVE_CRASH_HELPER), { path, text }, 0);
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(tree.read(QStringLiteral(".gitignore")), text.toUtf8());
    ASSERT_GE(whole.killPoints, 5); // the record and its folder's sync, the write and sync, the rename

    bool sawOld = false;
    bool sawNew = false;
    for (int point = 1; point <= whole.killPoints; ++point) {
        SCOPED_TRACE(point);
        tree.writeFile(QStringLiteral(".gitignore"), old);
        EXPECT_TRUE(runKillPointHelper(QStringLiteral(GITIGNORE_SAVE_CRASH_HELPER), { path, text }, point).killed);
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        const QByteArray after = tree.read(QStringLiteral(".gitignore"));
        EXPECT_TRUE(after == old || after == text.toUtf8()) << after.constData();
        sawOld = sawOld || after == old;
        sawNew = sawNew || after == text.toUtf8();
        EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral(".gitignore") });
        EXPECT_EQ(entryNames(records), QStringList());
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
