#include "RemoteTestSupport.h"

#include "platform/Settings.h"

#include <QTranslator>
#include <QVariantMap>

namespace {

// What sshd logs (at LogLevel VERBOSE) when a password reached it, right or wrong.
bool passwordReachedServer(const PrivateSSHServer &server)
{
    return server.log().contains(QLatin1String("password for"));
}

} // namespace

TEST_F(RemoteTest, UntrustedOrChangedHostKeysAreRefusedBeforeAnyPasswordIsSent)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f, server.port());
    const QString display = QStringLiteral("%1:%2").arg(f.host).arg(server.port());

    trustAnswer = false;
    EXPECT_EQ(failureText(manager->connect(request)),
        QStringLiteral("The SSH host key for %1 was not trusted.").arg(display));
    EXPECT_FALSE(passwordReachedServer(server));
    EXPECT_FALSE(CorvalentHostKeyValidator::trustedHostKey(request.sessionKey()));
    EXPECT_FALSE(activity.onlineIdentifiers().contains(request.sessionKey()));

    trustAnswer = true;
    awaitTask(manager->connect(request));
    ASSERT_EQ(prompts.size(), 2);
    const QString firstKey = prompts.last().keyText;
    EXPECT_EQ(CorvalentHostKeyValidator::trustedHostKey(request.sessionKey()), firstKey);
    EXPECT_EQ(prompts.last().fingerprint, server.hostKeyFingerprint());
    awaitTask(manager->disconnect(request.sessionKey()));

    // The server comes back on the same port with another key.
    server.replaceHostKey();
    ASSERT_TRUE(server.start(server.port())) << server.log().toStdString();
    const QString logBefore = server.log();
    trustAnswer = false;
    EXPECT_EQ(failureText(manager->connect(request)),
        QStringLiteral("The SSH host key for %1 was not trusted.").arg(display));
    ASSERT_EQ(prompts.size(), 3);
    const HostKeyTrustPrompt changed = prompts.last();
    EXPECT_TRUE(changed.keyChanged);
    EXPECT_EQ(changed.message(), QStringLiteral("SSH Host Identity Changed"));
    EXPECT_EQ(changed.firstButton(), QStringLiteral("Cancel Connection"));
    EXPECT_EQ(changed.secondButton(), QStringLiteral("Trust New Key"));
    EXPECT_TRUE(changed.secondButtonTrusts());
    EXPECT_EQ(changed.fingerprint, server.hostKeyFingerprint());
    EXPECT_EQ(changed.informativeText(),
        QStringLiteral("The SSH key for %1 is different from the saved key. This can indicate a server reinstall or a "
                       "man-in-the-middle attack.\n\nNew fingerprint:\n%2")
            .arg(display, changed.fingerprint));
    EXPECT_EQ(CorvalentHostKeyValidator::trustedHostKey(request.sessionKey()), firstKey);

    // Another account on the same host and port has no entry of its own, yet the new key
    // differs from the one trusted there: it is a changed key, not a first contact.
    EXPECT_FALSE(failureText(manager->connect(keyRequest(f, server.port()))).isEmpty());
    ASSERT_EQ(prompts.size(), 4);
    EXPECT_TRUE(prompts.last().keyChanged);
    EXPECT_EQ(server.log().mid(logBefore.size()).count(QLatin1String("password for")), 0);
    EXPECT_FALSE(server.log().contains(QLatin1String("Accepted publickey")));

    trustAnswer = true;
    awaitTask(manager->connect(request));
    EXPECT_EQ(CorvalentHostKeyValidator::trustedHostKey(request.sessionKey()), changed.keyText);
}

// An IPv6 literal is a host like any other: asked about once under its own name, then trusted,
// its locations in brackets; the same server under its IPv4 address is another host.
TEST_F(RemoteTest, AnIPv6HostIsTrustedUnderItsOwnNameAndItsLocationsWork)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start(0, QStringLiteral("ListenAddress ::1"))) << server.log().toStdString();
    makeManager();
    SFTPConnectionRequest request = passwordRequest(f, server.port());
    request.host = QStringLiteral("::1");
    const QString display = QStringLiteral("::1:%1").arg(server.port());

    trustAnswer = false;
    EXPECT_EQ(failureText(manager->connect(request)),
        QStringLiteral("The SSH host key for %1 was not trusted.").arg(display));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].hostDisplayName, display);
    EXPECT_FALSE(prompts[0].keyChanged);
    EXPECT_FALSE(passwordReachedServer(server));

    trustAnswer = true;
    const QUrl home = awaitTask(manager->connect(request));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(
        CorvalentHostKeyValidator::trustedHostKey(QStringLiteral("%1@::1:%2").arg(f.passwordUser).arg(server.port())),
        prompts.last().keyText);
    EXPECT_EQ(home.toString(),
        QStringLiteral("sftp://%1@[::1]:%2%3").arg(f.passwordUser).arg(server.port()).arg(f.passwordUserHome));
    EXPECT_EQ(SFTPConnectionManager::sessionKey(home), request.sessionKey());
    EXPECT_TRUE(awaitTask(manager->itemExists(home)));
    awaitTask(manager->disconnect(request.sessionKey()));
    awaitTask(manager->connect(request));
    EXPECT_EQ(prompts.size(), 2);

    const QString logBefore = server.log();
    request.host = QStringLiteral("127.0.0.1");
    trustAnswer = false;
    EXPECT_FALSE(failureText(manager->connect(request)).isEmpty());
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_EQ(prompts.last().hostDisplayName, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    EXPECT_FALSE(prompts.last().keyChanged);
    EXPECT_EQ(server.log().mid(logBefore.size()).count(QLatin1String("password for")), 0);
}

TEST_F(RemoteTest, AnUnansweredPromptTimesOutAndALateTrustIsStillStored)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    SFTPTimeLimits limits;
    limits.connect = std::chrono::milliseconds(1500);
    makeManager(limits);
    trustAnswer.reset();
    const SFTPConnectionRequest request = passwordRequest(f, server.port());
    EXPECT_EQ(failureText(manager->connect(request)),
        QStringLiteral("The server stopped responding. Check the network and try again."));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(activity.onlineIdentifiers().isEmpty());

    manager->answerHostKeyPrompt(prompts[0].id, true);
    EXPECT_EQ(CorvalentHostKeyValidator::trustedHostKey(request.sessionKey()), prompts[0].keyText);
    // A manager with the real limit: the stored key lets it connect without a prompt.
    SFTPConnectionManager second(&activity);
    QObject::connect(&second, &SFTPConnectionManager::hostKeyPromptRequested, &second,
        [](const HostKeyTrustPrompt &) { ADD_FAILURE() << "asked again about a trusted key"; });
    awaitTask(second.connect(request));
    // The attempt that asked was given up: its credentials were never sent, only the new one's.
    EXPECT_EQ(server.log().count(QLatin1String("password for")), 1);
}

TEST(RemoteHostKeys, FingerprintsAndTheShapeOfTheStore)
{
    // The Base64 of an Ed25519 key blob: its digest gives 43 characters after "SHA256:".
    const QString key
        = QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGx0ZXN0a2V5dGVzdGtleXRlc3RrZXl0ZXN0a2V5dGU=");
    EXPECT_EQ(hostKeyFingerprint(key).size(), 50);
    EXPECT_TRUE(hostKeyFingerprint(key).startsWith(QStringLiteral("SHA256:")));
    EXPECT_FALSE(hostKeyFingerprint(key).endsWith(QLatin1Char('=')));
    for (const QString &bad :
        { QString(), QStringLiteral("ssh-ed25519"), QStringLiteral("ssh-ed25519 !!!not-base64!!!") })
        EXPECT_EQ(hostKeyFingerprint(bad), QStringLiteral("SHA256:unavailable")) << bad.toStdString();

    // A store of the wrong shape reads as empty and the next trust replaces it.
    Settings::open().setValue(QStringLiteral("sftpKnownHostKeys"), QVariantMap { { QStringLiteral("a@h:22"), 7 } });
    EXPECT_FALSE(CorvalentHostKeyValidator::trustedHostKey(QStringLiteral("a@h:22")));
    CorvalentHostKeyValidator::storeTrustedHostKey(key, QStringLiteral("b@h:22"));
    EXPECT_EQ(CorvalentHostKeyValidator::trustedHostKey(QStringLiteral("b@h:22")), key);
    EXPECT_FALSE(CorvalentHostKeyValidator::trustedHostKey(QStringLiteral("a@h:22")));

    // Trusted for one account: silent; another account of the same server with the same key
    // is a first contact; with another key it is a changed key.
    EXPECT_FALSE(CorvalentHostKeyValidator(QStringLiteral("H:22"), QStringLiteral("b@h:22")).validate(key));
    const auto sameKey = CorvalentHostKeyValidator(QStringLiteral("H:22"), QStringLiteral("c@h:22")).validate(key);
    ASSERT_TRUE(sameKey);
    EXPECT_FALSE(sameKey->keyChanged);
    const auto otherKey = CorvalentHostKeyValidator(QStringLiteral("H:22"), QStringLiteral("c@h:22"))
                              .validate(QStringLiteral("ssh-ed25519 AAAA"));
    ASSERT_TRUE(otherKey);
    EXPECT_TRUE(otherKey->keyChanged);
    const auto otherPort = CorvalentHostKeyValidator(QStringLiteral("H:2222"), QStringLiteral("c@h:2222"))
                               .validate(QStringLiteral("ssh-ed25519 AAAA"));
    ASSERT_TRUE(otherPort);
    EXPECT_FALSE(otherPort->keyChanged);
}

// The host and port of a trusted key are what follows the last "@" of its session key: a user
// name may hold "@" itself. Each pair of accounts, with and without "@" on either side, is checked
// against a key trusted for the other one.
TEST(RemoteHostKeys, AUserNameHoldingAnAtSignSharesItsHostWithTheOtherAccounts)
{
    const QString trusted = QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAITrustedTrustedTrustedTrustedKey");
    const QString other = QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOtherOtherOtherOtherOtherKeyX");
    const auto account = [](const char *user, int port) {
        SFTPConnectionRequest request;
        request.host = QStringLiteral("H");
        request.port = port;
        request.username = QString::fromUtf8(user);
        return request.sessionKey();
    };
    struct Case {
        const char *storedUser;
        const char *checkedUser;
        int checkedPort;
        const char *presented; // "trusted" or "other"
        const char *expected; // "silent", "first contact" or "changed"
    };
    const Case cases[] = {
        { "bob", "alice@corp.example", 22, "other", "changed" },
        { "alice@corp.example", "bob", 22, "other", "changed" },
        { "alice@corp.example", "carol@corp.example", 22, "other", "changed" },
        { "bob", "carol", 22, "other", "changed" },
        { "bob", "alice@corp.example", 22, "trusted", "first contact" },
        { "alice@corp.example", "bob", 22, "trusted", "first contact" },
        { "alice@corp.example", "alice@corp.example", 22, "trusted", "silent" },
        { "alice@corp.example", "alice@corp.example", 22, "other", "changed" },
        // Another port is another server.
        { "bob", "alice@corp.example", 2222, "other", "first contact" },
        { "alice@corp.example", "bob", 2222, "other", "first contact" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.storedUser) + " trusted, " + c.checkedUser + ":" + std::to_string(c.checkedPort)
            + " presents the " + c.presented + " key");
        Settings::open().remove(QStringLiteral("sftpKnownHostKeys"));
        CorvalentHostKeyValidator::storeTrustedHostKey(trusted, account(c.storedUser, 22));
        const QString checked = account(c.checkedUser, c.checkedPort);
        const std::optional<HostKeyTrustPrompt> prompt
            = CorvalentHostKeyValidator(QStringLiteral("H:%1").arg(c.checkedPort), checked)
                  .validate(QLatin1String(c.presented) == QLatin1String("trusted") ? trusted : other);
        EXPECT_EQ(!prompt ? "silent" : prompt->keyChanged ? "changed" : "first contact", std::string(c.expected));
        if (prompt) {
            EXPECT_EQ(prompt->storageKey, checked);
        }
    }
}

TEST(HostKeyTrustPrompt, TextsFollowTheInterfaceLanguage)
{
    QTranslator malay;
    ASSERT_TRUE(malay.load(QStringLiteral(":/i18n/corvalent_ms.qm")));
    QCoreApplication::installTranslator(&malay);
    HostKeyTrustPrompt prompt;
    prompt.hostDisplayName = QStringLiteral("files.example:22");
    prompt.fingerprint = QStringLiteral("SHA256:abc");
    EXPECT_EQ(prompt.message(), QStringLiteral("Percayai Hos SSH?"));
    EXPECT_EQ(prompt.firstButton(), QStringLiteral("Percaya & Sambung"));
    EXPECT_EQ(prompt.secondButton(), QStringLiteral("Batal"));
    EXPECT_EQ(prompt.informativeText(),
        QStringLiteral("Corvalent belum pernah bersambung ke files.example:22. Sahkan cap jari SHA-256 ini dengan "
                       "pentadbir pelayan:\n\nSHA256:abc"));
    prompt.keyChanged = true;
    EXPECT_EQ(prompt.message(), QStringLiteral("Identiti Hos SSH Berubah"));
    EXPECT_EQ(prompt.firstButton(), QStringLiteral("Batalkan Sambungan"));
    EXPECT_EQ(prompt.secondButton(), QStringLiteral("Percayai Kunci Baharu"));
    EXPECT_TRUE(prompt.informativeText().endsWith(QStringLiteral("Cap jari baharu:\nSHA256:abc")));
    QCoreApplication::removeTranslator(&malay);
    EXPECT_EQ(prompt.message(), QStringLiteral("SSH Host Identity Changed"));
}
