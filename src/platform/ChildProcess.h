#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <csignal>
#include <vector>

// Child processes started without QProcess, for callers on pool threads that need the child's
// pipes or files directly.
namespace ChildProcess {

// What the child gets as its standard input, output and error.
struct Streams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Starts `arguments[0]` (a path) with `arguments`, on `streams`, with no signal blocked and SIGPIPE
// at its default; `environment` holds "NAME=value" entries (null: the application's own). With
// `newSession` the child leads a session of its own, so it has no controlling terminal to ask on.
// The child's process id, or minus the error number when it could not be started.
pid_t spawn(std::vector<QByteArray> arguments, std::vector<QByteArray> *environment, Streams streams, bool newSession);

// Waits for the child's end: its exit code, or -1 when a signal ended it.
int waitForExit(pid_t pid);

// Holds SIGPIPE back for this thread while it writes to a pipe whose reader may have gone, so the
// process survives and the child's exit status judges the run; a SIGPIPE raised meanwhile is taken
// before the thread's signal mask comes back.
class PipeSignalHold {
public:
    PipeSignalHold();
    ~PipeSignalHold();
    PipeSignalHold(const PipeSignalHold &) = delete;
    PipeSignalHold &operator=(const PipeSignalHold &) = delete;

private:
    sigset_t m_previous;
};

} // namespace ChildProcess
