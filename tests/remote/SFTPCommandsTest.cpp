/*
 * Runs commands and an interactive shell over a live connection and checks their output, their
 * limits and how they end. Calls that a test simply waits for go through awaitTask; those it must
 * act beside are started in Running and watched with waitUntil. Shell output arrives on another
 * thread and is gathered in Transcript under a lock. Because the server is this machine, a remote
 * process can also be looked up with ps.
 */
#include "RemoteTestSupport.h"

#include "remote/SSHChannels.h"

#include <QElapsedTimer>
#include <QProcess>

#include <mutex>

using namespace std::chrono_literals;

namespace {

// Runs a coroutine on by itself and keeps what it gave, for tests that act while it runs.
template<typename T> struct Running {
    // The coroutine starts at once and goes on after its own task object is dropped. It takes its
    // state as parameters, which are kept in its frame; captures would vanish with the temporary
    // lambda. It writes through a plain pointer, so this object must stay in place until finished
    // is true, which is also why copying is ruled out.
    explicit Running(QCoro::Task<T> task)
    {
        [](QCoro::Task<T> running, Running *self) -> QCoro::Task<void> {
            try {
                self->value = co_await std::move(running);
            } catch (const AppError &e) {
                self->failure = e.message();
            }
            // Set last, so whoever sees it true can read the value or the failure.
            self->finished = true;
        }(std::move(task), this);
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    bool finished = false;
    // Keeps its default when the call fails, so T needs a default and cannot be void.
    T value {};
    QString failure;
};

// Output of a shell, collected on the connection's thread and read on the test's.
struct Transcript {
    std::mutex mutex;
    QString text;

    std::function<void(const QString &)> collector()
    {
        // The collector holds a pointer to this object, which therefore has to outlive the shell
        // using it.
        return [this](const QString &piece) {
            std::lock_guard lock(mutex);
            text += piece;
        };
    }
    bool contains(const QString &part)
    {
        std::lock_guard lock(mutex);
        return text.contains(part);
    }
};

// Whether a process of `user` runs with exactly `commandLine` (the server is this machine).
bool userRuns(const QString &user, const QString &commandLine)
{
    QProcess ps;
    // The "=" after args gives the column an empty heading, so only command lines are printed.
    ps.start(QStringLiteral("/bin/ps"), { QStringLiteral("-u"), user, QStringLiteral("-o"), QStringLiteral("args=") });
    ps.waitForFinished(5000);
    // Whole lines are compared, so a shell whose arguments merely mention the command does not
    // match.
    return QString::fromUtf8(ps.readAllStandardOutput()).split(QLatin1Char('\n')).contains(commandLine);
}

} // namespace

TEST_F(RemoteFolderTest, CommandsJoinStandardErrorAndRepairTheirText)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);

    // A non-zero exit status is no error here: the output still comes back.
    EXPECT_EQ(awaitTask(manager->executeCommand(at(""), QStringLiteral("echo out; echo err >&2; exit 3"))),
        QStringLiteral("out\nerr\n"));
    // Several lines run as several commands of the one group, in the user's shell.
    EXPECT_EQ(awaitTask(manager->executeCommand(at(""), QStringLiteral("cd /\npwd\nprintf '%s' \"$0\""))),
        QStringLiteral("/\nbash"));
    // The shell's printf turns \377 into the byte 0xFF, which is never valid in UTF-8 and comes
    // back as U+FFFD.
    EXPECT_EQ(awaitTask(manager->executeCommand(at(""), QStringLiteral("printf 'a\\377b\\n'"))),
        QStringLiteral("a\uFFFDb\n"));
}

TEST_F(RemoteFolderTest, CommandOutputStopsAtFourMebibytes)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);

    QElapsedTimer clock;
    clock.start();
    // 5242880 bytes are 5 MiB, one more than the limit, and the sleep keeps the command alive
    // afterwards. A call that waited for the end would take at least 30 seconds, beyond the 20
    // allowed below.
    const QString output = awaitTask(
        manager->executeCommand(at(""), QStringLiteral("head -c 5242880 /dev/zero | tr '\\0' x; sleep 30")));
    EXPECT_EQ(output.size(), SFTPConnectionManager::commandOutputLimit);
    EXPECT_EQ(output.count(QLatin1Char('x')), output.size());
    EXPECT_LT(clock.elapsed(), 20'000) << "the call returns at the limit, not when the command ends";
    // The session goes on serving.
    EXPECT_EQ(awaitTask(manager->executeCommand(at(""), QStringLiteral("echo again"))), QStringLiteral("again\n"));
}

TEST_F(RemoteFolderTest, ALongCommandHoldsUpNoOtherCall)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({}, { "listed.txt" });

    // Started before the listing and not awaited, so both calls are under way on one connection.
    Running<QString> slow(manager->executeCommand(at(""), QStringLiteral("sleep 3; echo slept")));
    const QList<SFTPRemoteItem> items = awaitTask(manager->listDirectory(at(""), false));
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(slow.finished) << "the listing came back while the command still ran";
    EXPECT_TRUE(waitUntil([&] { return slow.finished; }, 15'000));
    EXPECT_EQ(slow.value, QStringLiteral("slept\n"));
}

TEST_F(RemoteTest, ADroppedServerEndsACommandThroughTheKeepAlive)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // A server of its own, so that pausing its connections disturbs no other test.
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    SFTPTimeLimits limits;
    // Short limits keep the test quick: a probe goes out after half a second and may stay
    // unanswered for one.
    limits.keepAliveInterval = 500ms;
    limits.keepAliveProbe = 1s;
    makeManager(limits);
    const QUrl home = awaitTask(manager->connect(passwordRequest(f, server.port())));

    Running<QString> waiting(manager->executeCommand(home, QStringLiteral("sleep 100")));
    QElapsedTimer clock;
    clock.start();
    server.pauseConnections();
    // Ended by the probe's unanswered second, not by the command's hundred; a loaded machine may
    // take its time over either.
    EXPECT_TRUE(waitUntil([&] { return waiting.finished; }, 60'000));
    EXPECT_GE(clock.elapsed(), 1'000);
    EXPECT_LT(clock.elapsed(), 60'000);
    EXPECT_FALSE(waiting.failure.isEmpty());
    server.resumeConnections();
}

TEST_F(RemoteFolderTest, AShellOnAPseudoTerminalEndsWithItsInput)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);

    auto input = std::make_shared<SSHTerminalInput>();
    Transcript transcript;
    // Running needs a value, so this wrapper returns true once the session has ended. The input is
    // shared because the test goes on typing into it while the coroutine holds it.
    Running<bool> shell([](SFTPConnectionManager &connections, QUrl folder, std::shared_ptr<SSHTerminalInput> typing,
                            std::function<void(const QString &)> output) -> QCoro::Task<bool> {
        co_await connections.runTerminalSession(folder, typing, output);
        co_return true;
    }(*manager, at(""), input, transcript.collector()));

    // The terminal echoes what is typed, but the echo still shows "$TERM"; only the shell's own
    // output can contain the expanded text. stty prints rows before columns.
    input->write(QStringLiteral("echo \"$TERM $(stty size)\"\n"));
    EXPECT_TRUE(waitUntil([&] { return transcript.contains(QStringLiteral("xterm-256color 36 120")); }));
    // Interrupt reaches the foreground command; the shell goes on.
    input->write(QStringLiteral("sleep 317\n"));
    // The interrupt must not be sent before the sleep runs, or it would reach the shell's prompt
    // instead. Stopping here on failure also keeps the check for its absence from passing emptily.
    ASSERT_TRUE(waitUntil([&] { return userRuns(f.passwordUser, QStringLiteral("sleep 317")); }));
    // Character 3 is Ctrl-C, which the terminal turns into an interrupt signal for the foreground
    // process group.
    input->write(QString(QChar(0x03)));
    EXPECT_TRUE(waitUntil([&] { return !userRuns(f.passwordUser, QStringLiteral("sleep 317")); }));
    // The sum is left to the shell for the same reason: the echoed input does not contain
    // "after-42".
    input->write(QStringLiteral("echo after-$((40+2))\n"));
    EXPECT_TRUE(waitUntil([&] { return transcript.contains(QStringLiteral("after-42")); }));
    input->finish();
    EXPECT_TRUE(waitUntil([&] { return shell.finished; }));
    EXPECT_TRUE(shell.value) << shell.failure.toStdString();
}
