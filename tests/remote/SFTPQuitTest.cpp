#include "RemoteTestSupport.h"

#include <QProcess>

// A process that ends right after its last call, while the session is still closing, exits in
// order: the crypto library is not torn down under the worker, nor under the worker's own
// clean-up after it let the process go (the helper holds both up; see ExitOrderProbe.cpp).
TEST_F(RemoteTest, AProcessQuitsCleanlyWhileItsSessionCloses)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // A key without a passphrase: reading it leaves the crypto library untouched until the session
    // itself starts it, the order in which its exit handler comes last.
    QTemporaryDir keys;
    const QString key = keys.filePath(QStringLiteral("id_ed25519"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/ssh-keygen"),
                  { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-C"), QString(), QStringLiteral("-f"), key }),
        0);
    QFile publicKey(key + QStringLiteral(".pub"));
    QFile authorized(f.keyUserHome + QStringLiteral("/.ssh/authorized_keys"));
    ASSERT_TRUE(publicKey.open(QIODevice::ReadOnly));
    if (!authorized.open(QIODevice::Append))
        GTEST_SKIP() << "the server's authorized keys cannot be extended by this user";
    authorized.write(publicKey.readAll());
    authorized.close();

    const auto folder = readableFolder(f.keyUserHome);
    for (int i = 0; i < 3000; ++i)
        QFile(folder->filePath(QStringLiteral("file-%1").arg(i))).open(QIODevice::WriteOnly);
    for (int run = 0; run < 10; ++run) {
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(REMOTE_QUIT_HELPER),
            { f.host, QString::number(f.port), f.keyUser, key, QString(), folder->path() });
        ASSERT_TRUE(helper.waitForFinished(60000)) << "run " << run;
        ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << "run " << run << " crashed";
        ASSERT_EQ(helper.exitCode(), 0) << "run " << run;
    }
}
