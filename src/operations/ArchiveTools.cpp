/*
 * Runs the archive tools and collects what they print. Each run is started by startOrThrow, which
 * sets the environment, the input and the session, and waited for in short looks when keepGoing
 * may stop it. ToolOutputReader has the tool write into anonymous memory files, not pipes, so a
 * tool is not held up by a full pipe and its output can be read while it grows. The line helpers
 * then split a listing and find the sizes in it.
 */
#include "operations/ArchiveTools.h"

#include "platform/AppError.h"
#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ArchiveTools {
    Q_DECLARE_TR_FUNCTIONS(ArchiveTools)
};

// The null device as input gives a tool that asks a question an end of file, where it would
// otherwise wait for an answer. The wait for the start has no time limit, so false means that the
// start failed, not that it was slow.
void startOrThrow(QProcess &process, const QString &executable, const QStringList &arguments,
    const std::optional<QProcessEnvironment> &environment = std::nullopt)
{
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment ? *environment : archiveToolEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    ChildProcess::endWithApplication(process, [] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(-1))
        throw AppError(
            ArchiveTools::tr("%1 could not be started: %2")
                .arg(QStringView(executable).mid(executable.lastIndexOf(QLatin1Char('/')) + 1), process.errorString()));
}

// Short enough that a stopped tool writes little more, long enough to cost nothing: waiting wakes
// as soon as the tool ends, whatever the interval.
constexpr int keepGoingIntervalMs = 15;

// Waits for the tool's end, calling `meanwhile` at each look; false when `keepGoing` said no
// first, and the tool was killed.
bool waitWhile(QProcess &process, const std::function<bool()> &keepGoing, const std::function<void()> &meanwhile = {})
{
    while (!process.waitForFinished(keepGoingIntervalMs)) {
        // waitForFinished also returns false for a process that has already ended. Without this
        // test the loop would not notice the end, and a finished tool could be reported as
        // stopped.
        if (process.state() == QProcess::NotRunning)
            return true;
        if (!keepGoing()) {
            process.kill();
            // Waiting after the kill matters to callers that delete the tool's output next: by
            // then it can write nothing more.
            process.waitForFinished(-1);
            return false;
        }
        if (meanwhile)
            meanwhile();
    }
    return true;
}

int statusOf(const QProcess &process)
{
    // An exit code is not negative, so -1 marks a tool ended by a crash or a signal.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool isLineBreak(char16_t c)
{
    switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// What was written to the anonymous file so far, from byte `from` on.
QByteArray capturedBytes(const UniqueFd &capture, qint64 from = 0)
{
    struct stat info { };
    if (::fstat(capture.get(), &info) != 0)
        throw AppError(systemErrorText(errno));
    // The size at this moment is the limit: what a running tool adds later is left for the next
    // call. A start beyond the end gives an empty result.
    QByteArray bytes(qsizetype(std::max<qint64>(info.st_size - from, 0)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // One read may return less than was asked for, hence the loop; an interrupted read is
        // simply repeated.
        const ssize_t count
            = ::pread(capture.get(), bytes.data() + done, size_t(bytes.size() - done), off_t(from + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw AppError(systemErrorText(errno));
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return bytes;
}

std::optional<qulonglong> unsignedNumber(QStringView text)
{
    bool isNumber = false;
    const qulonglong number = text.toULongLong(&isNumber);
    return isNumber ? std::optional(number) : std::nullopt;
}

} // namespace

QProcessEnvironment archiveToolEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tools take extra options from these variables, so a user's settings could change what a
    // run does or prints.
    for (const char *name : { "ZIP", "ZIPOPT", "UNZIP", "UNZIPOPT", "TAR_READER_OPTIONS", "TAR_WRITER_OPTIONS" })
        environment.remove(QLatin1String(name));
    // Without TZ the C library stats /etc/localtime at every time conversion, and the tools convert
    // a time or two per entry: 40,000 calls for a ZIP of 20,000 files. Named, the zone is read once.
    if (!environment.contains(QStringLiteral("TZ")))
        environment.insert(QStringLiteral("TZ"), QStringLiteral(":/etc/localtime"));
    return environment;
}

QProcessEnvironment archiveToolUTF8Environment()
{
    QProcessEnvironment environment = archiveToolEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so the tool works in UTF-8 whatever the
    // user's locale is.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

ToolOutputReader::ToolOutputReader(const QString &executable, const QStringList &arguments, Stream stream,
    const std::optional<QProcessEnvironment> &environment)
    : m_capture(::memfd_create("corvalent-tool-output", MFD_CLOEXEC))
    , m_errors(stream == Stream::apart ? ::memfd_create("corvalent-tool-errors", MFD_CLOEXEC) : -1)
    , m_process(std::make_unique<QProcess>())
{
    if (!m_capture.isValid() || (stream == Stream::apart && !m_errors.isValid()))
        throw AppError(systemErrorText(errno));
    // QProcess opens the file by name before it starts the tool: this process's own descriptor.
    const auto nameOf = [](const UniqueFd &file) { return QStringLiteral("/proc/self/fd/%1").arg(file.get()); };
    const QString capture = nameOf(m_capture);
    switch (stream) {
    case Stream::both:
        // One open file for both, so neither writes over the other.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(capture);
        break;
    case Stream::apart:
        m_process->setStandardOutputFile(capture);
        m_process->setStandardErrorFile(nameOf(m_errors));
        break;
    // The stream that is not wanted is discarded. No error file is made here, so errorText() stays
    // empty.
    case Stream::output:
    case Stream::errors:
        m_process->setStandardOutputFile(stream == Stream::output ? capture : QProcess::nullDevice());
        m_process->setStandardErrorFile(stream == Stream::errors ? capture : QProcess::nullDevice());
        break;
    }
    startOrThrow(*m_process, executable, arguments, environment);
}

// A reader dropped early takes its tool with it, so no tool goes on writing for a reader that is
// gone.
ToolOutputReader::~ToolOutputReader()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(-1);
    }
}

ArchiveListing ToolOutputReader::finish()
{
    // The result is ignored because it is also false when the tool had ended before, as it has
    // when the other finish() calls this one.
    m_process->waitForFinished(-1);
    return { statusOf(*m_process), QString::fromUtf8(capturedBytes(m_capture)) };
}

std::optional<ArchiveListing> ToolOutputReader::finish(const std::function<bool()> &keepGoing)
{
    if (!waitWhile(*m_process, keepGoing))
        return std::nullopt;
    return finish();
}

std::optional<int> ToolOutputReader::follow(
    const std::function<bool()> &keepGoing, const std::function<void(QByteArrayView)> &received)
{
    // Counts the bytes already passed on. If the file holds "a\nbc", the first look hands over
    // "a\n" and the count becomes 2; "bc" waits until its line break arrives or the tool ends.
    // Cutting at line breaks also keeps a UTF-8 character from being split.
    qint64 handed = 0;
    const auto handOn = [&](bool ended) {
        const QByteArray bytes = capturedBytes(m_capture, handed);
        const qsizetype end = ended ? bytes.size() : bytes.lastIndexOf('\n') + 1;
        if (end == 0)
            return;
        // The view points into a local array, so the receiver has to copy whatever it keeps.
        received(QByteArrayView(bytes).first(end));
        handed += end;
    };
    if (!waitWhile(*m_process, keepGoing, [&] { handOn(false); }))
        return std::nullopt;
    // The tool has ended, so a last line without a line break is handed over too.
    handOn(true);
    return statusOf(*m_process);
}

QString ToolOutputReader::text() const
{
    return QString::fromUtf8(capturedBytes(m_capture));
}

QString ToolOutputReader::errorText() const
{
    return m_errors.isValid() ? QString::fromUtf8(capturedBytes(m_errors)) : QString();
}

ArchiveListing readToolOutput(const QString &executable, const QStringList &arguments)
{
    return ToolOutputReader(executable, arguments).finish();
}

int runProcessAndWait(const QString &executable, const QStringList &arguments, const QString &workingFolder)
{
    // The optional can be dereferenced because it is empty only when keepGoing says no, and this
    // one does not.
    return *runProcessWhile(executable, arguments, workingFolder, [] { return true; });
}

std::optional<int> runProcessWhile(const QString &executable, const QStringList &arguments,
    const QString &workingFolder, const std::function<bool()> &keepGoing)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setStandardOutputFile(QProcess::nullDevice());
    // The tool's error messages go to this process's own error output; its normal output is
    // dropped.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startOrThrow(process, executable, arguments);
    if (!waitWhile(process, keepGoing))
        return std::nullopt;
    return statusOf(process);
}

std::optional<qint64> listedEntrySize(QStringView line)
{
    // In "-rw-r--r-- 0 1000 1000 5000 Jan 1 12:00 a b" the fifth column, 5000, is the size. Spaces
    // in the entry's name come later and do no harm, but a space in an owner's name would shift
    // the columns.
    const QList<QStringView> columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (columns.size() < 5)
        return std::nullopt;
    const QStringView size = columns[4];
    bool isNumber = false;
    const qint64 bytes = size.toLongLong(&isNumber);
    if (isNumber && bytes >= 0)
        return bytes;
    // A device's "major,minor": two numbers, and no bytes.
    const qsizetype comma = size.indexOf(QLatin1Char(','));
    // "8,1" gives 0 bytes, while "8," is no size, since the empty text after the comma is not a
    // number.
    if (comma > 0 && unsignedNumber(size.first(comma)) && unsignedNumber(size.sliced(comma + 1)))
        return 0;
    return std::nullopt;
}

void forEachLine(QStringView text, const std::function<void(QStringView)> &line)
{
    qsizetype start = 0;
    // Runs one step past the end, so that a last line without a break is handed over too. Empty
    // pieces are skipped: "a\r\nb" gives "a" and "b", with nothing for the gap between the two
    // breaks.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode()))
            continue;
        if (i > start)
            line(text.mid(start, i - start));
        start = i + 1;
    }
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    // The pieces are views into the text; copying them lets the list outlive it.
    forEachLine(text, [&](QStringView piece) { lines.append(piece.toString()); });
    return lines;
}
