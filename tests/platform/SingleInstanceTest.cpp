/*
 * Checks that one process at a time holds the instance lock, and that later starts ask it through
 * a socket to show itself. Real helper processes take part, because the lock's release on a kill
 * and the handling of signals can only be seen from outside. Each helper reports its state in
 * lines of output, and waiting for \"primary\" ensures that it holds the lock before the next
 * claim is made.
 */
#include "platform/SingleInstance.h"
#include "platform/AppError.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A running helper process that claims the instance.
class Helper {
public:
    // Does not wait for the start; a test learns that the helper is ready by reading its first
    // line.
    Helper(const QString &lock, const QString &socket)
    {
        m_process.setProgram(QStringLiteral(INSTANCE_HELPER));
        m_process.setArguments({ lock, socket });
        m_process.start();
    }
    // Waits after the kill, so that the lock is free before the next helper or test uses the same
    // paths.
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the next line of output.
    QByteArray nextLine()
    {
        // Also stops waiting when the process ends, so a helper that fails early does not use up
        // the whole wait. On a timeout the result is empty.
        if (!waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }))
            return {};
        return m_process.readLine().trimmed();
    }
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    bool waitForExit() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

struct InstanceFixture : ::testing::Test {
    QString lock = QDir::tempPath() + QStringLiteral("/instance.lock");
    QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/corvalent-instance");
};

} // namespace

TEST_F(InstanceFixture, ASecondStartAsksTheFirstToShowAndExits)
{
    Helper first(lock, socket);
    ASSERT_EQ(first.nextLine(), "primary");

    Helper second(lock, socket);
    EXPECT_EQ(second.nextLine(), "handed-over");
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.nextLine(), "show");

    // This process counts as another start too.
    SingleInstance again(lock, socket);
    EXPECT_EQ(again.claim(), SingleInstance::Claim::handedOver);
    EXPECT_EQ(first.nextLine(), "show");
}

TEST_F(InstanceFixture, TheLockGoesWithTheProcessEvenWhenItIsKilled)
{
    {
        Helper crashed(lock, socket);
        ASSERT_EQ(crashed.nextLine(), "primary");
        // A kill cannot be caught, so the helper gets no chance to clean up.
        crashed.process().kill();
        ASSERT_TRUE(crashed.waitForExit());
    }
    ASSERT_TRUE(QFileInfo::exists(socket)) << "a killed instance leaves its socket file";
    SingleInstance next(lock, socket);
    // The claim must succeed although the old socket file is still there.
    EXPECT_EQ(next.claim(), SingleInstance::Claim::primary);
    QSignalSpy shows(&next, &SingleInstance::showRequested);
    Helper later(lock, socket);
    EXPECT_EQ(later.nextLine(), "handed-over");
    // The signal may have arrived while the helper's line was awaited, and wait() only sees later
    // ones, so the count is looked at first.
    EXPECT_TRUE(shows.count() == 1 || shows.wait(5000));
}

TEST_F(InstanceFixture, AnInstanceThatHoldsTheLockButDoesNotAnswerIsReported)
{
    // Uses the holder's lock but a socket path where nobody listens, so the claim can neither win
    // nor hand over.
    SingleInstance silent(lock, QDir::tempPath() + QStringLiteral("/nobody-listens"), std::chrono::milliseconds(300));
    Helper holder(lock, socket);
    ASSERT_EQ(holder.nextLine(), "primary");
    try {
        silent.claim();
        FAIL() << "claimed a lock that another process holds";
    } catch (const AppError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("does not answer")));
    }
}

TEST_F(InstanceFixture, TerminationSignalsQuitInOrder)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        Helper instance(lock, socket);
        ASSERT_EQ(instance.nextLine(), "primary");
        ::kill(static_cast<pid_t>(instance.process().processId()), signalNumber);
        // The line carries the signal's number, for example \"terminated 15\" for SIGTERM.
        EXPECT_EQ(instance.nextLine(), "terminated " + QByteArray::number(signalNumber));
        ASSERT_TRUE(instance.waitForExit());
        // A process that dies of a signal is reported as CrashExit, so NormalExit proves that the
        // helper caught it and quit by itself.
        EXPECT_EQ(instance.process().exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(instance.process().exitCode(), 0);
    }
}
