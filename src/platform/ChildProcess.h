#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

class QProcess;

// The tools the application runs (archivers, git, thumbnailers, gocryptfs, ...) end with it: each
// child asks the kernel for SIGTERM when its parent goes (PR_SET_PDEATHSIG), so a tool blocked on
// a pipe or a hung mount never outlives a crash, a kill or an orderly quit. SIGTERM rather than
// SIGKILL, so git removes its lock files and zip its temporary archive. The signal comes when the
// thread that started the child ends: start a child on the thread that waits for it (the GUI
// thread, or a pool thread for the length of the run). A process the tool itself forks (the
// daemon of a gocryptfs mount) is not bound. Applications the user opens are no tools: they are
// started detached and outlive the application.
namespace ChildProcess {

// What the child gets as its standard input, output and error.
struct Streams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Starts `arguments[0]` (a path) with `arguments`, on `streams`, with no signal blocked and every
// signal the application handles, and SIGPIPE, at its default; `environment` holds "NAME=value"
// entries (null: the application's own). With `newSession` the child leads a session of its own,
// so it has no controlling terminal to ask on. Ends with the application (above). The child's
// process id, or minus the error number when it could not be started. Copies nothing of the
// application's memory (vfork).
pid_t spawn(std::vector<QByteArray> arguments, std::vector<QByteArray> *environment, Streams streams, bool newSession);

// Has the child of `process` end with the application as spawn's do; `inChild`, when given, runs
// in the child just before the program starts, and may only make system calls (setsid, umask).
void endWithApplication(QProcess &process, std::function<void()> inChild = {});

// Waits for the child's end: its exit code, or -1 when a signal ended it.
int waitForExit(pid_t pid);

// The same, until `deadline`: past it, the child is killed (SIGKILL) and reaped, and none is
// returned.
std::optional<int> waitForExitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline);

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
