/*
 * Finds a helper program, starts it with a pipe as its output and hands its answer to the caller
 * under one deadline. The constructor looks the program up and spawns it, and a failure there is
 * recorded, not thrown, so the first sign of it is a read that returns false. Reads then take the
 * answer in order from the pipe, sharing the recorded failure and the deadline fixed at
 * construction. The destructor ends the child, so the object must outlive the last read.
 */
#include "platform/HelperProgram.h"

#include "BuildInfo.h"
#include "platform/AppError.h"
#include "platform/ChildProcess.h"
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace HelperProgram {

namespace {

    QString existingHelper(const QString &folder, const char *name)
    {
        const QFileInfo program(folder + QLatin1Char('/') + QLatin1String(name));
        return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
    }

} // namespace

QString installed(const char *name, const QString &programFolder)
{
    const QString beside
        = existingHelper(programFolder + QLatin1Char('/') + QLatin1String(BuildInfo::helpersFromProgram), name);
    if (!beside.isEmpty())
        return beside;
    // Only a program of the build tree itself falls back on the build tree's helpers: an
    // installed one never runs whatever a build folder (perhaps in a shared temporary folder,
    // perhaps gone and made again by another user) holds under that name.
    const QString buildRoot = QFileInfo(QStringLiteral(CORVALENT_BUILD_ROOT)).canonicalFilePath();
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    // Both paths are canonical, so links cannot disguise where the program lies. The added slash
    // keeps a sibling out: with the root "/src/build", "/src/build2/bin" does not match.
    if (buildRoot.isEmpty() || !program.startsWith(buildRoot + QLatin1Char('/')))
        return {};
    return existingHelper(QStringLiteral(CORVALENT_HELPERS_BUILD_DIR), name);
}

Run::Run(const char *name, const QString &program, std::vector<QByteArray> arguments, const UniqueFd &input,
    Clock::time_point deadline)
    : m_deadline(deadline)
{
    const QString path = program.isEmpty() ? installed(name, QCoreApplication::applicationDirPath()) : program;
    if (path.isEmpty()) {
        failWith(Failure::unavailable, ENOENT);
        return;
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failWith(Failure::unavailable, errno);
        return;
    }
    m_output.reset(pipeEnds[0]);
    // Local, so this process's write end closes when the constructor returns; left open, it would
    // keep read() from seeing end of file after the child exits.
    const UniqueFd answer(pipeEnds[1]);
    const UniqueFd nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!nothing.isValid()) {
        failWith(Failure::unavailable, errno);
        return;
    }
    arguments.insert(arguments.begin(), NativeNames::encode(path));
    const pid_t pid
        = ChildProcess::spawn(std::move(arguments), nullptr, { input.get(), answer.get(), nothing.get() }, false);
    if (pid < 0)
        failWith(Failure::unavailable, -pid);
    else
        m_pid = pid;
}

// The check for a positive pid matters: m_pid stays -1 when nothing was started, and kill() with
// -1 signals every process it may.
Run::~Run()
{
    // One that lingers after its answer, or was never going to give one, ends here.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ChildProcess::waitForExit(m_pid);
    }
}

bool Run::read(void *data, qint64 length)
{
    if (m_failure != Failure::none)
        return false;
    char *into = static_cast<char *>(data);
    while (length > 0) {
        // Rounded up, so 0.4 ms left still polls for 1 ms instead of counting as timed out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0)
            return failWith(Failure::timedOut);
        pollfd ready { m_output.get(), POLLIN, 0 };
        // The cap keeps the wait within an int; with 90 s left, it polls for 60 s, then loops for
        // the rest.
        const int polled = ::poll(&ready, 1, int(std::min<long long>(left, 60'000)));
        if (polled < 0 && errno != EINTR)
            return failWith(Failure::unreadable);
        if (polled <= 0)
            continue;
        const ssize_t got = ::read(m_output.get(), into, size_t(std::min<qint64>(length, 1 << 20)));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero is end of file: the child closed its output before `length` bytes came.
        if (got <= 0)
            return failWith(Failure::unreadable);
        into += got;
        length -= got;
    }
    return true;
}

QString Run::startError() const
{
    return m_failure == Failure::unavailable ? systemErrorText(m_startError) : QString();
}

bool Run::failWith(Failure failure, int error)
{
    m_failure = failure;
    m_startError = error;
    return false;
}

} // namespace HelperProgram
