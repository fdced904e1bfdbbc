#include "RemoteTestSupport.h"

#include "remote/SFTPUploadSidecars.h"
#include "remote/SSHConnection.h"
#include "support/FaultProxy.h"
#include "support/ScopedMount.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

} // namespace

// A private server behind a proxy of the test's own, which every connection of the manager
// (the session's and a transfer's extra ones) passes.
class RemoteFaultLinkTest : public RemoteFolderTest {
protected:
    void startBehindProxy(const SFTPFixtures &f, SFTPTimeLimits limits = {})
    {
        server = std::make_unique<PrivateSSHServer>(f);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        ASSERT_TRUE(proxy.start(server->port()));
        connect(f, proxy.port(), limits);
    }

    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    // Runs `transfer` to its end, within `limitMs`; gives its failure text, empty on success.
    static QString outcome(QCoro::Task<void> transfer, int limitMs)
    {
        const BackgroundTransfer running(std::move(transfer));
        EXPECT_TRUE(waitUntil([&] { return running.finished; }, limitMs)) << "the transfer never ended";
        return running.failure;
    }

    std::unique_ptr<PrivateSSHServer> server;
    FaultProxy proxy;
    TempTree tree;
};

// Shortened keep-alive limits: the real ones (45 s and 30 s) only stretch the waits.
SFTPTimeLimits quickKeepAlive()
{
    SFTPTimeLimits limits;
    limits.keepAliveInterval = 1s;
    limits.keepAliveProbe = 2s;
    return limits;
}

TEST_F(RemoteFaultLinkTest, AStalledUploadEndsWithTheTimeOutAndItsSidecarGoesAtTheNextSession)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startBehindProxy(f, quickKeepAlive());
    // Large enough for extra connections, which stall with the session's.
    writeLargeFile(tree.path("big.bin"), qint64(64) << 20);
    proxy.stallAfter(25'000'000);

    EXPECT_EQ(outcome(manager->uploadItem(local("big.bin"), at("big.bin")), 90000), timedOutText);
    EXPECT_FALSE(QFileInfo::exists(root + "/big.bin"));

    // Whatever the stalled connections could not remove goes once the server answers again.
    proxy.resume();
    awaitTask(manager->listDirectory(at(""), true));
    EXPECT_TRUE(waitUntil([&] { return entryNames(root).isEmpty(); }, 20000))
        << entryNames(root).join(", ").toStdString();
}

TEST_F(RemoteFaultLinkTest, ACutUploadLeavesNoSidecarAfterTheReconnect)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startBehindProxy(f);
    // A name like ours that this application did not make stays.
    const QString stranger = ".notes.corvalent-upload-0A1B2C3D-0000-4000-8000-000000000000";
    layOut({}, { stranger });
    writeLargeFile(tree.path("up.bin"), qint64(16) << 20);
    proxy.cutAfter(4'000'000);

    EXPECT_FALSE(outcome(manager->uploadItem(local("up.bin"), at("up.bin")), 60000).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/up.bin"));

    // The cut connection could not remove the sidecar; the next session does.
    awaitTask(manager->listDirectory(at(""), true));
    EXPECT_TRUE(waitUntil([&] { return entryNames(root) == QStringList { stranger }; }, 20000))
        << entryNames(root).join(", ").toStdString();
}

TEST_F(RemoteFaultLinkTest, ASlowButWorkingLinkKeepsItsTransfers)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // The keep-alive looks every second and allows two for an answer, while each direction moves
    // 200 kB/s: a probe that waited behind the transfer would end it.
    startBehindProxy(f, quickKeepAlive());
    const QByteArray contents = patterned(qint64(4) << 20);
    tree.writeFile("slow.bin", contents);
    proxy.throttle(200'000);

    EXPECT_EQ(outcome(manager->uploadItem(local("slow.bin"), at("slow.bin")), 120000), QString());
    EXPECT_EQ(readTestFile(root + "/slow.bin"), contents);
    EXPECT_EQ(outcome(manager->downloadItem(at("slow.bin"), local("back.bin")), 120000), QString());
    EXPECT_EQ(tree.read("back.bin"), contents);
    EXPECT_EQ(manager->sessionKeys(), QStringList { request.sessionKey() });
}

// A full disk on the server fails the session's own stream part-way; then the target appears on
// the server just before the sidecar would take its name. Neither leaves the sidecar behind.
TEST_F(RemoteFaultLinkTest, AFailedUploadRemovesItsSidecar)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startBehindProxy(f);
    const QString small = root + "/small";
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m,mode=0777"), 0)
        << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { detachMount(small); });
    tree.writeFile("big.bin", patterned(3 << 20));
    EXPECT_FALSE(outcome(manager->uploadItem(local("big.bin"), at("small/big.bin")), 60000).isEmpty());
    EXPECT_EQ(entryNames(small), QStringList());

    tree.writeFile("mine.txt", "mine");
    manager->setReplaceRenameObserver([&](const QString &from, const QString &to) {
        if (from.contains(QStringLiteral(".corvalent-upload-")))
            writeTestFile(to, "theirs");
    });
    EXPECT_FALSE(outcome(manager->uploadItem(local("mine.txt"), at("mine.txt")), 60000).isEmpty());
    EXPECT_EQ(readTestFile(root + "/mine.txt"), QByteArray("theirs"));
    EXPECT_EQ(entryNames(root), QStringList({ "mine.txt", "small" }));
}

TEST(UploadSidecarsTest, OnlyTheSidecarThatWasMadeCountsAsOurs)
{
    const QString name = "/home/u/.report.pdf.corvalent-upload-0A1B2C3D-0000-4000-8000-000000000000";
    const auto found = [](quint32 type, quint64 size) {
        SFTPEntryAttributes attributes;
        attributes.permissions = type | 0644;
        attributes.size = size;
        return attributes;
    };
    struct Case {
        const char *what;
        SFTPUploadSidecars::Entry entry;
        SFTPEntryAttributes attributes;
        bool ours;
    };
    const Case cases[] = {
        { "a partly written file", { "k", name, false, 100 }, found(S_IFREG, 40), true },
        { "a complete file", { "k", name, false, 100 }, found(S_IFREG, 100), true },
        { "a larger file", { "k", name, false, 100 }, found(S_IFREG, 101), false },
        { "a link", { "k", name, false, 100 }, found(S_IFLNK, 10), false },
        { "a folder for a file", { "k", name, false, 100 }, found(S_IFDIR, 10), false },
        { "a folder", { "k", name, true, 0 }, found(S_IFDIR, 4096), true },
        { "a file for a folder", { "k", name, true, 0 }, found(S_IFREG, 0), false },
        { "another name", { "k", "/home/u/report.pdf", false, 100 }, found(S_IFREG, 40), false },
        { "a lower-case identifier",
            { "k", "/home/u/.a.corvalent-upload-0a1b2c3d-0000-4000-8000-000000000000", false, 100 }, found(S_IFREG, 40),
            false },
        { "no type", { "k", name, false, 100 }, SFTPEntryAttributes {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SFTPUploadSidecars::stillOurs(c.entry, c.attributes), c.ours);
    }
}

TEST(UploadSidecarsTest, TheRecordOutlivesTheProcessAndKeepsWhatItCannotRead)
{
    TempTree tree;
    const QString file = tree.path("record.json");
    const SFTPUploadSidecars::Entry first { "u@h:22", "/a/.x.corvalent-upload-1", false, 5 };
    const SFTPUploadSidecars::Entry second { "u@h:22", "/a/.y.corvalent-upload-2", true, 0 };
    {
        SFTPUploadSidecars records(file);
        awaitTask(records.remember(first));
        awaitTask(records.remember(second));
        // In use by this process: not left over.
        EXPECT_EQ(awaitTask(records.leftOver("u@h:22")), QList<SFTPUploadSidecars::Entry>());
        awaitTask(records.release(second.server, second.path, true));
    }
    SFTPUploadSidecars reread(file);
    EXPECT_EQ(awaitTask(reread.leftOver("u@h:22")), QList<SFTPUploadSidecars::Entry> { first });
    EXPECT_EQ(awaitTask(reread.leftOver("other@h:22")), QList<SFTPUploadSidecars::Entry>());

    writeTestFile(file, "{not json");
    SFTPUploadSidecars damaged(file);
    EXPECT_EQ(awaitTask(damaged.leftOver("u@h:22")), QList<SFTPUploadSidecars::Entry>());
    EXPECT_EQ(entryNames(tree.path()).filter("record.json.unreadable.").size(), 1);
}

// A call made on a connection that is closed or shut down ends at once with its error, never
// waiting for a worker that has gone.
TEST(SSHConnectionTest, CallsOnAnEndedConnectionFailAtOnce)
{
    for (const bool timedOut : { false, true }) {
        SCOPED_TRACE(timedOut);
        SSHConnection connection;
        if (timedOut)
            connection.abort(true);
        connection.close();
        // The worker ends once its queue is empty: by the later rounds it has certainly gone.
        for (int round = 0; round < 20; ++round) {
            QFuture<bool> removal = connection.removeFile(QStringLiteral("/x"));
            ASSERT_TRUE(waitUntil([&] { return removal.isFinished(); })) << "round " << round;
            try {
                removal.waitForFinished();
                ADD_FAILURE() << "a call on a closed connection succeeded";
            } catch (const AppError &error) {
                if (timedOut) {
                    EXPECT_EQ(error.message(), timedOutText);
                }
            }
        }
    }
}
