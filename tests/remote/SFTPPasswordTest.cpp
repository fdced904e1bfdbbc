#include "RemoteTestSupport.h"

TEST_F(RemoteTest, SavedPasswordServesTheSameAccountInAnyHostCase)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    CORVALENT_REQUIRE_SECRET_SERVICE(f);
    makeManager();
    SFTPConnectionRequest first = passwordRequest(f);
    first.host = QStringLiteral("LocalHost");
    first.rememberPassword = true;
    const QString key = first.sessionKey();
    EXPECT_EQ(key, QStringLiteral("%1@localhost:%2").arg(f.passwordUser).arg(f.port));
    awaitTask(manager->connect(first));
    EXPECT_EQ(awaitTask(SFTPConnectionManager::loadSavedPassword(key)), f.password);

    // Same account, other spelling of the host, no password: the saved one signs in.
    SFTPConnectionRequest second = passwordRequest(f);
    second.host = QStringLiteral("localhost");
    second.password.reset();
    const QUrl home = awaitTask(manager->connect(second));
    EXPECT_EQ(home.path(), f.passwordUserHome);
    const std::optional<QString> sameKey = SFTPConnectionManager::sessionKey(
        QUrl(QStringLiteral("sftp://%1@LOCALHOST:%2/x").arg(f.passwordUser).arg(f.port)));
    ASSERT_TRUE(sameKey);
    EXPECT_EQ(awaitTask(SFTPConnectionManager::loadSavedPassword(*sameKey)), f.password);

    // Another port or another user is another item.
    EXPECT_FALSE(awaitTask(SFTPConnectionManager::loadSavedPassword(
        QStringLiteral("%1@localhost:%2").arg(f.passwordUser).arg(f.port + 1))));
    EXPECT_FALSE(awaitTask(
        SFTPConnectionManager::loadSavedPassword(QStringLiteral("x%1@localhost:%2").arg(f.passwordUser).arg(f.port))));

    // Saving again replaces the one item.
    awaitTask(SFTPConnectionManager::savePassword(QStringLiteral("changed"), key));
    EXPECT_EQ(awaitTask(SFTPConnectionManager::loadSavedPassword(key)), QStringLiteral("changed"));
    awaitTask(SFTPConnectionManager::savePassword(f.password, key));

    // Without the saved item a reconnect of a request that had no password cannot sign in.
    awaitTask(SFTPConnectionManager::deleteSavedPassword(key));
    EXPECT_FALSE(awaitTask(SFTPConnectionManager::loadSavedPassword(key)));
    awaitTask(manager->invalidateSession(key));
    EXPECT_EQ(failureText(manager->listDirectory(home, false)),
        QStringLiteral("The SFTP connection dropped and could not be re-established: Enter the SSH password or use a "
                       "password saved in the system keyring."));
}

// The keyring gets a password only when the user asked for it to be saved, and a key's sign-in
// puts nothing there.
TEST_F(RemoteTest, APasswordIsSavedOnlyWhenAskedAndAKeySavesNothing)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    CORVALENT_REQUIRE_SECRET_SERVICE(f);
    // A server of its own: no other test saves under its port.
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    makeManager();
    SFTPConnectionRequest byPassword = passwordRequest(f, server.port());
    SFTPConnectionRequest byKey = keyRequest(f, server.port());
    for (const bool remember : { false, true }) {
        SCOPED_TRACE(remember ? "saved" : "not saved");
        byPassword.rememberPassword = remember;
        byKey.rememberPassword = remember;
        awaitTask(manager->connect(byPassword));
        awaitTask(manager->connect(byKey));
        EXPECT_EQ(awaitTask(SFTPConnectionManager::loadSavedPassword(byPassword.sessionKey())),
            remember ? std::optional<QString>(f.password) : std::nullopt);
        EXPECT_FALSE(awaitTask(SFTPConnectionManager::loadSavedPassword(byKey.sessionKey())));
    }
    awaitTask(SFTPConnectionManager::deleteSavedPassword(byPassword.sessionKey()));
}
