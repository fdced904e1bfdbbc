#include "platform/ChildProcess.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <spawn.h>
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

} // namespace

namespace ChildProcess {

pid_t spawn(std::vector<QByteArray> arguments, std::vector<QByteArray> *environment, Streams streams, bool newSession)
{
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp;
    if (environment)
        envp = pointersTo(*environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, streams.input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, streams.output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, streams.error, STDERR_FILENO);
    // The pool thread's blocked signals and the application's ignored SIGPIPE are not the child's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    const sigset_t pipeSignal = pipeSignalOnly();
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    const int failure
        = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? pid : -failure;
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
