#include "app/CorvalentMainWindow.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/RemoteTestSupport.h"
#include "support/LocalHTTPServer.h"
#include "support/SshfsMount.h"
#include "views/pane/FilePaneView.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The calling thread's time on a processor and time waiting for one, in nanoseconds, as the kernel
// counts them; nullopt where the kernel keeps no such counts.
std::optional<std::pair<qint64, qint64>> threadSchedulerTimes()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "re");
    if (!file)
        return std::nullopt;
    long long running = 0;
    long long runnable = 0;
    const bool read = std::fscanf(file, "%lld %lld", &running, &runnable) == 2;
    std::fclose(file);
    if (!read)
        return std::nullopt;
    return std::pair<qint64, qint64>(running, runnable);
}

// The longest time the GUI thread's event loop went without answering a timer of 5 ms while it
// was neither running nor waiting for a processor: the time it waited on something, which is what
// a call under the stopped server does. A busy machine stretches the gaps between ticks with run
// queue and slower work, not with waits. Without the kernel's counts every gap counts as waiting.
// The time the test's own calls take counts: they run on the GUI thread.
class EventLoopProbe {
public:
    EventLoopProbe()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceTick.restart();
            const auto times = threadSchedulerTimes();
            qint64 waited = gap;
            if (times && m_lastTimes) {
                const qint64 busyNs = (times->first - m_lastTimes->first) + (times->second - m_lastTimes->second);
                waited = std::max<qint64>(0, gap - busyNs / 1000000);
            }
            m_lastTimes = times;
            m_longestWait = std::max(m_longestWait, waited);
            m_stepWait = std::max(m_stepWait, waited);
            m_stepGap = std::max(m_stepGap, gap);
            ++m_ticks;
        });
        m_lastTimes = threadSchedulerTimes();
        m_sinceTick.start();
        m_ticker.start();
    }

    // Lets the event loop run for some ticks after a step.
    void settle()
    {
        const qint64 until = m_ticks + 10;
        EXPECT_TRUE(waitUntil([&] { return m_ticks >= until; }, 30000));
        m_steps << QStringLiteral("%1/%2").arg(m_stepWait).arg(m_stepGap);
        m_stepWait = 0;
        m_stepGap = 0;
    }

    // The event loop never waited a second; the message lists each step's longest wait and
    // longest gap between ticks in milliseconds.
    void expectAnswered() const
    {
        EXPECT_LT(m_longestWait, 1000) << "the GUI thread waited; longest wait/gap of each step (ms): "
                                       << m_steps.join(QLatin1Char(' ')).toStdString();
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    std::optional<std::pair<qint64, qint64>> m_lastTimes;
    qint64 m_longestWait = 0;
    qint64 m_stepWait = 0;
    qint64 m_stepGap = 0;
    QStringList m_steps;
    qint64 m_ticks = 0;
};

} // namespace

// A folder on an sshfs mount of a private loopback sshd, whose sshd is stopped (SIGSTOP) while a
// real window shows it in one pane: every call under the mount blocks until the mount goes.
class StalledMountTest : public RemoteTest {
protected:
    void TearDown() override { m_mount.reset(); }

    bool mount(const SFTPFixtures &f, const QString &remoteFolder)
    {
        m_mount = std::make_unique<SshfsMount>(f);
        if (!m_mount->mount(remoteFolder))
            return false;
        m_mountPoint = m_mount->path();
        return true;
    }

    void pause() { m_mount->pause(); }
    void resume() { m_mount->resume(); }
    void release() { m_mount->release(); }

    void expectDownloadWaitsAnswering(const SFTPFixtures &f, const QString &name,
        const std::function<void(PaneViewModel &server, PaneViewModel &local, const QUrl &address)> &start);

    QString m_mountPoint;

private:
    std::unique_ptr<SshfsMount> m_mount;
};

TEST_F(StalledMountTest, TheWindowKeepsAnsweringAndThePaneReportsTheTimeOut)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remote = writableFolder(f.passwordUserHome, f.passwordUser);
    for (int i = 0; i < 5; ++i)
        writeTestFile(remote->path() + QStringLiteral("/remote %1.txt").arg(i), "r");
    giveToUser(remote->path(), f.passwordUser);
    ASSERT_TRUE(mount(f, remote->path()));

    TempTree local;
    for (int i = 0; i < 8; ++i)
        local.writeFile(QStringLiteral("local %1.txt").arg(i), "l");

    FilePaneView::registerWithWindow();
    QPointer<CorvalentMainWindow> window = new CorvalentMainWindow;
    window->show();
    TabsModel &tabs = TabsModel::shared();
    ExplorerTab *tab = tabs.selectedTab();
    const QUuid firstTab = tab->id();
    tab->setDualPane(true);
    PaneViewModel &left = *tab->leftPane();
    PaneViewModel &right = *tab->rightPane();
    left.navigate(QUrl::fromLocalFile(local.path()));
    right.navigate(QUrl::fromLocalFile(m_mountPoint));
    ASSERT_TRUE(waitUntil([&] { return left.items().size() == 8 && right.items().size() == 5; }, 20000));
    tabs.newTab();
    const QUuid secondTab = tabs.selectedID();
    tabs.setSelectedID(firstTab);
    // Once while the server answers, so that what is built on first use (menus, tab content) is
    // not counted below.
    for (QAction *top : window->menuBar()->actions()) {
        top->menu()->popup(window->mapToGlobal(QPoint(10, 10)));
        top->menu()->hide();
    }
    tabs.setSelectedID(secondTab);
    tabs.setSelectedID(firstTab);

    pause();
    right.reload();
    EventLoopProbe probe;

    // Selecting items in either pane: each change asks whether the other pane takes items.
    for (const FileItem &item : left.items()) {
        left.setSelection({ item.url() });
        probe.settle();
    }
    right.setSelection({ right.items().first().url() });
    probe.settle();
    left.selectAll();
    probe.settle();

    // Opening every menu of the menu bar.
    for (QAction *top : window->menuBar()->actions()) {
        QMenu *menu = top->menu();
        ASSERT_TRUE(menu);
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        probe.settle();
        menu->hide();
        probe.settle();
    }

    // Opening the Move menu of each pane's bar: it offers the recent folders, the mount among them.
    for (QToolButton *button : window->findChildren<QToolButton *>()) {
        if (!button->menu() || button->text() != QStringLiteral("Move"))
            continue;
        button->menu()->popup(window->mapToGlobal(QPoint(10, 10)));
        probe.settle();
        button->menu()->hide();
        probe.settle();
    }

    // Switching tabs away and back.
    for (int round = 0; round < 2; ++round) {
        tabs.setSelectedID(secondTab);
        probe.settle();
        tabs.setSelectedID(firstTab);
        probe.settle();
    }

    // A call under the stopped server blocks until the mount goes (the watchdog's 150 s), so a
    // wait on it shows as a wait of seconds.
    probe.expectAnswered();

    // The pane's own listing gives up at its limit and says why.
    ASSERT_TRUE(waitUntil([&] { return right.listingFailed(); }, 45000));
    EXPECT_TRUE(right.errorMessage().value_or(QString()).contains(QStringLiteral("did not answer within 30 seconds")))
        << right.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(right.items().isEmpty());
    delete window;
}

// Ctrl+Z of a rename on the mount while its server is stopped: the rename back waits on the undo
// centre's worker, the window goes on answering, and once the server answers again the step ends,
// the name is back and the pane lists it.
TEST_F(StalledMountTest, UndoWaitsOffTheGUIThreadAndEndsWhenTheMountAnswers)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto remote = writableFolder(f.passwordUserHome, f.passwordUser);
    writeTestFile(remote->path() + QStringLiteral("/before.txt"), "r");
    giveToUser(remote->path(), f.passwordUser);
    ASSERT_TRUE(mount(f, remote->path()));

    FilePaneView::registerWithWindow();
    QPointer<CorvalentMainWindow> window = new CorvalentMainWindow;
    window->show();
    PaneViewModel &pane = *TabsModel::shared().selectedTab()->leftPane();
    pane.navigate(QUrl::fromLocalFile(m_mountPoint));
    const auto listed = [&](const QString &name) {
        return std::any_of(
            pane.items().begin(), pane.items().end(), [&](const FileItem &item) { return item.name == name; });
    };
    ASSERT_TRUE(waitUntil([&] { return listed(QStringLiteral("before.txt")); }, 20000));
    pane.renameItem(pane.items().first(), QStringLiteral("after.txt"));
    ASSERT_TRUE(waitUntil([&] { return listed(QStringLiteral("after.txt")); }, 20000));
    UndoCenter &undo = UndoCenter::shared();
    ASSERT_TRUE(undo.canUndo());
    ASSERT_EQ(undo.undoStack().last().name, QStringLiteral("Rename"));

    QAction *undoAction = nullptr;
    for (QAction *top : window->menuBar()->actions()) {
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == QLatin1String("Undo File Operation"))
                undoAction = action;
        }
    }
    ASSERT_TRUE(undoAction);

    pause();
    EventLoopProbe probe;
    undoAction->trigger();
    probe.settle();
    EXPECT_TRUE(undo.busy());
    EXPECT_FALSE(undo.canUndo());
    for (int i = 0; i < 20; ++i)
        probe.settle();
    EXPECT_TRUE(undo.busy()) << "the rename back waits for the stopped server";
    EXPECT_EQ(undo.undoStack().last().name, QStringLiteral("Rename")) << "the step moves only once its work is done";
    probe.expectAnswered();

    resume();
    ASSERT_TRUE(waitUntil([&] { return !undo.busy(); }, 30000));
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoStack().last().name, QStringLiteral("Rename"));
    EXPECT_TRUE(QFile::exists(m_mountPoint + QStringLiteral("/before.txt")));
    EXPECT_FALSE(QFile::exists(m_mountPoint + QStringLiteral("/after.txt")));
    EXPECT_TRUE(
        waitUntil([&] { return listed(QStringLiteral("before.txt")) && !listed(QStringLiteral("after.txt")); }, 20000))
        << "the pane lists the folder again after the step";
    delete window;
}

TEST_F(StalledMountTest, AnUploadFromTheStalledMountLeavesTheWindowAnswering)
{
    // The upload measures its sources before it starts and reads each as it goes: a source under
    // the stopped server holds a worker until the mount goes, never the GUI thread.
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto mounted = writableFolder(f.passwordUserHome, f.passwordUser);
    writeTestFile(mounted->path() + QStringLiteral("/stuck.txt"), "stuck");
    giveToUser(mounted->path(), f.passwordUser);
    ASSERT_TRUE(mount(f, mounted->path()));
    TempTree local;
    const QString fine = local.writeFile(QStringLiteral("fine.txt"), "fine file");

    const auto destination = writableFolder(f.passwordUserHome, f.passwordUser);
    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    pane.navigate(SFTPConnectionManager::remoteURL(request, destination->path()));
    ASSERT_TRUE(waitUntil([&] { return pane.isRemoteLocation(); }, 20000));

    pause();
    EventLoopProbe probe;
    pane.uploadToSFTP({ QUrl::fromLocalFile(m_mountPoint + QStringLiteral("/stuck.txt")), QUrl::fromLocalFile(fine) },
        FileConflictPolicy::keepBoth, false);
    for (int step = 0; step < 20; ++step)
        probe.settle();
    probe.expectAnswered();
    EXPECT_FALSE(FileOperationQueue::shared().operations().isEmpty()) << "the upload ended under a stalled mount";

    // Once the mount goes, the stuck source fails alone; the byte total is the other file's.
    release();
    ASSERT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }, 60000));
    const FileOperationActivity &done = ProgressCenter::shared().activities().first();
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded 1 item"));
    EXPECT_EQ(done.failedCount, 1);
    EXPECT_EQ(done.totalBytes, 9);
    EXPECT_EQ(done.completedBytes, 9);
    EXPECT_TRUE(pane.errorMessage().value_or(QString()).startsWith(QStringLiteral("stuck.txt: ")))
        << pane.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(readTestFile(destination->path() + QStringLiteral("/fine.txt")), QByteArray("fine file"));
    EXPECT_EQ(entryNames(destination->path()), QStringList { QStringLiteral("fine.txt") });
}

// A download into the mount: the target folder is looked at before anything arrives, which under
// the stopped server holds a worker, never the GUI thread. `start` gets a pane on a served folder
// holding `name`, a pane on the mount, and the address of `name` on a web server. Once the server
// answers again the download ends with the file in the mount's folder, or the pane that started it
// says why not.
void StalledMountTest::expectDownloadWaitsAnswering(const SFTPFixtures &f, const QString &name,
    const std::function<void(PaneViewModel &server, PaneViewModel &local, const QUrl &address)> &start)
{
    const auto mounted = writableFolder(f.passwordUserHome, f.passwordUser);
    giveToUser(mounted->path(), f.passwordUser);
    ASSERT_TRUE(mount(f, mounted->path()));
    const QByteArray contents = name.toUtf8() + " contents";
    const auto served = writableFolder(f.passwordUserHome, f.passwordUser);
    writeTestFile(served->path() + QLatin1Char('/') + name, contents);
    giveToUser(served->path(), f.passwordUser);
    LocalHTTPServer web;
    web.setResponse(QLatin1Char('/') + name, { "200 OK", {}, contents, false });

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    PaneViewModel server(std::nullopt, nullptr, manager.get());
    server.navigate(SFTPConnectionManager::remoteURL(request, served->path()));
    ASSERT_TRUE(waitUntil([&] { return server.items().size() == 1; }, 20000));
    server.selectAll();
    PaneViewModel local(std::nullopt, nullptr, manager.get());
    local.navigate(QUrl::fromLocalFile(m_mountPoint));
    ASSERT_TRUE(waitUntil([&] { return local.currentURL() == QUrl::fromLocalFile(m_mountPoint); }, 20000));

    pause();
    EventLoopProbe probe;
    start(server, local, web.url(QLatin1Char('/') + name));
    ASSERT_TRUE(waitUntil([] { return !FileOperationQueue::shared().operations().isEmpty(); }, 20000));
    for (int step = 0; step < 20; ++step)
        probe.settle();
    probe.expectAnswered();
    EXPECT_FALSE(FileOperationQueue::shared().operations().isEmpty()) << "the download ended under a stalled mount";

    resume();
    ASSERT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }, 60000));
    // The mount's own folder: should sshfs lose its connection meanwhile, the folder it covered.
    const QString arrived = m_mountPoint + QLatin1Char('/') + name;
    if (QFileInfo::exists(arrived)) {
        EXPECT_EQ(readTestFile(arrived), contents);
    } else {
        const QString said = server.errorMessage().value_or(QString()) + local.errorMessage().value_or(QString());
        EXPECT_TRUE(said.contains(name)) << said.toStdString();
    }
}

TEST_F(StalledMountTest, ADownloadOfTheSelectionIntoTheStalledMountLeavesTheWindowAnswering)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    expectDownloadWaitsAnswering(
        f, QStringLiteral("downloaded.txt"), [this](PaneViewModel &server, PaneViewModel &, const QUrl &) {
            server.downloadSelection(false, QUrl::fromLocalFile(m_mountPoint));
        });
}

TEST_F(StalledMountTest, ACopyFromAServerPaneIntoTheStalledMountLeavesTheWindowAnswering)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    expectDownloadWaitsAnswering(
        f, QStringLiteral("copied.txt"), [this](PaneViewModel &server, PaneViewModel &, const QUrl &) {
            server.copySelectionTo(QUrl::fromLocalFile(m_mountPoint));
        });
}

TEST_F(StalledMountTest, AWebAddressPastedIntoTheStalledMountLeavesTheWindowAnswering)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    expectDownloadWaitsAnswering(f, QStringLiteral("pasted.txt"),
        [](PaneViewModel &, PaneViewModel &local, const QUrl &address) { local.pasteWebURL(address); });
}
