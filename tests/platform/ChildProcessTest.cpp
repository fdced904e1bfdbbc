/*
 * Starts real system programs and checks what state they inherit, which exit code or start error
 * comes back, and how a wait with a deadline ends. The first test puts its own thread into an
 * awkward signal state, lets the children report theirs through /proc, and then restores what it
 * changed. outputOf runs a child to its end and reads back what it wrote; statusLine picks one
 * field out of such a report. The second test compares a child that ends in time with one that
 * does not.
 */
#include "platform/ChildProcess.h"

#include "platform/UniqueFd.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What `program` with `arguments` wrote to its standard output, and its exit code.
std::pair<QByteArray, int> outputOf(std::vector<QByteArray> arguments, std::vector<QByteArray> *environment = nullptr,
    bool newSession = false, pid_t *started = nullptr)
{
    // A memory file, unlike a pipe, does not fill up for want of a reader, so the child can be
    // waited for first and its output read afterwards.
    const UniqueFd output(::memfd_create("child-output", MFD_CLOEXEC));
    const UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const pid_t pid = ChildProcess::spawn(
        std::move(arguments), environment, { nothing.get(), output.get(), nothing.get() }, newSession);
    if (started)
        *started = pid;
    // A failed start comes back as a negative error number instead of a process id; it is passed
    // on in the place of the exit code, and there is no child to wait for.
    if (pid < 0)
        return { {}, pid };
    const int status = ChildProcess::waitForExit(pid);
    QByteArray bytes(1 << 16, '\0');
    // The child's writes moved the file offset that both processes share, so a plain read would
    // begin at the end. Reading at offset 0 avoids that.
    const ssize_t got = ::pread(output.get(), bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(got > 0 ? got : 0);
    return { bytes, status };
}

QByteArray statusLine(const QByteArray &status, const QByteArray &name)
{
    // The colon is part of the match, so a field whose name merely begins with the same letters is
    // not taken. An absent field gives an empty array.
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

} // namespace

// A tool starts clean whatever the thread that starts it holds: no blocked signal (pool threads
// block some), SIGPIPE at its default (the application ignores it), the environment it is given
// and, when asked, a session of its own; a program that cannot run gives its error.
TEST(ChildProcess, StartsAToolWithAStateOfItsOwn)
{
    // A signal mask is inherited through fork and exec, so without a reset in the child these two
    // signals would show up in its SigBlk field.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    // Exec resets handlers to the default but keeps an ignored signal ignored, so SIG_IGN is the
    // setting that could leak into the tool.
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousPipe { };
    ::sigaction(SIGPIPE, &ignore, &previousPipe);

    const auto [status, code] = outputOf({ "/bin/cat", "/proc/self/status" });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(statusLine(status, "SigBlk"), QByteArray("0000000000000000"));
    // Signal n is bit n - 1 of the hexadecimal mask: SIGPIPE is 13 on Linux, hence 0x1000. The
    // other bits are left out of the comparison, since the test's own surroundings may ignore
    // further signals.
    EXPECT_EQ(statusLine(status, "SigIgn").toULongLong(nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);

    std::vector<QByteArray> environment { "ONLY=this" };
    EXPECT_EQ(outputOf({ "/usr/bin/env" }, &environment).first, QByteArray("ONLY=this\n"));

    pid_t leader = 0;
    const QByteArray stat = outputOf({ "/bin/cat", "/proc/self/stat" }, nullptr, true, &leader).first;
    // The program name in parentheses may itself hold spaces, so splitting starts after the last
    // one closes. From there the fields are state, parent, process group and session, which puts
    // the session at index 3; a session's leader has its own process id there.
    EXPECT_EQ(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(3).toInt(), leader); // the session

    EXPECT_EQ(outputOf({ "/nonexistent/tool" }).second, -ENOENT);

    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

TEST(ChildProcess, AChildPastItsDeadlineIsEndedAndReaped)
{
    const UniqueFd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const ChildProcess::Streams streams { nothing.get(), nothing.get(), nothing.get() };
    const pid_t quick = ChildProcess::spawn({ "/bin/sh", "-c", "exit 3" }, nullptr, streams, false);
    EXPECT_EQ(ChildProcess::waitForExitUntil(quick, std::chrono::steady_clock::now() + std::chrono::seconds(20)), 3);

    const pid_t slow = ChildProcess::spawn({ "/bin/sleep", "60" }, nullptr, streams, false);
    QElapsedTimer clock;
    clock.start();
    // No value means that the deadline passed, which keeps a child that was ended apart from one
    // that exited with some code.
    EXPECT_EQ(ChildProcess::waitForExitUntil(slow, std::chrono::steady_clock::now() + std::chrono::milliseconds(300)),
        std::nullopt);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 300 + 5000);
    // A child still running would give 0 here and an unreaped one its process id; -1 with ECHILD
    // means that no such child is left.
    EXPECT_EQ(::waitpid(slow, nullptr, WNOHANG), -1); // already reaped
    EXPECT_EQ(errno, ECHILD);
}
