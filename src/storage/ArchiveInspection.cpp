#include "storage/ArchiveInspection.h"

#include "core/ArchiveEntryPaths.h"
#include "operations/ArchiveTools.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

struct ArchiveInspectorText {
    Q_DECLARE_TR_FUNCTIONS(ArchiveInspector)
};

// unzip says so, with status 1, for a ZIP without members: nothing is wrong with it.
bool isEmptyZipWarning(const ArchiveListing &run)
{
    static const QRegularExpression warning(
        QStringLiteral("^warning \\[.*\\]:\\s+zipfile is empty$"), QRegularExpression::MultilineOption);
    return run.status == 1 && warning.match(run.text).hasMatch();
}

ArchiveListing runTool(const QString &executable, const QStringList &arguments, const std::function<bool()> &keepGoing)
{
    ToolOutputReader reader(executable, arguments, ToolOutputReader::Stream::both);
    std::optional<ArchiveListing> run = reader.finish(keepGoing ? keepGoing : [] { return true; });
    if (!run)
        throw CancelledError();
    return *run;
}

// Size, date and time, then the name: the rest of the line after the time's following spaces.
std::optional<std::pair<qint64, QString>> zipMember(const QString &line)
{
    qsizetype position = 0;
    const auto skipSpaces = [&] {
        while (position < line.size() && line.at(position).isSpace())
            ++position;
    };
    QStringView fields[3];
    for (QStringView &field : fields) {
        skipSpaces();
        const qsizetype start = position;
        while (position < line.size() && !line.at(position).isSpace())
            ++position;
        if (position == start)
            return std::nullopt;
        field = QStringView(line).mid(start, position - start);
    }
    skipSpaces();
    if (position >= line.size())
        return std::nullopt;
    bool isNumber = false;
    const qint64 size = fields[0].toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return std::pair { size, line.mid(position) };
}

ArchiveIntegrity integrityOf(const ArchiveListing &test, bool isZip)
{
    if (test.status == 0 || (isZip && isEmptyZipWarning(test)))
        return ArchiveIntegrity::valid;
    // Only unzip's own words: a member named "passwords.txt" in a damaged archive is no lock.
    if (isZip
        && (test.text.contains(QLatin1String("unable to get password"))
            || test.text.contains(QLatin1String("incorrect password"))))
        return ArchiveIntegrity::encrypted;
    return ArchiveIntegrity::invalid;
}

} // namespace

namespace ArchiveInspector {

QList<ArchiveEntry> parseListing(const QString &output, bool isZip)
{
    QList<ArchiveEntry> entries;
    for (const QString &line : splitLines(output)) {
        qint64 size = 0;
        QString name = line;
        if (isZip) {
            std::optional<std::pair<qint64, QString>> member = zipMember(line);
            if (!member)
                continue;
            std::tie(size, name) = *member;
        }
        if (name.isEmpty())
            continue;
        QString normalized = name;
        normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool unsafe = isUnsafeArchiveEntryPath(name);
        entries.append({ entries.size(), name, size, normalized.endsWith(QLatin1Char('/')), unsafe });
    }
    return entries;
}

ArchiveInspection inspectArchive(const QString &path, const std::function<bool()> &keepGoing)
{
    const auto stopped = [&] { return keepGoing && !keepGoing(); };
    if (stopped())
        throw CancelledError();
    const bool isZip = PathNames::extension(path).toLower() == QLatin1String("zip");
    const QString tool = QLatin1String(isZip ? unzipToolPath : bsdtarToolPath);
    const ArchiveListing listing
        = runTool(tool, { isZip ? QStringLiteral("-l") : QStringLiteral("-tf"), path }, keepGoing);
    if (listing.status != 0 && !(isZip && isEmptyZipWarning(listing))) {
        const QString message = listing.text.trimmed().isEmpty()
            ? ArchiveInspectorText::tr("The archive could not be inspected.")
            : listing.text;
        throw AppError(message);
    }
    ArchiveInspection inspection;
    inspection.archiveURL = QUrl::fromLocalFile(path);
    inspection.entries = parseListing(listing.text, isZip);
    if (stopped())
        throw CancelledError();
    for (const ArchiveEntry &entry : std::as_const(inspection.entries)) {
        inspection.totalUncompressedBytes += entry.uncompressedBytes;
        inspection.unsafeEntryCount += entry.hasUnsafePath ? 1 : 0;
    }
    const ArchiveListing test
        = runTool(tool, { isZip ? QStringLiteral("-tqq") : QStringLiteral("-tf"), path }, keepGoing);
    inspection.integrity = integrityOf(test, isZip);
    if (inspection.integrity != ArchiveIntegrity::valid) {
        const QString detail = test.text.trimmed();
        inspection.integrityDetail
            = detail.isEmpty() ? ArchiveInspectorText::tr("Archive integrity test failed.") : detail;
    }
    return inspection;
}

} // namespace ArchiveInspector
