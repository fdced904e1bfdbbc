#include "git/GitCommands.h"

#include "git/GitCommandError.h"
#include "git/GitFilterDrivers.h"
#include "platform/AppError.h"
#include "platform/ChildProcess.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/UniqueFd.h"

#include <QDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// How much of the end of a read output a failure's message holds.
constexpr qsizetype readFailureTextLimit = 16 * 1024;

// The application's environment as it came, byte for byte (a value need not be UTF-8), with
// `forced` in place of any variable of the same name.
std::vector<QByteArray> environmentWith(const std::vector<std::pair<QByteArray, QByteArray>> &forced)
{
    std::vector<QByteArray> entries;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArrayView entry(*variable);
        const QByteArrayView name = entry.first(std::max<qsizetype>(entry.indexOf('='), 0));
        const bool replaced
            = std::any_of(forced.begin(), forced.end(), [&name](const auto &pair) { return name == pair.first; });
        if (!replaced)
            entries.emplace_back(entry.toByteArray());
    }
    for (const auto &[name, value] : forced)
        entries.push_back(name + '=' + value);
    return entries;
}

std::vector<QByteArray> environmentFor(GitCommands::Caller caller, const QList<GitConfigOverride> &overrides)
{
    std::vector<std::pair<QByteArray, QByteArray>> forced { { "GIT_TERMINAL_PROMPT", "0" } };
    if (caller == GitCommands::Caller::Automatic)
        forced.emplace_back("GIT_OPTIONAL_LOCKS", "0");
    // Passed through the environment rather than "-c key=value": a driver name may hold "=".
    if (!overrides.isEmpty()) {
        forced.emplace_back("GIT_CONFIG_COUNT", QByteArray::number(overrides.size()));
        for (qsizetype i = 0; i < overrides.size(); ++i) {
            forced.emplace_back("GIT_CONFIG_KEY_" + QByteArray::number(i), overrides[i].key.toUtf8());
            forced.emplace_back("GIT_CONFIG_VALUE_" + QByteArray::number(i), overrides[i].value.toUtf8());
        }
    }
    return environmentWith(forced);
}

// Runs git to its end in a session of its own: `input` written to its standard input (none: the
// null device), standard output and error handed to `take` piece by piece as git writes them. The
// exit code, or -1 when git died of a signal. ChildProcess::spawn and plain reads of the pipe rather than
// QProcess: its start and its buffers cost about a millisecond a run, and its reads fell behind a
// fast writer such as `status` with 20,000 paths.
int spawnGit(const QStringList &arguments, std::vector<QByteArray> environment, const std::optional<QByteArray> &input,
    const std::function<void(QByteArrayView)> &take)
{
    const auto failedStart = [](int error) {
        return AppError(GitCommands::tr("Git could not be started: %1").arg(systemErrorText(error)));
    };
    std::vector<QByteArray> argumentBytes { NativeNames::encode(GitCommands::executable()) };
    argumentBytes.reserve(size_t(arguments.size()) + 1);
    // A path argument names the very bytes the file system listed, also when they are not UTF-8.
    for (const QString &argument : arguments)
        argumentBytes.push_back(NativeNames::encode(argument));

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw failedStart(errno);
    UniqueFd outputReader(ends[0]);
    UniqueFd outputWriter(ends[1]);
    UniqueFd inputReader;
    UniqueFd inputWriter;
    if (input) {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw failedStart(errno);
        inputReader.reset(ends[0]);
        inputWriter.reset(ends[1]);
        ::fcntl(inputWriter.get(), F_SETFL, O_NONBLOCK);
    } else {
        inputReader.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!inputReader.isValid())
            throw failedStart(errno);
    }

    // A new session has no controlling terminal, so neither git nor ssh can open /dev/tty to ask.
    const pid_t pid = ChildProcess::spawn(
        std::move(argumentBytes), &environment, { inputReader.get(), outputWriter.get(), outputWriter.get() }, true);
    if (pid < 0)
        throw failedStart(-pid);
    inputReader.reset();
    outputWriter.reset();
    if (input && input->isEmpty())
        inputWriter.reset();

    // A process that git leaves behind may hold the output open: git's own end is its exit.
    UniqueFd exited(int(::syscall(SYS_pidfd_open, pid, 0)));
    const ChildProcess::PipeSignalHold held;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qsizetype written = 0;
    bool draining = false;
    while (outputReader.isValid()) {
        pollfd watched[3];
        nfds_t count = 0;
        watched[count++] = { outputReader.get(), POLLIN, 0 };
        const nfds_t inputAt = inputWriter.isValid() ? count++ : nfds_t(-1);
        if (inputAt != nfds_t(-1))
            watched[inputAt] = { inputWriter.get(), POLLOUT, 0 };
        const nfds_t exitAt = exited.isValid() && !draining ? count++ : nfds_t(-1);
        if (exitAt != nfds_t(-1))
            watched[exitAt] = { exited.get(), POLLIN, 0 };
        if (::poll(watched, count, draining ? 0 : -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Written while the output is read, so neither pipe can fill up and stall git.
        if (inputAt != nfds_t(-1) && watched[inputAt].revents) {
            const ssize_t wrote
                = ::write(inputWriter.get(), input->constData() + written, size_t(input->size() - written));
            if (wrote > 0)
                written += wrote;
            if ((wrote > 0 && written == input->size()) || (wrote < 0 && errno != EINTR && errno != EAGAIN))
                inputWriter.reset(); // all written, or git no longer reads
        }
        if (watched[0].revents) {
            const ssize_t got = ::read(outputReader.get(), buffer.data(), size_t(buffer.size()));
            if (got > 0)
                take(QByteArrayView(buffer.constData(), got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                outputReader.reset();
        } else if (draining) {
            break; // git has ended and nothing is left to read
        }
        if (exitAt != nfds_t(-1) && watched[exitAt].revents)
            draining = true;
    }
    inputWriter.reset();
    return ChildProcess::waitForExit(pid);
}

[[noreturn]] void throwGitFailure(const QString &output)
{
    const QString message = output.trimmed();
    throw GitCommandError(message.isEmpty() ? GitCommands::tr("Git command failed.") : message);
}

// Whether git has a name and an email to record a commit under in the repository at `rootPath`,
// from its configuration, the environment or a guess from the host's name. Asked after a failure,
// as git's own text for the lack is in the user's language.
bool knowsIdentity(const QString &rootPath)
{
    const auto known = [&rootPath](const QString &identity) {
        return GitCommands::execute({ QStringLiteral("-C"), rootPath, QStringLiteral("var"), identity }).exitCode == 0;
    };
    return known(QStringLiteral("GIT_AUTHOR_IDENT")) && known(QStringLiteral("GIT_COMMITTER_IDENT"));
}

} // namespace

QString GitCommands::executable()
{
    return QStringLiteral("/usr/bin/git");
}

GitCommands::Outcome GitCommands::execute(const QStringList &arguments, Caller caller,
    const QList<GitConfigOverride> &overrides, const std::optional<QByteArray> &input)
{
    ByteOutcome bytes = executeForBytes(arguments, caller, overrides, input);
    return { bytes.exitCode, QString::fromUtf8(bytes.output) };
}

GitCommands::ByteOutcome GitCommands::executeForBytes(const QStringList &arguments, Caller caller,
    const QList<GitConfigOverride> &overrides, const std::optional<QByteArray> &input,
    const std::function<void(QByteArrayView)> &read)
{
    QStringList fullArguments;
    if (caller == Caller::Automatic)
        fullArguments << QStringLiteral("-c") << QStringLiteral("core.fsmonitor=false");
    fullArguments += arguments;
    ByteOutcome outcome;
    outcome.exitCode = spawnGit(fullArguments, environmentFor(caller, overrides), input, [&](QByteArrayView piece) {
        if (!read) {
            outcome.output += piece;
            return;
        }
        read(piece);
        // The reader has the output; only its end is kept, for a failure's message, which git
        // writes last; a long output is never held whole.
        outcome.output += piece;
        if (outcome.output.size() > 2 * readFailureTextLimit)
            outcome.output.remove(0, outcome.output.size() - readFailureTextLimit);
    });
    if (read && outcome.output.size() > readFailureTextLimit) {
        qsizetype start = outcome.output.size() - readFailureTextLimit;
        while (start < outcome.output.size() && (outcome.output[start] & 0xC0) == 0x80)
            ++start; // not inside a UTF-8 sequence
        outcome.output.remove(0, start);
    }
    return outcome;
}

QString GitCommands::run(const QStringList &arguments, Caller caller, const QList<GitConfigOverride> &overrides,
    const std::optional<QByteArray> &input)
{
    Outcome outcome = execute(arguments, caller, overrides, input);
    if (outcome.exitCode != 0)
        throwGitFailure(outcome.output);
    return std::move(outcome.output);
}

GitCommands::Outcome GitCommands::executeForPaths(const QStringList &arguments, Caller caller)
{
    const ByteOutcome bytes = executeForBytes(arguments, caller, {}, std::nullopt);
    return { bytes.exitCode, NativeNames::decode(bytes.output) };
}

QString GitCommands::runForPaths(const QStringList &arguments, Caller caller)
{
    Outcome outcome = executeForPaths(arguments, caller);
    if (outcome.exitCode != 0)
        throwGitFailure(NativeNames::displayed(outcome.output));
    return std::move(outcome.output);
}

void GitCommands::runReadingOutput(const QStringList &arguments, Caller caller,
    const QList<GitConfigOverride> &overrides, const std::function<void(QByteArrayView)> &read)
{
    const ByteOutcome outcome = executeForBytes(arguments, caller, overrides, std::nullopt, read);
    if (outcome.exitCode != 0)
        throwGitFailure(QString::fromUtf8(outcome.output));
}

QCoro::Task<QString> GitCommands::runInBackground(const QStringList &arguments)
{
    return awaitDetached([arguments] { return run(arguments); });
}

QCoro::Task<QString> GitCommands::readInBackground(const QStringList &arguments, const QString &folder)
{
    return awaitDetached(
        [arguments, folder] { return run(arguments, Caller::Automatic, contentCommandOverrides(folder)); });
}

QStringList GitCommands::gitArgumentsIn(const QString &rootPath, const QStringList &arguments)
{
    return QStringList { QStringLiteral("-C"), rootPath } + arguments;
}

QCoro::Task<> GitCommands::runIn(const QString &rootPath, const QStringList &arguments)
{
    return awaitDetached([arguments = gitArgumentsIn(rootPath, arguments)] { run(arguments); });
}

QCoro::Task<> GitCommands::recordIn(const QString &rootPath, const QStringList &arguments)
{
    return awaitDetached([rootPath, arguments = gitArgumentsIn(rootPath, arguments)] {
        try {
            run(arguments);
        } catch (const GitCommandError &) {
            if (knowsIdentity(rootPath))
                throw;
            throw GitCommandError(tr("Git needs your name and email address to record a commit, and none is set "
                                     "for this account. Set them once in a terminal:\n\n"
                                     "git config --global user.name \"Your Name\"\n"
                                     "git config --global user.email \"you@example.com\"\n\n"
                                     "Then try again."));
        }
    });
}

std::optional<QString> GitCommands::gitPath(const QString &name, const QString &rootPath)
{
    return gitPaths({ name }, rootPath).first();
}

QList<std::optional<QString>> GitCommands::gitPaths(const QStringList &names, const QString &rootPath)
{
    QStringList arguments = { QStringLiteral("-C"), rootPath, QStringLiteral("rev-parse") };
    for (const QString &name : names)
        arguments << QStringLiteral("--git-path") << name;
    QList<std::optional<QString>> locations(names.size());
    QString output;
    try {
        output = withoutTrailingNewline(runForPaths(arguments, Caller::Automatic));
    } catch (const AppError &) {
        return locations;
    }
    // One line per name; a line break inside the git folder's path makes the lines ambiguous, and
    // then each name is asked on its own.
    const QStringList lines = output.split(QChar(u'\n'));
    if (names.size() > 1 && lines.size() != names.size()) {
        for (qsizetype i = 0; i < names.size(); ++i)
            locations[i] = gitPath(names[i], rootPath);
        return locations;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &location = names.size() == 1 ? output : lines[i];
        if (!location.isEmpty())
            locations[i] = QDir::cleanPath(QDir(rootPath).filePath(location));
    }
    return locations;
}

QList<GitConfigOverride> GitCommands::contentCommandOverrides(const QString &folder)
{
    const auto drivers = GitFilterDrivers::declaredFor(folder);
    QList<GitConfigOverride> overrides;
    for (const QString &driver : drivers ? *drivers : configuredFilterDrivers(folder)) {
        const QString prefix = QStringLiteral("filter.") + driver;
        overrides.append({ prefix + QStringLiteral(".clean"), QString() });
        overrides.append({ prefix + QStringLiteral(".smudge"), QString() });
        overrides.append({ prefix + QStringLiteral(".process"), QString() });
        overrides.append({ prefix + QStringLiteral(".required"), QStringLiteral("false") });
    }
    return overrides;
}

QStringList GitCommands::configuredFilterDrivers(const QString &folder)
{
    const Outcome outcome = execute({ QStringLiteral("-C"), folder, QStringLiteral("config"), QStringLiteral("-z"),
                                        QStringLiteral("--get-regexp"), QStringLiteral("^filter\\.") },
        Caller::Automatic);
    // Exit 1 with no output: no filter is configured at all.
    if (outcome.exitCode == 1 && outcome.output.isEmpty())
        return {};
    if (outcome.exitCode != 0) {
        const QString message = outcome.output.trimmed();
        throw GitCommandError(message.isEmpty() ? tr("Git command failed.") : message);
    }
    QStringList drivers;
    // With -z each entry is the key, then a line break and the value (absent for a bare key).
    for (const QString &entry : outcome.output.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        const QString key = entry.section(QChar(u'\n'), 0, 0);
        const qsizetype firstDot = key.indexOf(QChar(u'.'));
        const qsizetype lastDot = key.lastIndexOf(QChar(u'.'));
        if (lastDot <= firstDot)
            continue;
        const QString driver = key.mid(firstDot + 1, lastDot - firstDot - 1);
        if (!drivers.contains(driver))
            drivers << driver;
    }
    return drivers;
}

QString withoutTrailingNewline(const QString &text)
{
    return text.endsWith(QChar(u'\n')) ? text.chopped(1) : text;
}
