#include "git/GitCommands.h"

#include "git/GitCommandError.h"
#include "git/GitFilterDrivers.h"
#include "platform/DetachedTask.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

QProcessEnvironment environmentFor(GitCommands::Caller caller, const QList<GitConfigOverride> &overrides)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    if (caller == GitCommands::Caller::Automatic)
        environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    // Passed through the environment rather than "-c key=value": a driver name may hold "=".
    if (!overrides.isEmpty()) {
        environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(overrides.size()));
        for (qsizetype i = 0; i < overrides.size(); ++i) {
            environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(i), overrides[i].key);
            environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(i), overrides[i].value);
        }
    }
    return environment;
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

    QProcess process;
    process.setProgram(executable());
    process.setArguments(fullArguments);
    process.setProcessEnvironment(environmentFor(caller, overrides));
    if (!input)
        process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A new session has no controlling terminal, so neither git nor ssh can open /dev/tty to ask.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(input ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw AppError(tr("Git could not be started: %1").arg(process.errorString()));
    if (input) {
        // Written while the output is read below, so neither pipe can fill up and stall git.
        process.write(*input);
        process.closeWriteChannel();
    }

    ByteOutcome outcome;
    const auto take = [&](const QByteArray &piece) {
        if (read && !piece.isEmpty())
            read(piece);
        outcome.output += piece;
    };
    while (process.waitForReadyRead(-1))
        take(process.readAll());
    process.waitForFinished(-1);
    take(process.readAll());
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

QString GitCommands::run(const QStringList &arguments, Caller caller, const QList<GitConfigOverride> &overrides,
    const std::optional<QByteArray> &input)
{
    Outcome outcome = execute(arguments, caller, overrides, input);
    if (outcome.exitCode != 0) {
        const QString message = outcome.output.trimmed();
        throw GitCommandError(message.isEmpty() ? tr("Git command failed.") : message);
    }
    return std::move(outcome.output);
}

void GitCommands::runReadingOutput(const QStringList &arguments, Caller caller,
    const QList<GitConfigOverride> &overrides, const std::function<void(QByteArrayView)> &read)
{
    const ByteOutcome outcome = executeForBytes(arguments, caller, overrides, std::nullopt, read);
    if (outcome.exitCode != 0) {
        const QString message = QString::fromUtf8(outcome.output).trimmed();
        throw GitCommandError(message.isEmpty() ? tr("Git command failed.") : message);
    }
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
        output = withoutTrailingNewline(run(arguments, Caller::Automatic));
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
