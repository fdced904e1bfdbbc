#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <vector>

#include <sys/types.h>

// The application's own helper programs in libexec/corvalent (the HEIF decoder, the drawing
// renderer): work that cannot be stopped or held to a budget in the application's process runs in
// one of them. A run hands the child the opened file as its standard input, so a file put in the
// checked one's place meanwhile is never read, and reads its answer from a pipe until a deadline.
// The child is killed and reaped when the run ends, whatever it answered: at the deadline, or once
// its answer is read. Blocking: run it on the thread pool, on the thread that reads the answer
// (the child ends with the thread that started it, see ChildProcess).
namespace HelperProgram {

using Clock = std::chrono::steady_clock;

// The program `name` for the program whose folder is `programFolder` (the application's own):
// in the helpers' folder beside it ("../libexec/corvalent"), else, for a program of the build
// tree alone (the app run from it, the test programs, the benchmarks), in the build tree's;
// empty when neither has it.
QString installed(const char *name, const QString &programFolder);

enum class Failure {
    none,
    timedOut, // its answer was not whole by the deadline
    unavailable, // missing, or could not be started
    unreadable, // its answer ended short: the program failed, died or closed its output
};

class Run {
public:
    // Starts `program` (empty: `installed(name)` for this application) with `arguments`, the file open as `input` as
    // its standard input and nothing as its standard error.
    Run(const char *name, const QString &program, std::vector<QByteArray> arguments, const UniqueFd &input,
        Clock::time_point deadline);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Fills `data` with the next `length` bytes of the answer; false, with `failure()` saying why,
    // when they did not all come by the deadline. After a failure, every read fails.
    bool read(void *data, qint64 length);

    Failure failure() const { return m_failure; }
    // The system's reason, when the program is unavailable.
    QString startError() const;

private:
    bool failWith(Failure failure, int error = 0);

    Clock::time_point m_deadline;
    UniqueFd m_output;
    pid_t m_pid = -1;
    Failure m_failure = Failure::none;
    int m_startError = 0;
};

} // namespace HelperProgram
