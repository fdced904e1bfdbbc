/*
 * Finds the terminal program and starts it detached. openFolder() and run() differ only in the
 * arguments they give start(), which calls program() each time, so a changed setting applies to
 * the next launch.
 */
#include "platform/TerminalLauncher.h"

#include "platform/AppError.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

void start(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setProgram(TerminalLauncher::program());
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // The terminal does not share this process's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw AppError(process.errorString());
}

} // namespace

namespace TerminalLauncher {

QString program()
{
    QString named = Settings::open().value(QLatin1String(settingKey)).toString().trimmed();
    if (named.isEmpty())
        named = QLatin1String(defaultProgram);
    // A name with a slash is taken as a path and must be an executable file; a bare name such as
    // "xterm" is searched for on PATH.
    const QString found = named.contains(QLatin1Char('/'))
        ? (QFileInfo(named).isExecutable() && QFileInfo(named).isFile() ? named : QString())
        : QStandardPaths::findExecutable(named);
    if (found.isEmpty())
        throw AppError(QCoreApplication::translate("TerminalLauncher", "No terminal program %1 was found.").arg(named));
    return found;
}

void openFolder(const QString &folder)
{
    start({}, folder);
}

void run(const QStringList &command, const QString &folder)
{
    start(QStringList { QStringLiteral("-e") } + command, folder);
}

} // namespace TerminalLauncher
