#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// The shared servers that scripts/test-servers starts (see CORVALENT_TEST_FIXTURES).
struct SFTPFixtures {
    QString host;
    int port = 0;
    QString passwordUser, password, passwordUserHome;
    QString keyUser, keyUserHome, keyFile, keyPassphrase;
    QString hostKeyFingerprint, hostKeyPublicFile;
    bool secretService = false;
};

// The fixtures, or none when the test command started no servers.
std::optional<SFTPFixtures> sftpFixtures();

// Gives the fixtures to `fixtures`, or skips the test (fails it when CI=true) without them.
#define CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures)                                                                      \
    const std::optional<SFTPFixtures> fixtures##Found = sftpFixtures();                                                \
    if (!fixtures##Found) {                                                                                            \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but no SSH server fixtures (run the tests through scripts/test)";                       \
        GTEST_SKIP() << "no SSH server fixtures (run the tests through scripts/test-servers)";                         \
    }                                                                                                                  \
    const SFTPFixtures &fixtures = *fixtures##Found

// Skips the test (fails it when CI=true) when the fixtures name no Secret Service.
#define CORVALENT_REQUIRE_SECRET_SERVICE(fixtures)                                                                     \
    if (!(fixtures).secretService) {                                                                                   \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but no Secret Service (run the tests through scripts/test)";                            \
        GTEST_SKIP() << "no Secret Service (run the tests through scripts/test-servers)";                              \
    }

// A private sshd on 127.0.0.1 for tests that stall, kill or re-key a server. It serves the
// fixture users (their homes and keys) with a host key of its own and logs to a file the test
// can read.
class PrivateSSHServer {
public:
    explicit PrivateSSHServer(const SFTPFixtures &fixtures);
    ~PrivateSSHServer();

    // Starts sshd on `port` (0: a free one); false with the log on failure. `extraConfig` lines
    // are added to its configuration ("SetEnv PATH=/nowhere").
    bool start(int port = 0, const QString &extraConfig = {});
    void stop();
    // Makes a new host key; takes effect at the next start().
    void replaceHostKey();
    // Starts a new listener on the same port with the current host key, leaving the connections
    // it served open (they are no longer paused or killed by this object); false with the log on
    // failure.
    bool restartListener();

    int port() const { return m_port; }
    QString hostKeyFingerprint() const;
    // The public half of the host key, in OpenSSH's one-line form (for a known_hosts file).
    QString hostKeyPublicFile() const { return m_dir.filePath(QStringLiteral("host_ed25519.pub")); }
    QString log() const;

    // The processes serving open connections: stopped, continued or killed. The listener is
    // left alone unless `listenerToo` (then new connections stall as well). Pausing returns once
    // they have stopped, killing once they have exited.
    void pauseConnections(bool listenerToo = false);
    void resumeConnections();
    void killConnections();
    // The same for the connection accepted first or last only.
    void pauseOldestConnection();
    void pauseNewestConnection();
    void resumeOldestConnection();
    void killNewestConnection();
    // The processes of the connection accepted first, for a test that signals them from a thread
    // of its own.
    QList<qint64> oldestConnectionProcesses() const { return oneConnectionProcesses(false); }
    // The bytes the client sent on the connection accepted last that its server has not read:
    // with the server paused, more than none shows that the client asked for something since.
    qint64 unreadBytesOfNewestConnection() const;
    // The processes serving connections now (zombies included until sshd reaps them).
    int connectionCount() const { return int(connectionProcesses().size()); }

private:
    bool launch();
    QList<qint64> connectionProcesses() const { return descendantsOf(m_sshd.processId()); }
    QList<qint64> oneConnectionProcesses(bool newest) const;
    static QList<qint64> descendantsOf(qint64 process);

    SFTPFixtures m_fixtures;
    QTemporaryDir m_dir;
    QProcess m_sshd;
    int m_port = 0;
};
