#include "RemoteTestSupport.h"

#include "remote/SFTPUploadSidecars.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

// A private server with one session of the password user, and that session's home.
struct Connected {
    std::unique_ptr<PrivateSSHServer> server;
    SFTPConnectionRequest request;
    QUrl home;
};

} // namespace

class RemoteUpkeepTest : public RemoteTest {
protected:
    Connected connectPrivate(const SFTPFixtures &f, SFTPTimeLimits limits = {})
    {
        Connected connected;
        connected.server = std::make_unique<PrivateSSHServer>(f);
        EXPECT_TRUE(connected.server->start()) << connected.server->log().toStdString();
        makeManager(limits);
        connected.request = passwordRequest(f, connected.server->port());
        connected.home = awaitTask(manager->connect(connected.request));
        return connected;
    }

    int signIns(const PrivateSSHServer &server) const
    {
        return int(server.log().count(QLatin1String("Accepted password")));
    }
};

TEST_F(RemoteUpkeepTest, AStalledListingTimesOutAndTheNextCallReconnects)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    SFTPTimeLimits limits;
    limits.listDirectory = 1s;
    Connected c = connectPrivate(f, limits);
    const QString key = c.request.sessionKey();
    awaitTask(manager->listDirectory(c.home, true));

    c.server->pauseConnections();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureText(manager->listDirectory(c.home, true)), timedOutText);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(waitUntil([&] { return !activity.onlineIdentifiers().contains(key); }));
    EXPECT_TRUE(manager->sessionKeys().isEmpty());

    c.server->resumeConnections();
    awaitTask(manager->listDirectory(c.home, true));
    EXPECT_EQ(manager->sessionKeys(), QStringList { key });
    EXPECT_EQ(signIns(*c.server), 2);
}

TEST_F(RemoteUpkeepTest, ADroppedConnectionIsReopenedOnceForConcurrentCalls)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    Connected c = connectPrivate(f);
    // A folder of the test's own: other tests add and remove folders in the home meanwhile.
    const auto folder = readableFolder(f.passwordUserHome);
    QFile(folder->filePath(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    QUrl url = c.home;
    url.setPath(folder->path());
    const QList<SFTPRemoteItem> before = awaitTask(manager->listDirectory(url, true));
    ASSERT_EQ(before.size(), 1);
    c.server->killConnections();
    ASSERT_TRUE(waitUntil([&] { return c.server->connectionCount() == 0; }));

    // A call that fails is counted as finished with its error: left out, it would only show as a
    // wait that ran out, hiding what went wrong.
    QList<QList<SFTPRemoteItem>> results;
    QStringList failures;
    const auto list = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<QList<SFTPRemoteItem>> listing = manager->listDirectory(url, true);
            results.append(co_await std::move(listing));
        } catch (const AppError &error) {
            failures.append(error.message());
        }
    };
    list();
    list();
    list();
    ASSERT_TRUE(waitUntil([&] { return results.size() + failures.size() == 3; }, 20000));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    for (const QList<SFTPRemoteItem> &items : results)
        EXPECT_EQ(items, before);
    EXPECT_EQ(signIns(*c.server), 2);
}

TEST_F(RemoteUpkeepTest, DisconnectEndsTheSessionForGood)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    Connected c = connectPrivate(f);
    const QString key = c.request.sessionKey();
    EXPECT_TRUE(activity.onlineIdentifiers().contains(key));
    awaitTask(manager->disconnect(key));
    EXPECT_FALSE(activity.onlineIdentifiers().contains(key));
    EXPECT_EQ(failureText(manager->listDirectory(c.home, false)),
        QStringLiteral("The SFTP connection is no longer active. Connect to the server again."));
    EXPECT_EQ(signIns(*c.server), 1);
    EXPECT_EQ(failureText(manager->listDirectory(QUrl(QStringLiteral("sftp://127.0.0.1/tmp")), false)),
        QStringLiteral("The SFTP address is not valid. Use sftp://host or sftp://user@host/path."));
}

TEST_F(RemoteUpkeepTest, KeepAliveDropsASilentSession)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    SFTPTimeLimits limits;
    limits.keepAliveInterval = 200ms;
    limits.keepAliveProbe = 1s;
    Connected c = connectPrivate(f, limits);
    const QString key = c.request.sessionKey();
    c.server->pauseConnections();
    EXPECT_TRUE(
        waitUntil([&] { return manager->sessionKeys().isEmpty() && !activity.onlineIdentifiers().contains(key); }));
    c.server->resumeConnections();
    awaitTask(manager->listDirectory(c.home, false));
    EXPECT_EQ(signIns(*c.server), 2);
}

// The owner may drop the manager while a probe waits on a silent server: the probe ends with
// the manager, and its check must then leave the manager's freed state alone. Several rounds,
// since without a sanitizer the stale access only sometimes shows.
TEST_F(RemoteUpkeepTest, AManagerDestroyedWhileItsKeepAliveProbeWaitsEndsQuietly)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    SFTPTimeLimits limits;
    limits.keepAliveInterval = 100ms;
    limits.keepAliveProbe = 30s;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Connected c = connectPrivate(f, limits);
        c.server->pauseConnections();
        // Long enough for the first check to send its probe, far within the probe's limit.
        waitUntil([] { return false; }, 500);
        ASSERT_EQ(manager->sessionKeys(), QStringList { c.request.sessionKey() });
        manager.reset();
        waitUntil([] { return false; }, 300);
        c.server->resumeConnections();
    }
}

// The same for a connection being made, first or again: its caller is told it was cancelled,
// and the server's late answer reaches nothing of the manager (a first one would ask about its
// unknown host key).
TEST_F(RemoteUpkeepTest, AManagerDestroyedWhileItConnectsCancelsTheCall)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    for (const bool reconnecting : { false, true }) {
        SCOPED_TRACE(reconnecting ? "reconnecting" : "connecting");
        PrivateSSHServer server(f);
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        makeManager();
        const SFTPConnectionRequest request = passwordRequest(f, server.port());
        QUrl home;
        if (reconnecting) {
            home = awaitTask(manager->connect(request));
            server.killConnections();
            ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
        }
        server.pauseConnections(true);
        const int promptsBefore = int(prompts.size());
        bool ended = false;
        QString failure;
        const auto call = [&]() -> QCoro::Task<void> {
            try {
                if (reconnecting) {
                    QCoro::Task<QList<SFTPRemoteItem>> listing = manager->listDirectory(home, false);
                    co_await std::move(listing);
                } else {
                    QCoro::Task<QUrl> connecting = manager->connect(request);
                    co_await std::move(connecting);
                }
            } catch (const AppError &error) {
                failure = error.message();
            }
            ended = true;
        };
        call();
        waitUntil([] { return false; }, 300);
        ASSERT_FALSE(ended);
        manager.reset();
        EXPECT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(failure, QStringLiteral("The operation was cancelled."));
        server.resumeConnections();
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(prompts.size(), promptsBefore);
    }
}

// And for the removal of a folder an earlier upload left behind, which a new session starts by
// itself: it stops with the manager, leaving the rest for the next session.
TEST_F(RemoteUpkeepTest, AManagerDestroyedWhileItRemovesALeftoverFolderStopsTheRemoval)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const SFTPConnectionRequest request = passwordRequest(f, server.port());
    const auto folder = readableFolder(f.passwordUserHome);
    const QString sidecar
        = folder->filePath(QStringLiteral(".tree.corvalent-upload-0A1B2C3D-0000-4000-8000-000000000000"));
    constexpr int subfolders = 20;
    constexpr int files = 30;
    for (int i = 0; i < subfolders; ++i) {
        const QString subfolder = sidecar + QStringLiteral("/%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(subfolder));
        for (int j = 0; j < files; ++j)
            writeTestFile(subfolder + QStringLiteral("/%1").arg(j), "x");
    }
    giveToUser(folder->path(), f.passwordUser);
    {
        // The record in the application folder, as the earlier upload left it.
        SFTPUploadSidecars records;
        awaitTask(records.remember({ request.sessionKey(), sidecar, true, 0 }));
    }

    makeManager();
    awaitTask(manager->connect(request));
    // Destroyed while files are removed, so that the folder's next step comes after the manager.
    const auto partlyEmptied = [&] {
        for (const QString &name : entryNames(sidecar))
            if (const qsizetype left = entryNames(sidecar + QLatin1Char('/') + name).size(); left > 0 && left < files)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(partlyEmptied));
    manager.reset();
    waitUntil([] { return false; }, 1000);
    EXPECT_FALSE(entryNames(sidecar).isEmpty());

    makeManager();
    awaitTask(manager->connect(request));
    // Some 600 removals, one round trip each: over 20 s on a loaded two-core machine.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(sidecar); }, 120000));
}

// The limits at their real values: a connection whose server accepts the TCP connection but
// never answers, and a listing that never ends.
TEST_F(RemoteUpkeepTest, RealConnectLimit)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    makeManager();
    server.pauseConnections(true);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureText(manager->connect(passwordRequest(f, server.port()))), timedOutText);
    EXPECT_GE(clock.elapsed(), 19900);
    EXPECT_LT(clock.elapsed(), 25000);
}

TEST_F(RemoteUpkeepTest, RealListingLimit)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    Connected c = connectPrivate(f);
    c.server->pauseConnections();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureText(manager->listDirectory(c.home, false)), timedOutText);
    EXPECT_GE(clock.elapsed(), 29900);
    EXPECT_LT(clock.elapsed(), 35000);
}
