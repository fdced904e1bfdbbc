/*
 * Builds shell scripts as text, line by line, and reads back what they print; nothing here runs
 * them. Each script enters its folder first, because the names after it are relative, then runs
 * its tool, keeps the exit status in a shell variable and prints it after a marker. status() and
 * listedEntries() look for those markers, so they need the same ones the script was built with.
 */
#include "remote/RemoteArchiveScripts.h"

#include "platform/ShellQuote.h"

#include <QRegularExpression>

namespace RemoteArchiveScripts {

namespace {

    // A tool could read a leading dash as an option; "-x.zip" goes in as "./-x.zip".
    QString dotSlash(const QString &name)
    {
        return shellQuote(QStringLiteral("./") + name);
    }

    // The first lines of the two scripts: enter the folder, or report 127 after `marker`.
    QString enterFolder(const QString &folderPath, const QString &marker)
    {
        // The braces run in the script's own shell, so exit ends the whole script and nothing runs
        // in the wrong folder. The marker becomes part of printf's format inside single quotes, so
        // it may hold no quote, percent sign or backslash.
        return QStringLiteral("cd ") + shellQuote(folderPath) + QStringLiteral(" || { printf '\\n") + marker
            + QStringLiteral("127__\\n'; exit; }");
    }

    // The %1 is filled in here, the %s by the remote printf from the status variable, which the
    // script must have set by then.
    QString printStatus(const QString &marker)
    {
        return QStringLiteral("printf '\\n%1%s__\\n' \"$status\"").arg(marker);
    }

    // The ZIP ladder around one command per tool.
    QStringList zipLadder(const QString &unzip, const QString &bsdtar, const QString &python)
    {
        // The first tool found does the work; its failure does not lead on to the next. The
        // subshell's exit only sets $? to 127, where a bare exit would end the script before its
        // status is printed.
        return {
            QStringLiteral("if command -v unzip >/dev/null 2>&1; then"),
            QStringLiteral("    ") + unzip,
            QStringLiteral("elif command -v bsdtar >/dev/null 2>&1; then"),
            QStringLiteral("    ") + bsdtar,
            QStringLiteral("elif command -v python3 >/dev/null 2>&1; then"),
            QStringLiteral("    ") + python,
            QStringLiteral("else"),
            QStringLiteral("    (exit 127)"),
            QStringLiteral("fi"),
        };
    }

    QStringList listingCommand(const ExtractionNames &names)
    {
        const QString archive = dotSlash(names.archiveName);
        if (!names.zip)
            return { QStringLiteral("tar -tf ") + archive };
        return zipLadder(QStringLiteral("unzip -Z1 ") + archive, QStringLiteral("bsdtar -tf ") + archive,
            QStringLiteral("python3 -c 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist(), "
                           "sep=\"\\n\")' ")
                + archive);
    }

    QStringList extractionCommand(const ExtractionNames &names)
    {
        const QString archive = dotSlash(names.archiveName);
        const QString temporary = dotSlash(names.temporaryName());
        if (!names.zip)
            return { QStringLiteral("tar -xf %1 -C %2").arg(archive, temporary) };
        return zipLadder(QStringLiteral("unzip -qq %1 -d %2").arg(archive, temporary),
            QStringLiteral("bsdtar -xf %1 -C %2").arg(archive, temporary),
            QStringLiteral(
                "python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' %1 %2")
                .arg(archive, temporary));
    }

    // extraction() takes the first line by itself, so the list may not be empty. When replacing,
    // the old item is renamed and is deleted only once the new folder stands in its place; if that
    // second mv fails, the backup is moved back.
    QStringList existingTargetBlock(const ExtractionNames &names, bool replace)
    {
        const QString target = dotSlash(names.baseName);
        const QString temporary = dotSlash(names.temporaryName());
        const QString backup = dotSlash(names.backupName());
        if (!replace)
            return { QStringLiteral("status=17"), QStringLiteral("rm -rf ") + temporary };
        return {
            QStringLiteral("if mv %1 %2; then").arg(target, backup),
            QStringLiteral("    if mv %1 %2; then").arg(temporary, target),
            QStringLiteral("        rm -rf ") + backup,
            QStringLiteral("    else"),
            QStringLiteral("        status=1"),
            QStringLiteral("        mv %1 %2").arg(backup, target),
            QStringLiteral("    fi"),
            QStringLiteral("else"),
            QStringLiteral("    status=1"),
            QStringLiteral("fi"),
        };
    }

} // namespace

ExtractionMarkers::ExtractionMarkers(const QString &uuid)
    : listStart(QStringLiteral("__CORVALENT_ARCHIVE_LIST_%1_START__").arg(uuid))
    , listStatus(QStringLiteral("__CORVALENT_ARCHIVE_LIST_%1_STATUS:").arg(uuid))
    , extractStatus(QStringLiteral("__CORVALENT_ARCHIVE_EXTRACT_%1_STATUS:").arg(uuid))
{
}

QString ExtractionNames::temporaryName() const
{
    return QLatin1Char('.') + baseName + QStringLiteral(".corvalent-extract-") + uuid;
}

QString ExtractionNames::backupName() const
{
    return QLatin1Char('.') + baseName + QStringLiteral(".corvalent-backup-") + uuid;
}

// The work folder's path is relative, so the script must not change folder again before the trap
// removes it. The signal trap turns a signal into an exit, which runs the EXIT trap.
QString zipCreation(const QString &folderPath, const QString &archiveName, const QStringList &itemNames)
{
    QStringList quoted;
    for (const QString &name : itemNames)
        quoted << shellQuote(name);
    // Quiet: a line per entry would pass the command channel's output limit for a large folder,
    // which then closes and kills zip. Its errors still go to standard error. Its temporary file
    // goes into a folder of the script's own, removed whatever becomes of the run.
    return QStringList {
        enterFolder(folderPath, zipStatusMarker),
        QStringLiteral("work=$(mktemp -d ./.corvalent-zip-XXXXXX) || { printf '\\n%1%s__\\n' 1; exit; }")
            .arg(zipStatusMarker),
        QStringLiteral("trap 'rm -rf \"$work\"' EXIT"),
        QStringLiteral("trap 'exit 1' HUP INT TERM PIPE"),
        QStringLiteral("zip -q -r -y -b \"$work\" %1 -- %2").arg(dotSlash(archiveName), quoted.join(QLatin1Char(' '))),
        QStringLiteral("status=$?"),
        printStatus(zipStatusMarker),
    }
        .join(QLatin1Char('\n'));
}

QString listing(const ExtractionNames &names, const ExtractionMarkers &markers)
{
    // The start marker is printed only once the folder is entered; otherwise status() reads 127
    // and listedEntries() returns none.
    QStringList lines { enterFolder(names.folderPath, markers.listStatus),
        QStringLiteral("printf '\\n%1\\n'").arg(markers.listStart) };
    lines << listingCommand(names);
    lines << QStringLiteral("status=$?") << printStatus(markers.listStatus);
    return lines.join(QLatin1Char('\n'));
}

QString extraction(const ExtractionNames &names, const ExtractionMarkers &markers, bool replace)
{
    const QString temporary = dotSlash(names.temporaryName());
    const QStringList command = extractionCommand(names);
    const QStringList existing = existingTargetBlock(names, replace);
    // For a ZIP the command's first line is the ladder's opening "if", so a failed mkdir skips the
    // whole ladder and its own status is the one kept.
    QStringList lines { enterFolder(names.folderPath, markers.extractStatus), QStringLiteral("rm -rf ") + temporary,
        QStringLiteral("mkdir -p %1 && %2").arg(temporary, command.first()) };
    lines << command.mid(1);
    // The status is taken straight after the command, before another one overwrites $?. The -L
    // test finds a symbolic link whose target is missing, which -e reports as absent.
    lines << QStringLiteral("status=$?") << QStringLiteral("if [ \"$status\" -eq 0 ]; then")
          << QStringLiteral("    if [ -e %1 ] || [ -L %1 ]; then").arg(dotSlash(names.baseName))
          << QStringLiteral("        ") + existing.first();
    for (const QString &line : existing.mid(1))
        lines << QStringLiteral("        ") + line;
    lines << QStringLiteral("    else")
          << QStringLiteral("        mv %1 %2 || status=$?").arg(temporary, dotSlash(names.baseName))
          << QStringLiteral("    fi") << QStringLiteral("fi")
          << QStringLiteral("if [ \"$status\" -ne 0 ]; then rm -rf %1; fi").arg(temporary)
          << printStatus(markers.extractStatus);
    return lines.join(QLatin1Char('\n'));
}

std::optional<int> status(const QString &output, const QString &marker)
{
    const qsizetype at = output.lastIndexOf(marker);
    const QStringView rest = at < 0 ? QStringView(output) : QStringView(output).mid(at + marker.size());
    qsizetype digits = 0;
    // For "17__" after the marker the loop stops at the underscore with two digits, giving 17.
    while (digits < rest.size() && rest.at(digits).isNumber())
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const int value = rest.left(digits).toInt(&ok, 10);
    // A number too large for an int gives none.
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QStringList> listedEntries(const QString &output, const ExtractionMarkers &markers)
{
    const qsizetype start = output.lastIndexOf(markers.listStart);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + markers.listStart.size();
    const qsizetype end = output.indexOf(markers.listStatus, from);
    if (end < 0)
        return std::nullopt;
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    // The line breaks printed around the markers fall inside this span and vanish as empty parts.
    return output.mid(from, end - from).split(lineBreaks, Qt::SkipEmptyParts);
}

} // namespace RemoteArchiveScripts
