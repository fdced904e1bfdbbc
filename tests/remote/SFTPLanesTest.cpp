#include "RemoteTestSupport.h"

#include "remote/SFTPTransferRanges.h"
#include "support/ScriptedSFTPServer.h"

#include <QFile>

#include <atomic>
#include <thread>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(TransferRangesTest, RangesTileTheFileOnceAndTheLastRunsToTheEnd)
{
    struct Case {
        quint64 size, rangeBytes;
        int ranges;
    };
    for (const Case &c : { Case { 0, 10, 1 }, Case { 10, 10, 1 }, Case { 11, 10, 2 }, Case { 35, 10, 4 },
             Case { 35, ~quint64(0), 1 } }) {
        SCOPED_TRACE(c.size);
        SFTPTransferRanges ranges(c.size, c.rangeBytes);
        quint64 next = 0;
        int count = 0;
        while (const std::optional<SFTPTransferRanges::Range> range = ranges.take(count % 3)) {
            EXPECT_EQ(range->begin, next);
            EXPECT_EQ(range->last, range->end == c.size);
            next = range->end;
            ++count;
        }
        EXPECT_EQ(count, c.ranges);
        EXPECT_EQ(next, c.size);
        EXPECT_TRUE(ranges.hasTaken(0));
        EXPECT_EQ(ranges.hasTaken(1), c.ranges > 1);
    }

    // A file that ended early hands out nothing beyond its end; stop() ends all handing out.
    SFTPTransferRanges shrunk(100, 10);
    ASSERT_TRUE(shrunk.take(0));
    ASSERT_TRUE(shrunk.take(1));
    shrunk.endedAt(18);
    shrunk.endedAt(15);
    // A later answer further on does not move the end back out.
    shrunk.endedAt(17);
    EXPECT_FALSE(shrunk.take(0));
    EXPECT_EQ(shrunk.end(), std::optional<quint64>(15));
    // An end right where the handing out stands, or at the start: nothing more either.
    for (const quint64 end : { quint64(20), quint64(0) }) {
        SFTPTransferRanges cut(100, 10);
        ASSERT_TRUE(cut.take(0));
        ASSERT_TRUE(cut.take(1));
        cut.endedAt(end);
        EXPECT_FALSE(cut.take(2)) << end;
        EXPECT_EQ(cut.end(), std::optional<quint64>(end));
    }
    SFTPTransferRanges stopped(100, 10);
    stopped.stop();
    EXPECT_FALSE(stopped.take(0));
}

// Stops `processes` the moment a file whose name holds `part` is first written in `folder`, from a
// thread of its own: however long the test's own thread waits for its turn on a loaded machine, the
// connection they serve has then moved next to nothing. Not at its creation: a server stopped
// then might not yet have answered the request that made it.
class StopOnFirstWrite {
public:
    StopOnFirstWrite(const QString &folder, const QByteArray &part, const QList<qint64> &processes)
        : m_inotify(::inotify_init1(IN_CLOEXEC))
        , m_quit(::eventfd(0, EFD_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_MODIFY), 0);
        EXPECT_FALSE(processes.isEmpty());
        m_thread = std::thread([this, part, processes] { watch(part, processes); });
    }
    ~StopOnFirstWrite()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_quit, &one, sizeof one);
        m_thread.join();
        ::close(m_inotify);
        ::close(m_quit);
    }
    StopOnFirstWrite(const StopOnFirstWrite &) = delete;
    StopOnFirstWrite &operator=(const StopOnFirstWrite &) = delete;

    bool stopped() const { return m_stopped; }

private:
    void watch(const QByteArray &part, const QList<qint64> &processes)
    {
        alignas(inotify_event) char buffer[4096];
        pollfd watched[2] = { { m_inotify, POLLIN, 0 }, { m_quit, POLLIN, 0 } };
        for (;;) {
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[1].revents & POLLIN)
                return;
            const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && QByteArray(event->name).contains(part)) {
                    for (qint64 pid : processes)
                        ::kill(pid_t(pid), SIGSTOP);
                    m_stopped = true;
                    return;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_inotify;
    int m_quit;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

// A private server, whose log tells how many connections signed in, and a lane policy that
// sends files from 1 MiB on over `extraLanes` more connections. With one, the connection the
// server accepted last is the lane's while it starts.
class RemoteLanesTest : public RemoteFolderTest {
protected:
    void startPrivate(const SFTPFixtures &f, int extraLanes, SFTPTimeLimits limits = {})
    {
        server = std::make_unique<PrivateSSHServer>(f);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        connect(f, server->port(), limits);
        SFTPLanePolicy policy;
        policy.threshold = 1024 * 1024;
        policy.extraLanes = extraLanes;
        policy.rangeBytes = 1024 * 1024;
        manager->setLanePolicy(policy);
        manager->setLaneObserver([this] {
            ++lanesStarted;
            if (onLaneStart)
                onLaneStart();
        });
        giveToUser(root, f.passwordUser);
    }

    int signIns() const { return int(server->log().count(QStringLiteral("Accepted password"))); }

    // A transfer's sidecar: the file it writes before the result takes its name.
    struct Sidecar {
        QString folder;
        QByteArray part; // of its name
    };
    Sidecar uploadSidecar() const { return { root, ".corvalent-upload-" }; }
    Sidecar downloadSidecar() const { return { tree.path(), ".download" }; }
    static QString sidecarPath(const Sidecar &sidecar)
    {
        return entryContaining(sidecar.folder, QString::fromLatin1(sidecar.part));
    }

    // Runs `transfer`, holding the session's own server process from the moment its sidecar is
    // first written until `lanes` extra lanes have started: they then certainly have part of the file left
    // to move, however fast the session's lane is. `atLaneStart` runs as each lane starts, before
    // the session goes on. Returns the transfer's failure text, empty on success.
    QString transferWithSessionHeld(const std::function<QCoro::Task<void>()> &transfer, const Sidecar &sidecar,
        int lanes, const std::function<void()> &atLaneStart = {})
    {
        bool held = false;
        onLaneStart = [&] {
            if (atLaneStart)
                atLaneStart();
            if (held && lanesStarted == lanes) {
                server->resumeOldestConnection();
                held = false;
            }
        };
        const StopOnFirstWrite stop(sidecar.folder, sidecar.part, server->oldestConnectionProcesses());
        const BackgroundTransfer running(transfer());
        EXPECT_TRUE(waitUntil([&] { return running.finished || stop.stopped(); }, 30000));
        if (stop.stopped()) {
            server->pauseOldestConnection();
            held = lanesStarted < lanes;
            if (!held)
                server->resumeOldestConnection();
        }
        EXPECT_TRUE(waitUntil([&] { return running.finished; }, 60000));
        onLaneStart = nullptr;
        if (held)
            server->resumeOldestConnection();
        return running.failure;
    }

    // Runs `transfer` over the session and one lane. The session's server process is held from the
    // moment its sidecar is first written, the lane's from the moment the lane starts: the lane then takes its
    // part of the file, asks its stopped server for the file and waits. Its server is killed, and the
    // session goes on. Returns the transfer's failure text, empty on success.
    // A lane that had not yet taken its part when it was killed is left out, and the transfer ends
    // well: such a run says nothing, so `result` is removed and it runs again.
    QString transferWithLaneKilledInItsPart(
        const std::function<QCoro::Task<void>()> &transfer, const Sidecar &sidecar, const QString &result)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            bool laneHeld = false;
            onLaneStart = [&] {
                server->pauseNewestConnection();
                laneHeld = true;
            };
            const StopOnFirstWrite stop(sidecar.folder, sidecar.part, server->oldestConnectionProcesses());
            const BackgroundTransfer running(transfer());
            EXPECT_TRUE(waitUntil([&] { return running.finished || stop.stopped(); }, 30000));
            server->pauseOldestConnection();
            EXPECT_TRUE(waitUntil([&] { return running.finished || laneHeld; }, 30000));
            // The lane takes its part without its server, then asks the stopped server for the file.
            if (laneHeld) {
                EXPECT_TRUE(waitUntil([&] { return server->unreadBytesOfNewestConnection() > 0; }));
            }
            const bool saidNothing = running.finished && running.failure.isEmpty();
            // Only a lane that was held: without one the newest connection is the session's.
            if (laneHeld)
                server->killNewestConnection();
            server->resumeOldestConnection();
            EXPECT_TRUE(waitUntil([&] { return running.finished; }, 60000));
            onLaneStart = nullptr;
            if (!saidNothing)
                return running.failure;
            QFile::remove(result);
        }
        ADD_FAILURE() << "the lane was killed before it took its part, in every run";
        return {};
    }

    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    std::unique_ptr<PrivateSSHServer> server;
    TempTree tree;
    int lanesStarted = 0;
    std::function<void()> onLaneStart;
};

TEST_F(RemoteLanesTest, LargeFilesGoUpAndDownIntactOverSeveralConnections)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startPrivate(f, 2);
    const qint64 size = (qint64(64) << 20) + 12'345;
    const QByteArray digest = writeLargeFile(tree.path("big.bin"), size);
    ASSERT_EQ(signIns(), 1);

    EXPECT_EQ(transferWithSessionHeld(
                  [&] { return manager->uploadItem(local("big.bin"), at("big.bin")); }, uploadSidecar(), 2),
        QString());
    EXPECT_EQ(digestOf(root + "/big.bin"), digest);
    EXPECT_EQ(lanesStarted, 2);
    EXPECT_EQ(signIns(), 3);

    lanesStarted = 0;
    EXPECT_EQ(transferWithSessionHeld(
                  [&] { return manager->downloadItem(at("big.bin"), local("back.bin")); }, downloadSidecar(), 2),
        QString());
    EXPECT_EQ(digestOf(tree.path("back.bin")), digest);
    EXPECT_EQ(lanesStarted, 2);
    EXPECT_EQ(signIns(), 5);

    // Below the threshold the session's connection carries the file alone.
    lanesStarted = 0;
    tree.writeFile("small.bin", QByteArray(1024 * 1024 - 1, 's'));
    const int beforeSmall = signIns();
    awaitTask(manager->uploadItem(local("small.bin"), at("small.bin")));
    awaitTask(manager->downloadItem(at("small.bin"), local("small-back.bin")));
    EXPECT_EQ(tree.read("small-back.bin"), QByteArray(1024 * 1024 - 1, 's'));
    EXPECT_EQ(lanesStarted, 0);
    EXPECT_EQ(signIns(), beforeSmall);

    // Only the finished files, on either side.
    EXPECT_EQ(entryNames(root), QStringList({ "big.bin", "small.bin" }));
    EXPECT_EQ(entryNames(tree.path()), QStringList({ "back.bin", "big.bin", "small-back.bin", "small.bin" }));
}

TEST_F(RemoteLanesTest, AKilledLaneFailsTheTransferAndLeavesNoSidecars)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startPrivate(f, 1);
    writeLargeFile(root + "/big.bin", qint64(128) << 20);
    giveToUser(root, f.passwordUser);

    const QString down
        = transferWithLaneKilledInItsPart([&] { return manager->downloadItem(at("big.bin"), local("down.bin")); },
            downloadSidecar(), tree.path("down.bin"));
    EXPECT_TRUE(down.contains(root + "/big.bin")) << down.toStdString();
    EXPECT_EQ(entryNames(tree.path()), QStringList());

    writeLargeFile(tree.path("up.bin"), qint64(128) << 20);
    const QString up = transferWithLaneKilledInItsPart(
        [&] { return manager->uploadItem(local("up.bin"), at("up.bin")); }, uploadSidecar(), root + "/up.bin");
    EXPECT_TRUE(up.contains(QStringLiteral(".up.bin.corvalent-upload-"))) << up.toStdString();
    // The session is still there to remove the part that was written.
    EXPECT_EQ(entryNames(root), QStringList({ "big.bin" }));
    EXPECT_EQ(entryNames(tree.path()), QStringList({ "up.bin" }));
}

TEST_F(RemoteLanesTest, AStalledLaneEndsTheTransferWithTheTimeOut)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    SFTPTimeLimits limits;
    limits.keepAliveInterval = 500ms;
    // Long enough for the session to outlast its hold below, which spans the lane's sign-in: on a
    // loaded machine with sanitizers that alone takes several seconds.
    limits.keepAliveProbe = 12s;
    startPrivate(f, 1, limits);
    writeLargeFile(root + "/big.bin", qint64(128) << 20);
    giveToUser(root, f.passwordUser);
    // The lane's server process stops as the lane begins its part; the session's goes on.
    EXPECT_EQ(transferWithSessionHeld([&] { return manager->downloadItem(at("big.bin"), local("down.bin")); },
                  downloadSidecar(), 1, [this] { server->pauseNewestConnection(); }),
        timedOutText);
    // Only the lane stalled: the session itself is still there.
    EXPECT_TRUE(activity.onlineIdentifiers().contains(request.sessionKey()));
    server->resumeConnections();
    EXPECT_EQ(entryNames(tree.path()), QStringList());
}

TEST_F(RemoteLanesTest, ALaneIsLeftOutWhenTheServerShowsAnotherKey)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startPrivate(f, 2);
    const QByteArray digest = writeLargeFile(root + "/big.bin", qint64(8) << 20);
    giveToUser(root, f.passwordUser);
    ASSERT_EQ(prompts.size(), 1);
    // The session's connection stays with the old key; new connections meet a new one.
    server->replaceHostKey();
    ASSERT_TRUE(server->restartListener()) << server->log().toStdString();

    awaitTask(manager->downloadItem(at("big.bin"), local("big.bin")));
    EXPECT_EQ(digestOf(tree.path("big.bin")), digest);
    EXPECT_EQ(lanesStarted, 0);
    // Never asked about, and no password sent to it.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(signIns(), 0);
}

// A log cut short while it is downloaded: the part asked for where it now ends is answered short,
// and the parts after it with its end. The file ends there, never at a later answer's end.
TEST_F(RemoteLanesTest, AFileTruncatedDuringTheDownloadEndsWhereItWasCut)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startPrivate(f, 1);
    writeLargeFile(root + "/log.bin", qint64(128) << 20);
    giveToUser(root, f.passwordUser);
    qint64 cut = 0;
    // The session's server is held as the lane starts: nothing from well past what it wrote has
    // been answered, and the cut falls inside a read, not at its start.
    const auto truncate = [&] {
        cut = sizeOf(sidecarPath(downloadSidecar())) + (qint64(16) << 20) + 100'000;
        ASSERT_EQ(::truncate(QFile::encodeName(root + "/log.bin").constData(), off_t(cut)), 0);
    };
    EXPECT_EQ(transferWithSessionHeld([&] { return manager->downloadItem(at("log.bin"), local("log.bin")); },
                  downloadSidecar(), 1, truncate),
        QString());
    ASSERT_GT(cut, 0);
    ASSERT_LT(cut, qint64(128) << 20) << "the session had read most of the file before it was held";
    EXPECT_EQ(sizeOf(tree.path("log.bin")), cut);
    EXPECT_EQ(digestOf(tree.path("log.bin")), digestOf(root + "/log.bin"));
}

// A server of our own script that says one thing and reads another.
class LyingServerLanesTest : public RemoteTest {
protected:
    // Serves `contents` with the server's `options`, connects, and downloads it over the session
    // and two lanes (files from 1 MiB on, 1 MiB ranges). Returns the failure text, empty on success.
    QString download(const QByteArray &contents, const QStringList &options)
    {
        const QString served = source.writeFile(QStringLiteral("served.bin"), contents);
        server = std::make_unique<ScriptedSFTPServer>();
        if (!server->start(served, QStringLiteral("lied-to"), options))
            return QStringLiteral("the scripted server did not start");
        makeManager();
        SFTPLanePolicy policy;
        policy.threshold = 1024 * 1024;
        policy.extraLanes = 2;
        policy.rangeBytes = 1024 * 1024;
        manager->setLanePolicy(policy);
        SFTPConnectionRequest request;
        request.host = QStringLiteral("127.0.0.1");
        request.port = server->port();
        request.username = QStringLiteral("anyone");
        request.password = QStringLiteral("lied-to");
        awaitTask(manager->connect(request));
        return failureText(
            manager->downloadItem(SFTPConnectionManager::remoteURL(request, QStringLiteral("/served.bin")),
                QUrl::fromLocalFile(target.path(QStringLiteral("served.bin")))));
    }

    TempTree source;
    TempTree target;
    std::unique_ptr<ScriptedSFTPServer> server;
};

TEST_F(LyingServerLanesTest, TheDownloadHoldsWhatTheServerReadAndNoMore)
{
    struct Case {
        const char *name;
        qint64 size;
        QStringList options;
    };
    const QString claim = QString::number(qint64(40) << 20);
    const Case cases[] = {
        // The first read is answered short and the next with the end: nothing past the short
        // answer is the file's.
        { "shorter than listed", 100'000, { QStringLiteral("--claim"), claim } },
        { "shorter than listed, answers capped", 300'001,
            { QStringLiteral("--claim"), claim, QStringLiteral("--cap"), QStringLiteral("70000") } },
        { "listed right, answers capped", (qint64(3) << 20) + 12'345,
            { QStringLiteral("--cap"), QStringLiteral("100000") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray contents = patterned(c.size);
        EXPECT_EQ(download(contents, c.options), QString());
        EXPECT_EQ(readTestFile(target.path(QStringLiteral("served.bin"))), contents);
        ASSERT_TRUE(QFile::remove(target.path(QStringLiteral("served.bin"))));
    }
}

TEST_F(LyingServerLanesTest, AShortAnswerWhosePartFailsWhenAskedAgainFailsTheDownload)
{
    // Reads come 30,000 bytes at a time; the third of the first part fails.
    const QString failure = download(patterned(100'000),
        { QStringLiteral("--claim"), QString::number(qint64(40) << 20), QStringLiteral("--cap"),
            QStringLiteral("30000"), QStringLiteral("--fail-from"), QStringLiteral("50000") });
    EXPECT_TRUE(failure.contains(QStringLiteral("/served.bin"))) << failure.toStdString();
    // Neither the file nor its part under another name.
    EXPECT_EQ(entryNames(target.path()), QStringList());
}
