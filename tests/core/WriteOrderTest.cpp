#include "core/RecoveryManager.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"

#include "SyncWatch.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

AppSessionSnapshot sessionWithTabs(int count)
{
    AppSessionSnapshot snapshot;
    for (int i = 0; i < count; ++i) {
        TabSessionSnapshot tab;
        tab.id = QUuid::createUuid();
        tab.left.path = tab.right.path = QStringLiteral("/");
        snapshot.tabs << tab;
    }
    snapshot.selectedTabID = snapshot.tabs.value(0).id;
    return snapshot;
}

// The writes the watched syncs were for, in order, told by their folder (a file is synced before
// it has its name, possibly with no name at all): "session" for the session's folder and
// "settings" for the settings file's (whose write syncs its lock file too: syncs in a row in one
// folder are one write); others are left out.
std::string syncedWrites(const std::vector<SyncWatch::Call> &calls, const QString &sessionFolder)
{
    const QString settingsFolder = QFileInfo(Settings::open().fileName()).absolutePath();
    QStringList writes;
    for (const SyncWatch::Call &call : calls) {
        const QString path = QString::fromStdString(call.path);
        QString write;
        if (path.startsWith(sessionFolder + QLatin1Char('/')))
            write = QStringLiteral("session");
        else if (path.startsWith(settingsFolder + QLatin1Char('/')))
            write = QStringLiteral("settings");
        if (!write.isEmpty() && (writes.isEmpty() || writes.last() != write))
            writes << write;
    }
    return writes.join(QLatin1Char(' ')).toStdString();
}

bool anyOnMainThread(const std::vector<SyncWatch::Call> &calls)
{
    return std::any_of(calls.begin(), calls.end(), [](const SyncWatch::Call &call) { return call.onMainThread; });
}

struct WriteOrderTest : ::testing::Test {
    WriteOrderTest()
    {
        Settings::open().clear();
        recovery.setSessionSnapshotProvider([this] { return sessionWithTabs(tabs); });
        OrderedWrites::waitForAll();
    }
    ~WriteOrderTest() override
    {
        SyncWatch::letGo();
        OrderedWrites::waitForAll();
    }

    TempTree folder;
    RecoveryManager recovery { folder.path(), { 50ms, 50ms } };
    int tabs = 1;
};

} // namespace

// With the disk stalled, the window's saves return at once; once it answers, the session and the
// settings reach it in the order they were changed in, the later of each kept.
TEST_F(WriteOrderTest, SavesReturnWhileTheDiskIsStalledAndLandInTheirOrder)
{
    SyncWatch::start();
    SyncWatch::hold();
    recovery.saveSessionNow();
    Settings::open().setValue(QStringLiteral("probe"), 1);
    Settings::open().setValue(QStringLiteral("other"), QStringLiteral("x"));
    tabs = 2;
    recovery.saveSessionNow();
    Settings::open().setValue(QStringLiteral("probe"), 2);
    EXPECT_EQ(Settings::open().value(QStringLiteral("probe")), QVariant(2)) << "seen at once in the process";
    EXPECT_FALSE(anyOnMainThread(SyncWatch::calls())) << "the window's thread synced a file";

    SyncWatch::letGo();
    OrderedWrites::waitForAll();
    const std::vector<SyncWatch::Call> calls = SyncWatch::calls();
    EXPECT_FALSE(anyOnMainThread(calls));
    EXPECT_EQ(syncedWrites(calls, folder.path()), "session settings session settings");
    const std::optional<AppSessionSnapshot> saved = recovery.loadSession();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.size(), 2);
    QFile file(Settings::open().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("probe=2")) << text.toStdString();
    EXPECT_TRUE(text.contains("other=x")) << text.toStdString();
}

// At the end the session is synced before the flag that says it is whole, even with a settings
// change still queued from before (the flag must not join its earlier write), and the end returns
// only once both are on the disk.
TEST_F(WriteOrderTest, TheEndSyncsTheSessionBeforeTheCleanFlag)
{
    SyncWatch::start();
    SyncWatch::hold();
    recovery.saveSessionNow();
    Settings::open().setValue(QStringLiteral("probe"), 1);
    tabs = 3;
    std::thread disk([] {
        std::this_thread::sleep_for(300ms);
        SyncWatch::letGo();
    });
    recovery.markCleanShutdown();
    disk.join();
    const std::vector<SyncWatch::Call> calls = SyncWatch::calls();
    EXPECT_FALSE(anyOnMainThread(calls));
    EXPECT_EQ(syncedWrites(calls, folder.path()), "session settings session settings");
    EXPECT_EQ(recovery.loadSession()->tabs.size(), 3);
    QFile file(Settings::open().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("recovery.lastRunEndedCleanly=true"));
}
