/*
 * Drives a connection manager against an SSH server and checks what signing in gives back: the
 * home location, the connecting and online marks, the host-key prompts, or one exact sentence for
 * each kind of failure. The tests share the fixture's manager, activity and prompts, so
 * makeManager() has to run before the first connect. Failures are compared as user-facing text,
 * since that text is what tells a bad key from a refused port or a wrong password. The last test
 * needs no server and feeds exceptions straight to the function that words them.
 */
#include "RemoteTestSupport.h"

#include "platform/AppError.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SSHConnection.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>

TEST_F(RemoteTest, PasswordAndKeyConnectionsReturnTheHomeLocation)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    makeManager();
    QStringList marks;
    // Receiver of the connections made below. It is declared after marks and so destroyed first,
    // which disconnects the handlers before the list they append to is gone.
    QObject context;
    // The key is captured by value because the handlers outlive this call. The signals name no
    // identifier, so each handler looks the key up in the current set and ignores changes that
    // leave it out.
    const auto track = [&](const QString &key) {
        QObject::connect(&activity, &SFTPConnectionActivity::connectingIdentifiersChanged, &context, [&, key] {
            if (activity.connectingIdentifiers().contains(key))
                marks.append(QStringLiteral("connecting"));
        });
        QObject::connect(&activity, &SFTPConnectionActivity::onlineIdentifiersChanged, &context, [&, key] {
            if (activity.onlineIdentifiers().contains(key))
                marks.append(QStringLiteral("online"));
        });
    };
    const SFTPConnectionRequest byPassword = passwordRequest(f);
    // Has to come before connect, or the connecting mark could be missed.
    track(byPassword.sessionKey());
    const QUrl home = awaitTask(manager->connect(byPassword));
    // The path follows the port with no separator in the pattern, so the fixture's home must begin
    // with a slash.
    EXPECT_EQ(home.toString(),
        QStringLiteral("sftp://%1@%2:%3%4").arg(f.passwordUser, f.host).arg(f.port).arg(f.passwordUserHome));
    // Compared before the second account signs in: this key is still online then, so another
    // change of the online set would append a further mark.
    EXPECT_EQ(marks, QStringList({ QStringLiteral("connecting"), QStringLiteral("online") }));

    const QUrl keyHome = awaitTask(manager->connect(keyRequest(f)));
    EXPECT_EQ(keyHome.path(), f.keyUserHome);
    EXPECT_EQ(keyHome.userName(), f.keyUser);
    // Both accounts stay online together; signing in with the key must not displace the password
    // session.
    EXPECT_EQ(activity.onlineIdentifiers(), QSet<QString>({ byPassword.sessionKey(), keyRequest(f).sessionKey() }));

    // One first-contact prompt per account; the key text is what the server presents.
    ASSERT_EQ(prompts.size(), 2);
    for (const HostKeyTrustPrompt &prompt : prompts) {
        EXPECT_FALSE(prompt.keyChanged);
        EXPECT_EQ(prompt.message(), QStringLiteral("Trust SSH Host?"));
        EXPECT_EQ(prompt.firstButton(), QStringLiteral("Trust & Connect"));
        EXPECT_EQ(prompt.secondButton(), QStringLiteral("Cancel"));
        EXPECT_EQ(prompt.fingerprint, f.hostKeyFingerprint);
        // "SHA256:" is 7 characters, and a 32-byte digest takes 43 Base64 characters once the
        // padding is dropped: 7 + 43 = 50.
        EXPECT_EQ(prompt.fingerprint.size(), 50);
        // Recomputing the fingerprint from the key text ties the two fields together: the key that
        // would be stored is the one the user was shown.
        EXPECT_EQ(hostKeyFingerprint(prompt.keyText), f.hostKeyFingerprint);
        EXPECT_TRUE(prompt.informativeText().endsWith(QStringLiteral(":\n\n") + f.hostKeyFingerprint));
    }

    // A trusted key is not asked about again; connecting again replaces the session.
    awaitTask(manager->connect(byPassword));
    EXPECT_EQ(prompts.size(), 2);
    // Still two, not three: the repeated sign-in has the same session key as the first and takes
    // its place.
    EXPECT_EQ(manager->sessionKeys().size(), 2);
}

TEST_F(RemoteTest, RequestsThatCannotSignInFailBeforeTheHostKeyCheck)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    makeManager();
    TempTree tree;
    const QString ecdsa = tree.path(QStringLiteral("id_ecdsa"));
    // The exit status is asserted because the ECDSA cases need a real key; a missing file would
    // fail for another reason than the key type.
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/ssh-keygen"),
                  { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ecdsa"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-f"), ecdsa }),
        0);
    const QString notAKey = tree.writeFile(QStringLiteral("notes.txt"), "hello");

    SFTPConnectionRequest empty;
    empty.host.clear();
    SFTPConnectionRequest noUser = passwordRequest(f);
    noUser.username.clear();
    SFTPConnectionRequest spacesKey = passwordRequest(f);
    // The password has to go as well, or the request would still have a usable credential. A path
    // of nothing but white space then counts as no key, so the expected text asks for a password
    // instead of complaining about a key file.
    spacesKey.password.reset();
    spacesKey.privateKeyPath = QStringLiteral("   \n");
    SFTPConnectionRequest ecdsaKey = keyRequest(f);
    ecdsaKey.privateKeyPath = ecdsa;
    // Dropped so that the key type is the only thing wrong with this request.
    ecdsaKey.privateKeyPassphrase.reset();
    SFTPConnectionRequest wrongPassphrase = keyRequest(f);
    // This case and the next use the same protected key: a wrong passphrase and an absent one must
    // give different texts.
    wrongPassphrase.privateKeyPassphrase = QStringLiteral("not the passphrase");
    SFTPConnectionRequest noPassphrase = keyRequest(f);
    noPassphrase.privateKeyPassphrase.reset();
    SFTPConnectionRequest textFile = keyRequest(f);
    textFile.privateKeyPath = notAKey;
    // A key that cannot be used is reported before a server that cannot be reached.
    SFTPConnectionRequest ecdsaClosedPort = ecdsaKey;
    // Copied from ecdsaKey after its fields were set, so only the port differs and the expected
    // text is the same as for the open port.
    ecdsaClosedPort.port = 1;

    // Appended one by one: GCC 12 destroys some temporaries of a braced array of such records twice.
    QList<std::pair<SFTPConnectionRequest, QString>> cases;
    cases.append({ empty, QStringLiteral("The SFTP address is not valid. Use sftp://host or sftp://user@host/path.") });
    cases.append({ noUser, QStringLiteral("Enter the SSH username.") });
    cases.append(
        { spacesKey, QStringLiteral("Enter the SSH password or use a password saved in the system keyring.") });
    cases.append({ ecdsaKey,
        QStringLiteral("The SSH private key could not be used: This key type is not supported yet. "
                       "Use an OpenSSH Ed25519 or RSA private key.") });
    cases.append(
        { wrongPassphrase, QStringLiteral("The SSH private key could not be used: The passphrase is not correct.") });
    cases.append({ noPassphrase,
        QStringLiteral("The SSH private key could not be used: The key is protected by a "
                       "passphrase. Enter its passphrase.") });
    cases.append(
        { textFile, QStringLiteral("The SSH private key could not be used: The file is not an OpenSSH private key.") });
    cases.append({ ecdsaClosedPort,
        QStringLiteral("The SSH private key could not be used: This key type is not supported "
                       "yet. Use an OpenSSH Ed25519 or RSA private key.") });
    for (const auto &c : cases) {
        QStringList marks;
        // Made anew for each case, so the previous handler is disconnected before the next connect
        // and cannot write to a list that no longer exists.
        QObject context;
        const QString key = c.first.sessionKey();
        QObject::connect(&activity, &SFTPConnectionActivity::connectingIdentifiersChanged, &context, [&] {
            // Unlike the first test, leaving the set is recorded too; "offline" here means only
            // that the key is no longer connecting.
            marks.append(activity.connectingIdentifiers().contains(key) ? QStringLiteral("connecting")
                                                                        : QStringLiteral("offline"));
        });
        EXPECT_EQ(failureText(manager->connect(c.first)), c.second);
        // Even a request refused early is shown as connecting once and then cleared, so no account
        // is left looking busy.
        EXPECT_EQ(marks, QStringList({ QStringLiteral("connecting"), QStringLiteral("offline") }));
    }
    // None of them got as far as the host-key check, let alone sent anything of the user's.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(manager->sessionKeys().isEmpty());
}

TEST_F(RemoteTest, WrongPasswordAndClosedPortGiveTheSignInAndConnectTexts)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    makeManager();
    SFTPConnectionRequest wrong = passwordRequest(f);
    wrong.password = QStringLiteral("wrong password");
    try {
        awaitTask(manager->connect(wrong));
        // FAIL() returns from the test and throws nothing, so the handler below cannot mistake it
        // for the expected error.
        FAIL() << "signed in with a wrong password";
    } catch (...) {
        // current_exception() hands over the error with its own type, which the wording depends on
        // as well as on the message.
        EXPECT_EQ(SFTPConnectionManager::userFacingMessage(std::current_exception()),
            QStringLiteral(
                "Couldn’t sign in to the SSH server. Check the username, password, or SSH key and try again."));
    }

    PrivateSSHServer closed(f); // never started: its port refuses
    SFTPConnectionRequest refused = passwordRequest(f, 1);
    try {
        awaitTask(manager->connect(refused));
        FAIL() << "connected to a closed port";
    } catch (...) {
        EXPECT_EQ(SFTPConnectionManager::userFacingMessage(std::current_exception()),
            QStringLiteral("Couldn’t connect to the SSH server. Check the server address, port, firewall, and "
                           "network connection, then try again."));
    }
}

namespace {

// The TCP_NODELAY state of every socket of this process connected to the given port.
QList<int> noDelayOfSocketsTo(quint16 port)
{
    QList<int> found;
    // On Linux each entry here is named after an open descriptor. Sockets are links whose targets
    // do not exist as files, and QDir lists such links only with the System filter.
    const QStringList descriptors
        = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &name : descriptors) {
        const int fd = name.toInt();
        sockaddr_storage peer {};
        // getpeername overwrites the length, so it is set again for each descriptor.
        socklen_t length = sizeof peer;
        // Passes over what has no peer: plain files, unconnected sockets, and the descriptor that
        // was open only to list the directory.
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue;
        // The port is in network byte order: 2222 is stored as bytes 08 AE, which a little-endian
        // machine would read as 44552 without ntohs. Other families, such as local sockets, give 0
        // and so match no real port.
        const quint16 peerPort = peer.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in &>(peer).sin_port)
            : peer.ss_family == AF_INET6                   ? ntohs(reinterpret_cast<sockaddr_in6 &>(peer).sin6_port)
                                                           : 0;
        int noDelay = -1;
        socklen_t optionLength = sizeof noDelay;
        // The port is compared first, so only matching sockets are asked. One whose option cannot
        // be read is left out and not counted as off.
        if (peerPort == port && ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &optionLength) == 0)
            found.append(noDelay);
    }
    return found;
}

} // namespace

// A message sent right behind another must not wait for the server's delayed acknowledgement:
// every sign-in and every run of requests would stall for it.
TEST_F(RemoteTest, SessionSocketsSendEachMessageAtOnce)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    makeManager();
    awaitTask(manager->connect(keyRequest(f)));
    // Taken while the manager still holds the session, so its socket is open. Matching is by port
    // alone, whatever the address.
    const QList<int> noDelay = noDelayOfSocketsTo(quint16(f.port));
    // Without this, finding no socket would let the loop below pass having checked nothing.
    ASSERT_FALSE(noDelay.isEmpty());
    // Any non-zero value means the option is on, so the test does not insist on 1.
    for (const int state : noDelay)
        EXPECT_NE(state, 0);
}

TEST(RemoteMessages, UserFacingMessageOfOtherErrors)
{
    using Kind = SFTPConnectionError::Kind;
    // Some rows fix which clue wins. "Permission denied" outranks "timed out" in the same message,
    // and an SSHSocketError saying "timed out" gets the connection text, while a plain
    // runtime_error with "timeout" gets the one about a slow server.
    const struct {
        std::exception_ptr error;
        QString text;
    } cases[] = {
        { std::make_exception_ptr(SFTPConnectionError(Kind::timedOut)),
            QStringLiteral("The server stopped responding. Check the network and try again.") },
        { std::make_exception_ptr(SFTPConnectionError(Kind::hostKeyRejected, QStringLiteral("Example.com:2222"))),
            QStringLiteral("The SSH host key for Example.com:2222 was not trusted.") },
        { std::make_exception_ptr(std::runtime_error("Permission denied while the read timed out")),
            QStringLiteral(
                "Couldn’t sign in to the SSH server. Check the username, password, or SSH key and try again.") },
        { std::make_exception_ptr(std::runtime_error("Socket timeout")),
            QStringLiteral("The SSH server took too long to respond. Check the server address, port, and network "
                           "connection, then try again.") },
        { std::make_exception_ptr(SSHSocketError(QStringLiteral("timed out"))),
            QStringLiteral("Couldn’t connect to the SSH server. Check the server address, port, firewall, and "
                           "network connection, then try again.") },
        { std::make_exception_ptr(RemoteCallCancelled()), QStringLiteral("Connection was cancelled.") },
        { std::make_exception_ptr(std::runtime_error("Unexpected end of data")),
            QStringLiteral("Couldn’t connect to the SSH server. Check the server details and try again.") },
        // The app's own sentences say what failed; read as a connection failure, a keyring's
        // refusal would send the user to check a server that let them in.
        { std::make_exception_ptr(AppError(QStringLiteral("The keyring is locked"))),
            QStringLiteral("The keyring is locked") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SFTPConnectionManager::userFacingMessage(c.error), c.text);
}
