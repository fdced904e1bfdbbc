// GLib names a struct member "signals", which Qt defines as a keyword: include GIO first, without it.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/NetworkMount.h"

#include "support/GVfsSFTPMount.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

TEST(NetworkMountTest, WebFoldersAreMountedAsWebDAV)
{
    const std::pair<const char *, const char *> cases[] = {
        { "https://files.example.com/dav", "davs://files.example.com/dav" },
        { "HTTP://files.example.com/", "dav://files.example.com/" },
        { "smb://nas/share", "smb://nas/share" },
        { "ftp://user@files/pub", "ftp://user@files/pub" },
    };
    for (const auto &[address, mounted] : cases)
        EXPECT_EQ(
            NetworkMount::gvfsAddress(QUrl(QString::fromLatin1(address))).toString(), QString::fromLatin1(mounted));
}

TEST(NetworkMountTest, ASchemeWithoutABackendFailsWithGIOsCode)
{
    const QStringList schemes = NetworkMount::supportedSchemes();
    EXPECT_TRUE(schemes.contains(QStringLiteral("file")));
    EXPECT_FALSE(schemes.contains(QStringLiteral("nosuchscheme")));
    const NetworkMount::Result result = awaitTask(NetworkMount::mount(
        QUrl(QStringLiteral("nosuchscheme://host/share")), QStringLiteral("user"), QStringLiteral("secret")));
    EXPECT_FALSE(result.mountPath);
    // Without GVfs GIO itself refuses the scheme; GVfs answers that nothing can mount it.
    EXPECT_TRUE(result.status == G_IO_ERROR_NOT_SUPPORTED || result.status == G_IO_ERROR_NOT_MOUNTED) << result.status;
}

// Several sheets opened at once ask from several workers; GVfs sets itself up lazily and must
// not be read half-built. The first call in the process is the one that races.
TEST(NetworkMountTest, WorkersAskingForTheSchemesAtOnceAllGetTheSameList)
{
    constexpr int workers = 32;
    std::latch start(workers);
    std::vector<QStringList> answers(workers);
    std::vector<std::thread> threads;
    for (int index = 0; index < workers; ++index)
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            answers[index] = NetworkMount::supportedSchemes();
        });
    for (std::thread &thread : threads)
        thread.join();
    ASSERT_TRUE(answers.front().contains(QStringLiteral("file")));
    for (const QStringList &answer : answers)
        EXPECT_EQ(answer, answers.front());
}

// Against GVfs's own SFTP backend on a private loopback server, inside the test command's session
// bus: the password goes through the mount operation and the share is reached through gvfs-fuse.
TEST(NetworkMountTest, MountsThroughGVfsWithThePasswordOfTheMountOperation)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    if (!NetworkMount::supportedSchemes().contains(QStringLiteral("sftp"))) {
        if (runningInCI())
            FAIL() << "CI=true but GVfs with its sftp backend is not running on the session bus";
        GTEST_SKIP() << "no GVfs sftp backend on this session bus";
    }
    const GVfsMountTurn turn;
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QUrl address(QStringLiteral("sftp://%1@%2:%3/").arg(f.passwordUser, f.host).arg(server.port()));
    QStringList questions;
    const NetworkMount::QuestionHandler answerFirst
        = [&questions](const QString &message, const QStringList &, std::function<void(std::optional<int>)> answer) {
              questions << message;
              answer(0);
          };

    // A wrong password is offered once, then the mount gives up with GIO's code.
    const NetworkMount::Result refused
        = awaitTask(NetworkMount::mount(address, QString(), QStringLiteral("wrong"), answerFirst));
    EXPECT_FALSE(refused.mountPath);
    EXPECT_NE(refused.status, 0);

    const NetworkMount::Result mounted = awaitTask(NetworkMount::mount(address, QString(), f.password, answerFirst));
    ASSERT_TRUE(mounted.mountPath) << "status " << mounted.status;
    // The folder answers as soon as the mount is reported: the pane goes there at once.
    EXPECT_TRUE(QFileInfo(*mounted.mountPath).isDir());
    const QString marker = QStringLiteral("mounted-%1").arg(server.port());
    QFile file(f.passwordUserHome + QLatin1Char('/') + marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file made behind the mount's back shows once GVfs looks again.
    const QString throughFuse = *mounted.mountPath + f.passwordUserHome + QLatin1Char('/') + marker;
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(throughFuse); }));
    // Mounting again finds the mount that is there.
    EXPECT_EQ(awaitTask(NetworkMount::mount(address, QString(), QString(), answerFirst)).mountPath, mounted.mountPath);

    EXPECT_EQ(awaitTask(NetworkMount::unmount(*mounted.mountPath)), 0);
    QFile::remove(file.fileName());
    EXPECT_FALSE(QFile::exists(throughFuse));
}
