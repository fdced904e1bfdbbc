// A rename that gives an item a new spelling of its name through a hidden name (an exFAT disk,
// which looks names up without regard to case), killed between its two steps, and the next start.
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "platform/AppPaths.h"

#include "support/ExfatDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QStringList spelledNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// True when the helper was killed at `killPoint`; false when it finished.
bool killedAt(int killPoint, const QString &item, const QString &newPath)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVALENT_KILL_POINT"), QString::number(killPoint));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(JOURNAL_CRASH_HELPER), { QStringLiteral("case-rename"), item, newPath });
    EXPECT_TRUE(helper.waitForFinished(60000));
    if (helper.exitStatus() == QProcess::CrashExit)
        return true;
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    return false;
}

} // namespace

// The kill that falls after the item took its hidden name and before it took the new one: the
// next start finds the journal and puts the item back under its old name, by itself, whole.
TEST(CaseRenameCrash, AKillBetweenTheTwoStepsIsUndoneAtTheNextStart)
{
    CORVALENT_REQUIRE_EXFAT();
    ExfatDisk disk;
    ASSERT_TRUE(disk.ready());
    const QString item = disk.path(QStringLiteral("report.txt"));
    {
        QFile file(item);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the report");
    }
    const QString journalPath = AppPaths::applicationFolder() + QStringLiteral("/operation-journal.jsonl");
    // The kill points before the first step leave the item where it was; the one after it leaves
    // the item under its hidden name alone.
    QStringList left;
    for (int point = 1; point < 40; ++point) {
        ASSERT_TRUE(killedAt(point, item, disk.path(QStringLiteral("Report.txt")))) << "finished before its steps";
        left = spelledNames(disk.path());
        if (left != QStringList { QStringLiteral("report.txt") })
            break;
    }
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".report.txt.corvalent-rename-"))) << left.first().toStdString();
    ASSERT_TRUE(QFile::exists(journalPath));

    UndoCenter undo;
    ProgressCenter progress(undo, std::chrono::milliseconds(0));
    RecoveryManager next(AppPaths::applicationFolder(), RecoveryManager::defaultTimings(), &progress);
    ASSERT_TRUE(waitUntil(
        [&] { return !next.operations().hasPendingOperation() && !next.operations().isRecoveringOperation(); }));
    EXPECT_FALSE(next.operations().showOperationRecoveryPrompt());
    // The rollback looks for the Trash reservations of the operation's items, which makes the
    // disk's own Trash folder: that is all it may add.
    EXPECT_EQ(spelledNames(disk.path()),
        (QStringList { QStringLiteral(".Trash-%1").arg(::getuid()), QStringLiteral("report.txt") }));
    QFile file(item);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the report");
    EXPECT_FALSE(QFile::exists(journalPath));
}
