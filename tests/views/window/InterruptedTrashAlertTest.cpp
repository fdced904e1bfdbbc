// A real Trash of three items, run by the crash-test helper and killed once it has reserved a
// place for an item that is not in the Trash yet; the newest such reservation is then cut short,
// as a power cut leaves it. At the next start the window's "Interrupted File Operation" alert is
// answered: either answer leaves no entry of the Trash without its item.
#include "core/OperationRecovery.h"
#include "core/RecoveryManager.h"
#include "platform/AppPaths.h"
#include "support/TestSupport.h"
#include "views/window/ContentView.h"
#include "views/window/WindowAlerts.h"

#include "InterruptedOperationWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct InterruptedTrash : ::testing::Test {
    TempTree tree;
    QString source = tree.makeFolder(QStringLiteral("source"));
    QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");

    // The .trashinfo files whose item is not in the Trash, oldest first.
    QFileInfoList orphans() const
    {
        QFileInfoList found;
        for (const QFileInfo &info :
            QDir(trash + QStringLiteral("/info")).entryInfoList({ QStringLiteral("*.trashinfo") }, QDir::Files)) {
            if (!QFileInfo::exists(trash + QStringLiteral("/files/") + info.completeBaseName()))
                found << info;
        }
        std::sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.fileTime(QFileDevice::FileModificationTime) < b.fileTime(QFileDevice::FileModificationTime);
        });
        return found;
    }

    // Kills the Trash at each point in turn until a reservation is left without its item; before
    // that only the journal was begun, which goes before the next try. Runs before anything of
    // the app exists here.
    void trashAndKillAfterAReservation()
    {
        for (const char *name : { "a.txt", "b.txt", "c.txt" })
            tree.writeFile(QStringLiteral("source/") + QLatin1String(name), name);
        for (int point = 1; point < 100; ++point) {
            QProcess helper;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("CORVALENT_KILL_POINT"), QString::number(point));
            helper.setProcessEnvironment(environment);
            helper.start(QStringLiteral(JOURNAL_CRASH_HELPER), { QStringLiteral("trash"), source });
            ASSERT_TRUE(helper.waitForFinished(60000));
            ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << "the Trash ended before a kill point";
            const QFileInfoList reserved = orphans();
            if (!reserved.isEmpty()) {
                ASSERT_TRUE(QFile::resize(reserved.last().filePath(), 20));
                return;
            }
            QFile::remove(AppPaths::applicationFolder() + QStringLiteral("/operation-journal.jsonl"));
        }
        FAIL() << "no kill point fell after a reservation";
    }

    void answer(const QString &button)
    {
        trashAndKillAfterAReservation();
        if (HasFatalFailure())
            return;
        auto window = startInterruptedOperationWindow();
        QMessageBox *alert = interruptedOperationAlert(*window);
        ASSERT_NE(alert, nullptr) << "no alert at start";
        QPushButton *pressed = alertButton(alert, button);
        ASSERT_NE(pressed, nullptr);
        pressed->click();
        OperationRecovery &operations = RecoveryManager::shared().operations();
        ASSERT_TRUE(
            waitUntil([&] { return !operations.hasPendingOperation() && !operations.isRecoveringOperation(); }, 60000));
        EXPECT_TRUE(waitUntil([&] { return orphans().isEmpty(); }))
            << "left in the Trash without its item: " << orphans().value(0).fileName().toStdString();
        EXPECT_EQ(entryNames(source),
            (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") }));
    }
};

} // namespace

TEST_F(InterruptedTrash, RestorePreviousStateRemovesAReservationCutShort)
{
    answer(QStringLiteral("Restore Previous State"));
}

TEST_F(InterruptedTrash, KeepCurrentFilesRemovesAReservationCutShort)
{
    answer(QStringLiteral("Keep Current Files"));
}
