/*
 * Checks how a RecoveryManager saves the open tabs, loads them at the next start and tells a crash
 * from a normal end. A scheduled save waits for a quiet moment, asks the snapshot provider for the
 * session and hands the text to an ordered background write, so tests wait for those writes before
 * they look at the file. A flag in the settings turns false when a manager starts and true only in
 * markCleanShutdown, after the session is written. The next manager reads that flag, which is why
 * tests imitate a crash by dropping a manager without the shutdown call. Session files that cannot
 * be fully read are kept under another name.
 */
#include "core/RecoveryManager.h"
#include "core/CoreTimeLimits.h"
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

const QString cleanKey = QString::fromLatin1(RecoveryManager::lastRunCleanKey);

// The view mode and the back path are set so that a round trip through the file has something to
// lose.
PaneSessionSnapshot pane(const QString &path)
{
    PaneSessionSnapshot snapshot;
    snapshot.path = path;
    snapshot.viewMode = ViewMode::columns;
    snapshot.backPaths = { QStringLiteral("/usr") };
    return snapshot;
}

// Tab ids are random, so two snapshots with the same count still encode to different text. The
// test of the atomic write relies on that.
AppSessionSnapshot sessionWithTabs(int count)
{
    AppSessionSnapshot snapshot;
    for (int i = 0; i < count; ++i) {
        TabSessionSnapshot tab;
        tab.id = QUuid::createUuid();
        tab.left = pane(QStringLiteral("/tmp"));
        tab.right = pane(QStringLiteral("/"));
        tab.dualPane = false;
        tab.activePane = 1;
        snapshot.tabs << tab;
    }
    // value(0) gives a default tab when the list is empty, so a count of 0 yields the default id
    // instead of reading out of range.
    snapshot.selectedTabID = snapshot.tabs.value(0).id;
    return snapshot;
}

struct RecoveryFixture : ::testing::Test {
    TempTree folder;
    int writes = 0;

    // Without the key each test begins like the first start ever. The sync puts the removal into
    // the settings file, where helper processes read it too.
    void SetUp() override
    {
        Settings::Handle settings = Settings::open();
        settings.remove(cleanKey);
        settings.sync();
    }
    // The counter goes up when the manager asks for a snapshot, not when the file reaches the
    // disk, so it can be checked before the background write is done. The provider points at the
    // fixture, so the manager must not outlive it.
    std::unique_ptr<RecoveryManager> makeManager(RecoveryManager::Timings timings = RecoveryManager::defaultTimings())
    {
        auto manager = std::make_unique<RecoveryManager>(folder.path(), timings);
        manager->setSessionSnapshotProvider([this] {
            ++writes;
            return sessionWithTabs(2);
        });
        return manager;
    }
    // The contents of the session files kept aside, oldest name first.
    QList<QByteArray> keptAside() const
    {
        QList<QByteArray> contents;
        for (const QString &name :
            QDir(folder.path())
                .entryList({ QStringLiteral("session.json.unreadable.*") }, QDir::Files | QDir::Hidden, QDir::Name))
            contents << folder.read(name);
        return contents;
    }
    // Lets a test with several damaged files compare the kept list with exactly one entry each
    // time.
    void removeKeptAside()
    {
        for (const QString &name : QDir(folder.path()).entryList({ QStringLiteral("session.json.unreadable.*") }))
            QFile::remove(folder.path(name));
    }
    // Writes the bytes directly and skips the manager, so a test can plant content that the
    // manager would not produce. The file is flushed when it closes at the end of this function.
    void writeSession(const QByteArray &json)
    {
        QFile file(folder.path(QStringLiteral("session.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
};

} // namespace

TEST_F(RecoveryFixture, TenQuickChangesGiveOneWriteAQuarterSecondAfterTheLast)
{
    auto manager = makeManager();
    QElapsedTimer clock;
    clock.start();
    // The last change falls about 0.9 s after the start, so the write is due at about 1.15 s. If a
    // change did not restart the delay, the first write would come at 0.25 s and the check inside
    // the loop would fail.
    qint64 lastChange = 0;
    for (int i = 0; i < 10; ++i) {
        // Changes 0.1 s apart: each moves the pending write again.
        waitUntil([&] { return clock.elapsed() >= i * 100; });
        manager->scheduleSessionSave();
        lastChange = clock.elapsed();
        EXPECT_EQ(writes, 0) << "change " << i;
    }
    ASSERT_TRUE(waitUntil([&] { return writes > 0; }, 2000));
    const qint64 writtenAt = clock.elapsed();
    EXPECT_GE(writtenAt - lastChange, 250);
    EXPECT_LT(writtenAt - lastChange, 600);
    // Nothing else is on its way: no save waits.
    EXPECT_FALSE(manager->isSessionSavePending());
    EXPECT_EQ(writes, 1);
    // The snapshot was taken on the timer, but the file itself is written in the background, so
    // its existence means something only after this wait.
    OrderedWrites::waitForAll();
    EXPECT_TRUE(QFile::exists(manager->sessionPath()));
}

TEST_F(RecoveryFixture, SaveNowCancelsThePendingSaveAndWritesAtomically)
{
    // Short timings, so that a scheduled save that was not cancelled would follow within 50 ms.
    auto manager = makeManager({ 50ms, 50ms });
    manager->saveSessionNow();
    OrderedWrites::waitForAll();
    // This handle stays open across the next save. If the save renames a new file over the old
    // one, the handle still reads the old content; a rewrite in place would change what it sees.
    QFile old(manager->sessionPath());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray first = old.readAll();
    // Back to the start, so that the second readAll returns the whole content again and not just
    // what follows the first read.
    old.seek(0);

    writes = 0;
    // The immediate save has to take the scheduled one with it: one snapshot in total, and nothing
    // left pending.
    manager->scheduleSessionSave();
    manager->saveSessionNow();
    EXPECT_FALSE(manager->isSessionSavePending()) << "no later write is on its way";
    EXPECT_EQ(writes, 1);
    OrderedWrites::waitForAll();

    // The file was replaced, not rewritten in place: a reader of the old one still sees it whole.
    EXPECT_EQ(old.readAll(), first);
    QFile current(manager->sessionPath());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    // The new session has other tab ids, so equal content would mean that the second save did not
    // arrive.
    EXPECT_NE(current.readAll(), first);
    // A temporary file left beside the session under a visible name would show up in this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("session.json") });
}

TEST_F(RecoveryFixture, TheWrittenFileHasTheExpectedShapeAndReadsBack)
{
    auto manager = makeManager();
    AppSessionSnapshot snapshot = sessionWithTabs(3);
    // These values differ from what sessionWithTabs sets, so reading them back shows that they
    // came from the file and from the right tab.
    snapshot.selectedTabID = snapshot.tabs[1].id;
    snapshot.tabs[2].activePane = 0;
    snapshot.tabs[2].right.path = QStringLiteral("sftp://ann@host.example:2222/var/www");
    // This call writes straight to the given path: the file is opened right after it, with no wait
    // for ordered writes.
    RecoveryManager::writeSession(snapshot, manager->sessionPath());

    QFile file(manager->sessionPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    EXPECT_FALSE(json.contains('\n')) << "compact";
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
    const QString selected = root.value(QStringLiteral("selectedTabID")).toString();
    // The id is stored without braces: 32 hex digits and 4 hyphens make 36 characters. It is also
    // in capitals, unlike the text QUuid gives by default.
    EXPECT_EQ(selected.size(), 36);
    EXPECT_EQ(selected, selected.toUpper());
    const QJsonObject tab = root.value(QStringLiteral("tabs")).toArray().at(0).toObject();
    EXPECT_EQ(tab.value(QStringLiteral("activePane")).toInt(), 1);
    EXPECT_EQ(tab.value(QStringLiteral("right")).toObject().value(QStringLiteral("viewMode")).toString(),
        QStringLiteral("columns"));

    const auto loaded = manager->loadSession();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->tabs.size(), 3);
    EXPECT_EQ(loaded->selectedTabID, snapshot.tabs[1].id);
    EXPECT_EQ(loaded->tabs[2].right.path, QStringLiteral("sftp://ann@host.example:2222/var/www"));
    EXPECT_EQ(loaded->tabs[0].left.backPaths, QStringList { QStringLiteral("/usr") });
    EXPECT_FALSE(loaded->tabs[0].dualPane);
}

TEST_F(RecoveryFixture, UnusableSessionFilesGiveNoSessionAndExtraKeysAreIgnored)
{
    auto manager = makeManager();
    // One sound session with a single tab is the base for the cases below. As it has only one,
    // damage to that tab leaves no tab to restore and the whole load fails.
    const QByteArray good = SessionFormat::encode(sessionWithTabs(1));
    // Parses the sound text anew each time, so one edit does not carry over into the next case.
    const auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject root = QJsonDocument::fromJson(good).object();
        edit(root);
        return QJsonDocument(root).toJson();
    };
    // Qt's JSON values are copies: changing left alone would leave root as it was. Each level is
    // therefore stored back into its parent, from the pane through the tab and the array up to
    // root.
    const auto editPane = [&](const std::function<void(QJsonObject &)> &edit) {
        return edited([&](QJsonObject &root) {
            QJsonArray tabs = root[QStringLiteral("tabs")].toArray();
            QJsonObject tab = tabs[0].toObject();
            QJsonObject left = tab[QStringLiteral("left")].toObject();
            edit(left);
            tab[QStringLiteral("left")] = left;
            tabs[0] = tab;
            root[QStringLiteral("tabs")] = tabs;
        });
    };
    // Each entry breaks one thing: the version, the tab list, a required key, an enum value, a
    // value's type, an id, the JSON syntax or the outermost type.
    const std::pair<const char *, QByteArray> unusable[] = {
        { "version 2", edited([](QJsonObject &r) { r[QStringLiteral("version")] = 2; }) },
        { "no tabs", edited([](QJsonObject &r) { r[QStringLiteral("tabs")] = QJsonArray(); }) },
        { "pane without showingThisPC", editPane([](QJsonObject &p) { p.remove(QStringLiteral("showingThisPC")); }) },
        { "unknown view mode",
            editPane([](QJsonObject &p) { p[QStringLiteral("viewMode")] = QStringLiteral("grid"); }) },
        { "path of the wrong type", editPane([](QJsonObject &p) { p[QStringLiteral("path")] = 5; }) },
        { "tab id not a UUID", edited([](QJsonObject &r) {
             QJsonArray tabs = r[QStringLiteral("tabs")].toArray();
             QJsonObject tab = tabs[0].toObject();
             tab[QStringLiteral("id")] = QStringLiteral("tab-1");
             tabs[0] = tab;
             r[QStringLiteral("tabs")] = tabs;
         }) },
        { "malformed JSON", good.left(good.size() / 2) },
        { "not an object", QByteArray("[1,2]") },
    };
    for (const auto &[name, json] : unusable) {
        writeSession(json);
        EXPECT_FALSE(manager->loadSession()) << name;
        // A file without tabs holds nothing to lose; every other one is kept aside as it was.
        if (qstrcmp(name, "no tabs") != 0) {
            // The file is moved and not copied here: nothing is left at the session path, and the
            // kept file holds the same bytes.
            EXPECT_FALSE(QFile::exists(manager->sessionPath())) << name;
            EXPECT_EQ(keptAside(), QList<QByteArray> { json }) << name;
        }
        removeKeptAside();
    }
    // An unknown key is tolerated at the top level and, in the next case, inside a pane. Such a
    // file loads normally, unlike one that lacks a required key.
    writeSession(edited([](QJsonObject &r) { r[QStringLiteral("windowFrame")] = QStringLiteral("0 0 800 600"); }));
    EXPECT_TRUE(manager->loadSession());
    writeSession(editPane([](QJsonObject &p) { p[QStringLiteral("zoom")] = 2; }));
    EXPECT_TRUE(manager->loadSession());
    // A missing file is the ordinary state of a first start and gives no session either.
    QFile::remove(manager->sessionPath());
    EXPECT_FALSE(manager->loadSession());
}

TEST_F(RecoveryFixture, ADamagedTabIsLeftOutAloneAndTheDamagedFileIsKeptAside)
{
    const AppSessionSnapshot saved = sessionWithTabs(3);
    QJsonObject root = QJsonDocument::fromJson(SessionFormat::encode(saved)).object();
    QJsonArray tabs = root[QStringLiteral("tabs")].toArray();
    QJsonObject middle = tabs[1].toObject();
    // A number where the pane object belongs makes only the middle tab unreadable.
    middle[QStringLiteral("left")] = 5;
    tabs[1] = middle;
    root[QStringLiteral("tabs")] = tabs;
    // An unreadable selection does not spoil the load: the id comes back null and the tabs are
    // still used.
    root[QStringLiteral("selectedTabID")] = QStringLiteral("not a UUID");
    const QByteArray damaged = QJsonDocument(root).toJson();
    // The bytes are kept in a variable because the file set aside must match them exactly, the
    // damaged tab included.
    writeSession(damaged);

    auto manager = makeManager();
    const auto loaded = manager->loadSession();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->tabs.size(), 2);
    EXPECT_EQ(loaded->tabs[0].id, saved.tabs[0].id);
    EXPECT_EQ(loaded->tabs[1].id, saved.tabs[2].id);
    EXPECT_TRUE(loaded->selectedTabID.isNull());
    EXPECT_EQ(keptAside(), QList<QByteArray> { damaged });

    // The next save writes a new file and leaves the kept one as it was.
    manager->markCleanShutdown();
    EXPECT_TRUE(manager->loadSession());
    EXPECT_EQ(keptAside(), QList<QByteArray> { damaged });

    // A sound file is never copied.
    removeKeptAside();
    writeSession(SessionFormat::encode(saved));
    EXPECT_EQ(manager->loadSession()->tabs.size(), 3);
    EXPECT_TRUE(keptAside().isEmpty());
}

TEST_F(RecoveryFixture, TheCleanFlagAndTheRestoredNotice)
{
    {
        // The inner scope destroys this manager without markCleanShutdown, which leaves the
        // settings just as a crash would.
        auto first = makeManager({ 50ms, 50ms });
        EXPECT_FALSE(first->previousRunEndedUnexpectedly()) << "first start ever";
        first->showSessionRecoveredNoticeIfNeeded();
        EXPECT_FALSE(first->showSessionRecoveredNotice());
        // The start itself has written false by now. It must read the old value before that, or
        // each run would take its own mark for a crash of the run before.
        EXPECT_FALSE(Settings::open().value(cleanKey).toBool());
    }
    auto afterCrash = makeManager({ 50ms, 50ms });
    EXPECT_TRUE(afterCrash->previousRunEndedUnexpectedly());
    QSignalSpy noticeChanges(afterCrash.get(), &RecoveryManager::showSessionRecoveredNoticeChanged);
    afterCrash->showSessionRecoveredNoticeIfNeeded();
    EXPECT_TRUE(afterCrash->showSessionRecoveredNotice());
    ASSERT_TRUE(waitUntil([&] { return !afterCrash->showSessionRecoveredNotice(); }));
    // One signal for the notice appearing and one for it going away on its own.
    EXPECT_EQ(noticeChanges.count(), 2);

    // Termination: the session is written while the flag is still false, then the flag turns true.
    QVariant flagWhileWriting;
    // The provider runs in the middle of the shutdown save, so it can record the flag at that
    // moment. If the flag turned true first, a crash during the save would pass for a normal end.
    afterCrash->setSessionSnapshotProvider([&] {
        flagWhileWriting = Settings::open().value(cleanKey);
        return sessionWithTabs(1);
    });
    afterCrash->markCleanShutdown();
    EXPECT_EQ(flagWhileWriting, QVariant(false));
    EXPECT_TRUE(QFile::exists(afterCrash->sessionPath()));
    EXPECT_TRUE(Settings::open().value(cleanKey).toBool());
    EXPECT_FALSE(makeManager()->previousRunEndedUnexpectedly());
}

TEST_F(RecoveryFixture, TheNoticeStaysSevenSecondsAtTheRealDuration)
{
    // A stored false is all the next manager needs to see a crash, so no earlier run has to be
    // played through.
    Settings::open().setValue(cleanKey, false);
    auto manager = makeManager();
    QElapsedTimer elapsed;
    // Timing starts before the notice is shown, so the lower bound cannot fail through a late
    // start of the measurement.
    elapsed.start();
    manager->showSessionRecoveredNoticeIfNeeded();
    ASSERT_TRUE(manager->showSessionRecoveredNotice());
    ASSERT_TRUE(waitUntil([&] { return !manager->showSessionRecoveredNotice(); }, 10000));
    EXPECT_GE(elapsed.elapsed(), 7000);
    EXPECT_LT(elapsed.elapsed(), 8500);
}

TEST_F(RecoveryFixture, FlagAndSessionSurviveIntoTheNextProcess)
{
    Settings::open().sync();
    // The process is passed in by reference because a QProcess cannot be copied, and because it
    // has to live on in the test while its output is read.
    const auto run = [&](const QUuid &tab, const char *mode, QProcess &process) {
        process.setProgram(QStringLiteral(SESSION_HELPER));
        process.setArguments({ folder.path(), SessionFormat::uuidText(tab), QString::fromLatin1(mode) });
        process.start();
    };
    // Stops waiting when the helper ends as well. A helper that dies early then gives a wrong or
    // empty line and a failed comparison, not a wait for output that cannot come.
    const auto nextLine = [](QProcess &process) {
        waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; });
        return process.readLine().trimmed();
    };
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    const auto finished
        = [](QProcess &process) { return process.state() == QProcess::NotRunning || process.waitForFinished(10000); };
    const QUuid crashed = QUuid::createUuid();
    const QUuid served = QUuid::createUuid();

    QProcess first;
    // The first helper finds neither flag nor session. It saves its tab and leaves with code 3
    // without a clean shutdown, which sets the scene for the second.
    run(crashed, "crash", first);
    EXPECT_EQ(nextLine(first), "unexpected=0 loaded=none");
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(first.exitCode(), 3);

    QProcess second;
    run(served, "serve", second);
    EXPECT_EQ(nextLine(second), "unexpected=1 loaded=" + SessionFormat::uuidText(crashed).toLatin1());
    // The signal is sent only after this line, when the helper reports that it is up.
    EXPECT_EQ(nextLine(second), "ready");
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    EXPECT_EQ(nextLine(second), "flag-during-save=false");
    ASSERT_TRUE(finished(second));
    // A process killed by the signal would count as a crash exit. A normal exit shows that the
    // helper caught SIGTERM and finished its shutdown save.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);

    // Settings already loaded in this process can be out of date; sync brings in what the helper
    // wrote to the file.
    Settings::open().sync();
    EXPECT_TRUE(Settings::open().value(cleanKey).toBool()) << "read back from the file the other process wrote";
    QProcess third;
    run(QUuid::createUuid(), "report", third);
    // The third run sees a normal end and the tab of the second helper, so that save replaced the
    // session of the crashed one.
    EXPECT_EQ(nextLine(third), "unexpected=0 loaded=" + SessionFormat::uuidText(served).toLatin1());
    ASSERT_TRUE(finished(third));
}

// A save of an earlier run killed with its sidecar beside the file: the start clears it, off the
// GUI thread.
TEST(RecoveryStart, TheStartRemovesTheHiddenCopiesOfKilledSaves)
{
    TempTree tree;
    const QString sidecar = tree.path(QStringLiteral(".notes.txt.corvalent-hex-1"));
    QProcess helper;
    // The helper exits by itself and leaves the hidden file on disk, together with the record that
    // tells a later start where to find it.
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), { QStringLiteral("sidecar"), sidecar });
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    ASSERT_TRUE(QFile::exists(sidecar));
    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());
    ASSERT_EQ(QDir(records).entryList(QDir::Files).size(), 1);

    // Constructing the manager is enough to start the removal. It runs in the background, so the
    // check polls until both the hidden file and its record are gone; a record left behind would
    // be worked through again at each start.
    RecoveryManager recovery(AppPaths::applicationFolder());
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(sidecar) && QDir(records).entryList(QDir::Files).isEmpty(); }));
}
