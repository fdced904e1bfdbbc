#include "app/CorvalentMainWindow.h"
#include "core/ExplorerTab.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "remote/RemoteTestSupport.h"
#include "views/pane/FilePaneView.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

bool isMountPoint(const QString &path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        if (line.split(' ').value(4) == QFile::encodeName(path))
            return true;
    }
    return false;
}

// The longest time the GUI thread's event loop went without answering a timer of 5 ms, while the
// probe lives. The time the test's own calls take counts: they run on the GUI thread.
class EventLoopProbe {
public:
    EventLoopProbe()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceTick.restart();
            m_longestGap = std::max(m_longestGap, gap);
            m_stepGap = std::max(m_stepGap, gap);
            ++m_ticks;
        });
        m_sinceTick.start();
        m_ticker.start();
    }

    // Lets the event loop run for some ticks after a step.
    void settle()
    {
        const qint64 until = m_ticks + 10;
        EXPECT_TRUE(waitUntil([&] { return m_ticks >= until; }, 30000));
        m_stepGaps << QString::number(m_stepGap);
        m_stepGap = 0;
    }

    qint64 longestGapMs() const { return m_longestGap; }
    // The longest gap of each step, in milliseconds, for the failure message.
    std::string stepGaps() const { return m_stepGaps.join(QLatin1Char(' ')).toStdString(); }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
    qint64 m_stepGap = 0;
    QStringList m_stepGaps;
    qint64 m_ticks = 0;
};

} // namespace

// A folder on an sshfs mount of a private loopback sshd, whose sshd is stopped (SIGSTOP) while a
// real window shows it in one pane: every call under the mount blocks until the mount goes.
class StalledMountTest : public RemoteTest {
protected:
    void TearDown() override
    {
        release();
        if (m_watchdog.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_finished = true;
            }
            m_wake.notify_all();
            m_watchdog.join();
        }
        if (m_sshfs.state() != QProcess::NotRunning) {
            m_sshfs.kill();
            m_sshfs.waitForFinished(10000);
        }
    }

    // Mounts `remoteFolder` of the password user at a folder of the test's own, through sshfs
    // with the server's host key pinned. Stops the server's connections afterwards on `pause`.
    bool mount(const SFTPFixtures &f, const QString &remoteFolder)
    {
        m_server = std::make_unique<PrivateSSHServer>(f);
        if (!m_server->start())
            return false;
        m_mountPoint = m_work.path() + QStringLiteral("/mount");
        QDir().mkpath(m_mountPoint);
        // The server's host key, pinned once its fingerprint is the one the server has.
        const QString knownHosts = m_work.path() + QStringLiteral("/known_hosts");
        QProcess scan;
        scan.start(QStringLiteral("/usr/bin/ssh-keyscan"),
            { QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-p"), QString::number(m_server->port()),
                QStringLiteral("127.0.0.1") });
        if (!scan.waitForFinished(10000))
            return false;
        QFile known(knownHosts);
        if (!known.open(QIODevice::WriteOnly))
            return false;
        known.write(scan.readAllStandardOutput());
        known.close();
        QProcess print;
        print.start(QStringLiteral("/usr/bin/ssh-keygen"), { QStringLiteral("-lf"), knownHosts });
        if (!print.waitForFinished(10000)
            || QString::fromLatin1(print.readAllStandardOutput().split(' ').value(1)) != m_server->hostKeyFingerprint())
            return false;
        m_sshfs.setProgram(QStringLiteral("/usr/bin/sshfs"));
        m_sshfs.setArguments({ f.passwordUser + QStringLiteral("@127.0.0.1:") + remoteFolder, m_mountPoint,
            QStringLiteral("-f"), QStringLiteral("-p"), QString::number(m_server->port()), QStringLiteral("-o"),
            QStringLiteral("password_stdin,dir_cache=no,StrictHostKeyChecking=yes,UserKnownHostsFile=") + knownHosts
                + QStringLiteral(",PreferredAuthentications=password,PubkeyAuthentication=no") });
        m_sshfs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sshfs.start();
        if (!m_sshfs.waitForStarted(10000))
            return false;
        m_sshfs.write(f.password.toUtf8() + '\n');
        m_sshfs.closeWriteChannel();
        // Whatever happens to the test from here on, the mount goes within the limit.
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, 150s, [this] { return m_finished; })) {
                lock.unlock();
                release();
            }
        });
        return waitUntil([&] { return isMountPoint(m_mountPoint); }, 20000);
    }

    void pause() { m_server->pauseConnections(true); }
    void resume() { m_server->resumeConnections(); }

    // Lazily unmounts (a process blocked under the mount is let go), ends sshfs and lets the
    // server go on; safe from any thread, and more than once.
    void release()
    {
        std::lock_guard lock(m_releaseMutex);
        if (m_released || m_mountPoint.isEmpty())
            return;
        m_released = true;
        const QByteArray command = "/usr/bin/fusermount3 -uz '" + QFile::encodeName(m_mountPoint) + "' 2>/dev/null";
        (void)std::system(command.constData());
        if (const qint64 pid = m_sshfs.processId())
            ::kill(pid_t(pid), SIGKILL);
        if (m_server)
            m_server->resumeConnections();
    }

    QString m_mountPoint;

private:
    QTemporaryDir m_work;
    std::unique_ptr<PrivateSSHServer> m_server;
    QProcess m_sshfs;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::mutex m_releaseMutex;
    bool m_released = false;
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

    // Switching tabs away and back.
    for (int round = 0; round < 2; ++round) {
        tabs.setSelectedID(secondTab);
        probe.settle();
        tabs.setSelectedID(firstTab);
        probe.settle();
    }

    // A call under the stopped server blocks until the mount goes (the watchdog's 150 s), so a
    // wait on it shows as a gap of seconds. The bar leaves room for what a loaded two-core machine
    // takes to lay out a tab, which alone has come close to the 100 ms a user would notice.
    EXPECT_LT(probe.longestGapMs(), 1000)
        << "the GUI thread waited; longest gap of each step (ms): " << probe.stepGaps();

    // The pane's own listing gives up at its limit and says why.
    ASSERT_TRUE(waitUntil([&] { return right.listingFailed(); }, 45000));
    EXPECT_TRUE(right.errorMessage().value_or(QString()).contains(QStringLiteral("did not answer within 30 seconds")))
        << right.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(right.items().isEmpty());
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
    EXPECT_LT(probe.longestGapMs(), 1000)
        << "the GUI thread waited; longest gap of each step (ms): " << probe.stepGaps();
    EXPECT_FALSE(FileOperationQueue::shared().operations().isEmpty()) << "the upload ended under a stalled mount";

    // Once the mount goes, the stuck source fails alone; the byte total is the other file's.
    release();
    ASSERT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }, 60000));
    const FileOperationActivity &done = ProgressCenter::shared().activities().first();
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded 1 item(s)"));
    EXPECT_EQ(done.failedCount, 1);
    EXPECT_EQ(done.totalBytes, 9);
    EXPECT_EQ(done.completedBytes, 9);
    EXPECT_TRUE(pane.errorMessage().value_or(QString()).startsWith(QStringLiteral("stuck.txt: ")))
        << pane.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(readTestFile(destination->path() + QStringLiteral("/fine.txt")), QByteArray("fine file"));
    EXPECT_EQ(entryNames(destination->path()), QStringList { QStringLiteral("fine.txt") });
}
