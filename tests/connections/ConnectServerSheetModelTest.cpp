#include "ConnectionsTestSupport.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

// Stands in for GIO in the model's tests of the mount branch (the GIO layer has its own tests
// against GVfs): records each call and finishes when the test says so.
struct FakeMount {
    struct Call {
        QUrl address;
        QString user, password;
    };
    QList<Call> calls;
    std::shared_ptr<QPromise<NetworkMount::Result>> pending;

    ConnectServerSheetModel::MountFunction function()
    {
        return [this](QUrl address, QString user, QString password,
                   NetworkMount::QuestionHandler) -> QCoro::Task<NetworkMount::Result> {
            calls.append({ address, user, password });
            pending = std::make_shared<QPromise<NetworkMount::Result>>();
            pending->start();
            QFuture<NetworkMount::Result> result = pending->future();
            co_return co_await result;
        };
    }
    void finish(NetworkMount::Result outcome)
    {
        pending->addResult(outcome);
        pending->finish();
    }
};

} // namespace

TEST_F(SheetModelTest, AddressDecidesBetweenSFTPAndAMountAndWhatCanBeSaved)
{
    struct Case {
        const char *address;
        const char *username;
        bool sftp, canConnect;
        std::optional<ConnectServerSheetModel::ProfileInput> input;
    };
    using Input = ConnectServerSheetModel::ProfileInput;
    const Case cases[] = {
        { "sftp://", "", true, true, std::nullopt },
        { "  sftp://alice@h:2222/srv \n", "", true, true, Input { {}, "h", 2222, "alice", "/srv" } },
        { "SSH://alice@H", "bob", true, true, Input { {}, "h", 22, "bob", "." } },
        { "sftp://h/x", "", true, true, std::nullopt }, // no user anywhere
        { "sftp://alice@:2222/srv", "", true, true, std::nullopt }, // no server
        { "smb://nas/share", "", false, true, std::nullopt },
        { "server/home", "", false, true, std::nullopt },
        { " \t ", "", false, false, std::nullopt },
    };
    auto model = makeModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        model->setAddress(QString::fromUtf8(c.address));
        model->setUsername(QString::fromUtf8(c.username));
        EXPECT_EQ(model->isSFTPAddress(), c.sftp);
        EXPECT_EQ(model->canConnect(), c.canConnect);
        const auto input = model->profileInput();
        ASSERT_EQ(input.has_value(), c.input.has_value());
        EXPECT_EQ(model->canSaveProfile(), c.input.has_value());
        if (input) {
            EXPECT_EQ(input->host, c.input->host);
            EXPECT_EQ(input->port, c.input->port);
            EXPECT_EQ(input->username, c.input->username);
            EXPECT_EQ(input->path, c.input->path);
        }
    }
}

TEST_F(SheetModelTest, AddressErrorsAreShownWithoutABusyPhaseOrLeaveIt)
{
    auto model = makeModel();
    EXPECT_EQ(model->address(), QStringLiteral("sftp://"));
    EXPECT_EQ(connectAndWait(*model), std::nullopt);
    EXPECT_EQ(model->errorText(), QStringLiteral("Enter a valid SFTP server name or IP address."));

    QSignalSpy changes(model.get(), &ConnectServerSheetModel::changed);
    model->setAddress(QStringLiteral("server/home/user"));
    model->connect();
    EXPECT_FALSE(model->isConnecting());
    EXPECT_EQ(model->errorText(), QStringLiteral("Invalid address. Example: sftp://user@server/home/user"));

    model->setAddress(QStringLiteral("sftp://"));
    model->saveProfile();
    EXPECT_EQ(model->errorText(), QStringLiteral("Enter a valid SFTP host and SSH username before saving."));
    EXPECT_TRUE(store->profiles().isEmpty());
}

TEST_F(SheetModelTest, SaveProfileTwiceKeepsOneProfileAndStaysInTheSheet)
{
    auto model = makeModel();
    QSignalSpy dismissed(model.get(), &ConnectServerSheetModel::dismissRequested);
    model->setAddress(QStringLiteral("sftp://alice@FileServer:2222/srv"));
    model->setAuthenticationMode(ConnectServerSheetModel::AuthenticationMode::privateKey);
    model->choosePrivateKey(QStringLiteral("/keys//id_ed25519"));
    model->saveProfile();
    ASSERT_EQ(store->profiles().size(), 1);
    const SavedSSHConnection saved = store->profiles()[0];
    EXPECT_EQ(model->selectedProfileID(), saved.id);
    EXPECT_EQ(model->profileName(), QStringLiteral("alice@fileserver")); // Qt lower-cases host names
    EXPECT_EQ(model->title(), QStringLiteral("Edit SSH Connection"));
    EXPECT_EQ(saved.privateKeyPath, QStringLiteral("/keys/id_ed25519"));
    EXPECT_FALSE(saved.lastConnectedAt);

    model->setProfileName(QStringLiteral("Files"));
    model->setAddress(QStringLiteral("sftp://alice@FileServer:2200/srv"));
    model->saveProfile();
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].id, saved.id);
    EXPECT_EQ(store->profiles()[0].port, 2200);
    EXPECT_TRUE(dismissed.isEmpty());
}

TEST_F(SheetModelTest, LoadingAndClearingTheForm)
{
    const SavedSSHConnection keyed = store->upsert(std::nullopt, QStringLiteral("Keyed"), QStringLiteral("h"), 2222,
        QStringLiteral("alice"), QStringLiteral("/srv"), QStringLiteral("/k/id"), true, false);
    auto model = makeModel(keyed.id);
    EXPECT_EQ(model->address(), QStringLiteral("sftp://alice@h:2222/srv"));
    EXPECT_EQ(model->username(), QStringLiteral("alice"));
    EXPECT_EQ(model->authenticationMode(), ConnectServerSheetModel::AuthenticationMode::privateKey);
    EXPECT_EQ(model->privateKeyPath(), QStringLiteral("/k/id"));
    EXPECT_TRUE(model->connectsAutomatically());

    model->startNewConnection();
    EXPECT_EQ(model->address(), QStringLiteral("sftp://"));
    EXPECT_FALSE(model->selectedProfileID());
    EXPECT_EQ(model->authenticationMode(), ConnectServerSheetModel::AuthenticationMode::password);
    EXPECT_TRUE(model->privateKeyPath().isEmpty());
    EXPECT_EQ(model->title(), QStringLiteral("Connect to Server"));

    // A profile removed meanwhile: the form stays blank but edits that identifier.
    const QUuid gone = QUuid::createUuid();
    auto orphan = makeModel(gone);
    EXPECT_EQ(orphan->selectedProfileID(), gone);
    EXPECT_EQ(orphan->address(), QStringLiteral("sftp://"));
    EXPECT_EQ(orphan->title(), QStringLiteral("Edit SSH Connection"));
}

TEST_F(SheetModelTest, RemovalAsksFirstForgetsThePasswordAndClearsTheFormOnlyForTheEditedProfile)
{
    QStringList forgottenPasswords;
    store = std::make_unique<SavedSSHConnectionsStore>(
        [&](const QString &sessionKey) { forgottenPasswords << sessionKey; });
    const SavedSSHConnection a = store->upsert(
        std::nullopt, QStringLiteral("a"), QStringLiteral("a"), 22, QStringLiteral("u"), {}, {}, false, false);
    const SavedSSHConnection b = store->upsert(
        std::nullopt, QStringLiteral("b"), QStringLiteral("b"), 22, QStringLiteral("u"), {}, {}, false, false);
    auto model = makeModel(a.id);
    model->requestRemoval(a);
    model->cancelRemoval();
    EXPECT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(forgottenPasswords, QStringList());

    model->requestRemoval(b);
    model->confirmRemoval();
    EXPECT_EQ(forgottenPasswords, QStringList { QStringLiteral("u@b:22") });
    EXPECT_FALSE(model->pendingDeleteProfile());
    EXPECT_EQ(model->selectedProfileID(), a.id);
    EXPECT_EQ(model->address(), a.sftpAddress());

    model->requestRemoval(a);
    model->confirmRemoval();
    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_FALSE(model->selectedProfileID());
    EXPECT_EQ(model->address(), QStringLiteral("sftp://"));
}

TEST_F(SheetModelTest, MountsOtherSchemesWithThePasswordOutsideTheAddress)
{
    FakeMount mount;
    auto model = makeModel(std::nullopt, QStringLiteral("smb://guest:secret@nas/share"), mount.function());
    QSignalSpy connected(model.get(), &ConnectServerSheetModel::connected);
    QSignalSpy dismissed(model.get(), &ConnectServerSheetModel::dismissRequested);
    model->connect();
    ASSERT_TRUE(model->isConnecting());
    model->connect(); // a second attempt is not started beside the first
    ASSERT_EQ(mount.calls.size(), 1);
    EXPECT_EQ(mount.calls[0].address.toString(), QStringLiteral("smb://guest@nas/share"));
    EXPECT_EQ(mount.calls[0].user, QString());
    EXPECT_EQ(mount.calls[0].password, QStringLiteral("secret"));

    mount.finish({ std::nullopt, 2 });
    ASSERT_TRUE(waitUntil([&] { return !model->isConnecting(); }));
    EXPECT_EQ(
        model->errorText(), QStringLiteral("Failed to connect (code 2). Check the address, network, or credentials."));
    EXPECT_TRUE(connected.isEmpty());

    model->setAddress(QStringLiteral("ftp://files"));
    model->connect();
    mount.finish({ QStringLiteral("/run/user/0/gvfs/ftp:host=files"), 0 });
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }));
    EXPECT_EQ(
        connected.first().first().toUrl(), QUrl::fromLocalFile(QStringLiteral("/run/user/0/gvfs/ftp:host=files")));
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_TRUE(store->profiles().isEmpty()); // a mount never saves a profile
}

TEST_F(ServerTest, PasswordSignInSavesTheProfileAndThePasswordThenReconnectsWithIt)
{
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    model->setProfileName(QStringLiteral("Test server"));
    QSignalSpy dismissed(model.get(), &ConnectServerSheetModel::dismissRequested);
    const std::optional<QUrl> location = connectAndWait(*model);
    ASSERT_TRUE(location) << model->errorText().toStdString();
    EXPECT_EQ(location->path(), fixtures->passwordUserHome);
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_EQ(hostKeyPrompts, 1);
    ASSERT_EQ(store->profiles().size(), 1);
    const SavedSSHConnection saved = store->profiles()[0];
    EXPECT_EQ(saved.name, QStringLiteral("Test server"));
    EXPECT_EQ(saved.initialPath, QStringLiteral("."));
    EXPECT_TRUE(saved.lastConnectedAt);
    EXPECT_EQ(savedPassword(passwordKey()), fixtures->password);
    // The settings file holds the profile and the trusted key, never the password.
    Settings::Handle settings = Settings::open();
    settings.sync();
    const QByteArray settingsFile = fileBytes(settings.fileName());
    EXPECT_TRUE(settingsFile.contains("Test server"));
    EXPECT_TRUE(settingsFile.contains("sftpKnownHostKeys"));
    EXPECT_FALSE(settingsFile.contains(fixtures->password.toUtf8()));

    // A saved row reconnects with the saved password, and only moves to the front.
    awaitTask(manager.invalidateSession(passwordKey()));
    auto later = makeModel();
    later->setPassword(QStringLiteral("typed but not sent"));
    ASSERT_TRUE(connectAndWait(*later, saved)) << later->errorText().toStdString();
    EXPECT_EQ(store->profiles()[0].name, saved.name);
    EXPECT_GT(*store->profiles()[0].lastConnectedAt, *saved.lastConnectedAt);
    EXPECT_EQ(savedPassword(passwordKey()), fixtures->password);
}

TEST_F(ServerTest, UntickedPasswordSavingAndKeySignInLeaveNoSavedPassword)
{
    awaitTask(SFTPConnectionManager::savePassword(QStringLiteral("old"), passwordKey()));
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    model->setRememberPassword(false);
    model->setSaveConnection(false);
    ASSERT_TRUE(connectAndWait(*model)) << model->errorText().toStdString();
    EXPECT_FALSE(savedPassword(passwordKey()));
    EXPECT_TRUE(store->profiles().isEmpty());

    // Key mode sends the passphrase, not the password, and removes a saved password.
    awaitTask(SFTPConnectionManager::savePassword(QStringLiteral("old"), keyUserKey()));
    auto keyed = makeModel();
    keyed->setAddress(address(fixtures->keyUser, QStringLiteral("/")));
    keyed->setPassword(QStringLiteral("wrong"));
    keyed->setAuthenticationMode(ConnectServerSheetModel::AuthenticationMode::privateKey);
    keyed->choosePrivateKey(fixtures->keyFile);
    keyed->setPrivateKeyPassphrase(fixtures->keyPassphrase);
    const std::optional<QUrl> root = connectAndWait(*keyed);
    ASSERT_TRUE(root) << keyed->errorText().toStdString();
    EXPECT_EQ(root->path(), QStringLiteral("/"));
    EXPECT_EQ(root->userName(), fixtures->keyUser);
    EXPECT_FALSE(savedPassword(keyUserKey()));
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].privateKeyPath, fixtures->keyFile);
    EXPECT_EQ(store->profiles()[0].initialPath, QStringLiteral("/"));
}

TEST_F(ServerTest, AKeyChosenEarlierIsNotUsedInPasswordMode)
{
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    model->setAuthenticationMode(ConnectServerSheetModel::AuthenticationMode::privateKey);
    model->choosePrivateKey(fixtures->keyFile);
    model->setAuthenticationMode(ConnectServerSheetModel::AuthenticationMode::password);
    ASSERT_TRUE(connectAndWait(*model)) << model->errorText().toStdString();
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_FALSE(store->profiles()[0].privateKeyPath);
}

TEST_F(ServerTest, AFailedSignInShowsTheManagersMessageAndStoresNothing)
{
    auto model = makeModel();
    fillPasswordForm(*model, QStringLiteral("wrong password"));
    EXPECT_EQ(connectAndWait(*model), std::nullopt);
    EXPECT_EQ(model->errorText(),
        QStringLiteral("Couldn’t sign in to the SSH server. Check the username, password, or SSH key and try again."));
    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_FALSE(savedPassword(passwordKey()));
    EXPECT_EQ(model->address(), address());
}

TEST_F(ServerTest, AFailedReconnectDoesNotLetTheFormReplaceThatProfile)
{
    // Profile A with a saved password whose server no longer answers on its port.
    const SavedSSHConnection a = store->upsert(
        std::nullopt, QStringLiteral("A"), fixtures->host, 1, fixtures->passwordUser, {}, {}, false, false);
    const QString aKey = a.sessionKey();
    awaitTask(SFTPConnectionManager::savePassword(QStringLiteral("a's password"), aKey));

    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    EXPECT_EQ(connectAndWait(*model, a), std::nullopt);
    EXPECT_FALSE(model->errorText().isEmpty());
    EXPECT_EQ(model->selectedProfileID(), a.id);

    model->saveProfile();
    ASSERT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(store->profile(a.id), a);
    EXPECT_NE(model->selectedProfileID(), a.id);
    ASSERT_TRUE(connectAndWait(*model)) << model->errorText().toStdString();
    EXPECT_EQ(store->profile(a.id), a);
    EXPECT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(savedPassword(aKey), QStringLiteral("a's password"));
    awaitTask(SFTPConnectionManager::deleteSavedPassword(aKey));
}

TEST_F(ServerTest, ASignInThatSucceedsAfterCancelChangesNothing)
{
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    QSignalSpy connected(model.get(), &ConnectServerSheetModel::connected);
    QSignalSpy dismissed(model.get(), &ConnectServerSheetModel::dismissRequested);
    model->connect();
    ASSERT_TRUE(model->isConnecting());
    model->cancel();
    EXPECT_FALSE(model->isConnecting());
    EXPECT_EQ(dismissed.size(), 1);
    // The manager finishes the sign-in; the abandoned attempt hands nothing on.
    ASSERT_TRUE(waitUntil([&] { return activity.onlineIdentifiers().contains(passwordKey()); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(connected.isEmpty());
    EXPECT_TRUE(store->profiles().isEmpty());
    EXPECT_FALSE(savedPassword(passwordKey()));
}

TEST_F(SheetModelTest, AMountWhoseBackendIsMissingShowsGIOsCodeInTheFailureText)
{
    const QUrl address(QStringLiteral("nosuchscheme://nas/share"));
    const qint64 status = awaitTask(NetworkMount::mount(address, {}, {})).status;
    ASSERT_NE(status, 0);
    auto model = std::make_unique<ConnectServerSheetModel>(std::nullopt, address.toString(), store.get(), &manager);
    EXPECT_EQ(connectAndWait(*model), std::nullopt);
    EXPECT_EQ(model->errorText(),
        QStringLiteral("Failed to connect (code %1). Check the address, network, or credentials.").arg(status));
}

namespace {

// The same server, on a desktop whose session bus offers no Secret Service: every keyring call
// fails. Set before anything in the process talks to the bus.
struct NoKeyringServerTest : ServerTest {
    void SetUp() override
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvalent-test-bus");
        ServerTest::SetUp();
    }
};

} // namespace

TEST_F(NoKeyringServerTest, AGoodSignInConnectsAndSaysThatThePasswordWasNotSaved)
{
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    ASSERT_TRUE(model->rememberPassword()) << "ticked by default";
    QSignalSpy notSaved(model.get(), &ConnectServerSheetModel::passwordNotSaved);
    const std::optional<QUrl> location = connectAndWait(*model);
    ASSERT_TRUE(location) << model->errorText().toStdString();
    EXPECT_EQ(location->path(), fixtures->passwordUserHome);
    EXPECT_TRUE(model->errorText().isEmpty());
    ASSERT_EQ(notSaved.size(), 1);
    const QString message = notSaved.first().first().toString();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Connected to %1. The password could not be saved in the system keyring: ").arg(fixtures->host)))
        << message.toStdString();
    EXPECT_FALSE(message.endsWith(QStringLiteral("keyring: "))) << "the keyring's own reason follows";
    EXPECT_EQ(store->profiles().size(), 1) << "the profile is saved all the same";
}

// The connection manager asked to remember a password: the keyring's refusal does not fail the
// connection, and a keyring failure reads as itself, never as a connection failure.
TEST_F(NoKeyringServerTest, TheManagerConnectsAndAKeyringFailureIsNamedAsSuch)
{
    SFTPConnectionRequest request;
    request.host = fixtures->host;
    request.port = server->port();
    request.username = fixtures->passwordUser;
    request.password = fixtures->password;
    request.rememberPassword = true;
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
        [this](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
    const QUrl location = awaitTask(manager.connect(request));
    EXPECT_EQ(location.path(), fixtures->passwordUserHome);
    try {
        awaitTask(SFTPConnectionManager::savePassword(fixtures->password, passwordKey()));
        FAIL() << "the keyring took the password";
    } catch (...) {
        const QString message = SFTPConnectionManager::userFacingMessage(std::current_exception());
        EXPECT_TRUE(message.startsWith(QStringLiteral("The password could not be saved in the system keyring: ")))
            << message.toStdString();
    }
}

TEST_F(ServerTest, AStartFolderThatCannotBeEnteredIsNotASignInFailure)
{
    auto model = makeModel();
    fillPasswordForm(*model, fixtures->password);
    model->setAddress(address({}, QStringLiteral("/no/such/folder")));
    EXPECT_EQ(connectAndWait(*model), std::nullopt);
    const QString shown = model->errorText();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Signed in, but the start folder could not be opened: /no/such/folder: ")))
        << shown.toStdString();
    EXPECT_FALSE(shown.endsWith(QStringLiteral(": "))) << "the server's reason follows";
    EXPECT_FALSE(savedPassword(passwordKey())) << "nothing is saved for a connection that did not open";
}
