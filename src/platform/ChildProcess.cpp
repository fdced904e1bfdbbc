#include "platform/ChildProcess.h"

#include "platform/UniqueFd.h"

#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

sigset_t pipeSignalOnly()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> array;
    array.reserve(texts.size() + 1);
    for (QByteArray &text : texts)
        array.push_back(text.data());
    array.push_back(nullptr);
    return array;
}

// In the child: the death signal, and whether the parent was still there when it was asked for
// (else the child is an orphan already and the signal will never come).
bool boundToParent(pid_t parent)
{
    return ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent;
}

// What a child needs between vfork and exec, prepared by the parent: the child shares the
// parent's memory there and may only make system calls.
struct ChildPlan {
    char *const *argv = nullptr;
    char *const *envp = nullptr;
    ChildProcess::Streams streams;
    bool newSession = false;
    pid_t parent = 0;
    // The error of a failed start, written by the child; volatile, since the parent reads it
    // after vfork without any call the compiler sees writing it.
    volatile int error = 0;
};

// Puts `fd` at `target` for the program to come, without the close-on-exec flag.
bool placeAt(int fd, int target)
{
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

[[noreturn]] void becomeChild(ChildPlan &plan)
{
    // The application's handlers would run here, in its memory: back to the defaults (and
    // SIGPIPE, which the application ignores) before any signal is let through.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action;
        if (::sigaction(signal, nullptr, &action) != 0)
            continue;
        if (action.sa_handler != SIG_DFL && (action.sa_handler != SIG_IGN || signal == SIGPIPE)) {
            action = {};
            action.sa_handler = SIG_DFL;
            ::sigaction(signal, &action, nullptr);
        }
    }
    if (plan.newSession)
        ::setsid();
    int error = boundToParent(plan.parent) ? 0 : ESRCH;
    // A stream already on 0, 1 or 2 but meant for another is moved out of the way first.
    int fds[3] = { plan.streams.input, plan.streams.output, plan.streams.error };
    for (int target = 0; target < 3 && error == 0; ++target) {
        if (fds[target] < 3 && fds[target] != target)
            fds[target] = ::fcntl(fds[target], F_DUPFD_CLOEXEC, 3);
        if (fds[target] < 0)
            error = errno;
    }
    for (int target = 0; target < 3 && error == 0; ++target) {
        if (!placeAt(fds[target], target))
            error = errno;
    }
    if (error == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(plan.argv[0], plan.argv, plan.envp);
        error = errno;
    }
    plan.error = error;
    ::_exit(127);
}

// vfork's caller must not return while the child runs on its stack: kept apart, with nothing of
// its own for the child to overwrite.
[[gnu::noinline]] pid_t startChild(ChildPlan &plan)
{
    const pid_t pid = ::vfork();
    if (pid == 0)
        becomeChild(plan);
    return pid;
}

} // namespace

namespace ChildProcess {

pid_t spawn(std::vector<QByteArray> arguments, std::vector<QByteArray> *environment, Streams streams, bool newSession)
{
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp;
    if (environment)
        envp = pointersTo(*environment);
    ChildPlan plan;
    plan.argv = argv.data();
    plan.envp = environment ? envp.data() : environ;
    plan.streams = streams;
    plan.newSession = newSession;
    plan.parent = ::getpid();

    // No signal reaches the child before it has put the application's handlers aside.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = startChild(plan);
    const int startError = pid < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0)
        return -startError;
    if (plan.error != 0) {
        waitForExit(pid);
        return -plan.error;
    }
    return pid;
}

void endWithApplication(QProcess &process, std::function<void()> inChild)
{
    process.setChildProcessModifier([parent = ::getpid(), inChild = std::move(inChild)] {
        if (!boundToParent(parent))
            ::_exit(127);
        if (inChild)
            inChild();
    });
}

int waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> waitForExitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    const UniqueFd exited(int(::syscall(SYS_pidfd_open, pid, 0)));
    while (exited.isValid()) {
        const auto left
            = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd watched { exited.get(), POLLIN, 0 };
        const int ready = ::poll(&watched, 1, int(std::min<long long>(left, 60'000)));
        if (ready > 0)
            return waitForExit(pid);
        if (ready < 0 && errno != EINTR)
            break;
    }
    ::kill(pid, SIGKILL);
    waitForExit(pid);
    return std::nullopt;
}

PipeSignalHold::PipeSignalHold()
{
    const sigset_t pipeSignal = pipeSignalOnly();
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &m_previous);
}

PipeSignalHold::~PipeSignalHold()
{
    if (!sigismember(&m_previous, SIGPIPE)) {
        const sigset_t pipeSignal = pipeSignalOnly();
        const timespec noWait {};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) >= 0 || errno == EINTR) { }
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace ChildProcess
