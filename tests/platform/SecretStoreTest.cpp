/*
 * Checks that secrets go to the session's Secret Service and nowhere else. The first test takes
 * one account through missing, written, read and removed, and needs a live service. The second
 * points the session bus at a path with no bus and expects a failed write and an empty read.
 */
#include "platform/SecretStore.h"
#include "platform/AppError.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString service = QStringLiteral("net.tulvo.Corvalent.test");

bool haveSecretService()
{
    const std::optional<SFTPFixtures> fixtures = sftpFixtures();
    return fixtures && fixtures->secretService;
}

} // namespace

TEST(SecretStore, WritesReadsAndRemovesOneItemPerAccount)
{
    if (!haveSecretService()) {
        // In CI a missing service is a failure, so a broken setup cannot pass as a skipped test.
        if (runningInCI())
            FAIL() << "CI=true but no Secret Service";
        GTEST_SKIP() << "no Secret Service (run the tests through scripts/test-servers)";
    }
    // The process id keeps runs apart, since the first read must find no item.
    const QString account = QStringLiteral("ann@example.com:%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(awaitTask(SecretStore::read(service, account)));
    awaitTask(SecretStore::write(service, account, QStringLiteral("pässword")));
    EXPECT_EQ(awaitTask(SecretStore::read(service, account)), QStringLiteral("pässword"));
    // A longer account with the same beginning must not match.
    EXPECT_FALSE(awaitTask(SecretStore::read(service, account + QStringLiteral("0"))));
    awaitTask(SecretStore::remove(service, account));
    EXPECT_FALSE(awaitTask(SecretStore::read(service, account)));
    awaitTask(SecretStore::remove(service, account)); // a missing item is no error
}

TEST(SecretStore, WithoutAKeyringNothingIsStoredAnywhere)
{
    // A bus with no Secret Service on it: the write fails rather than falling back to a file.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_THROW(awaitTask(SecretStore::write(service, QStringLiteral("a@b:22"), QStringLiteral("pw"))), AppError);
    EXPECT_FALSE(awaitTask(SecretStore::read(service, QStringLiteral("a@b:22"))));
    QDir home(qEnvironmentVariable("HOME"));
    // Folders pass; a regular file directly in HOME fails the test.
    for (const QString &name : home.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(QFileInfo(home.filePath(name)).isFile()) << name.toStdString();
}
