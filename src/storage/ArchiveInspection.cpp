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
bool isEmptyZipWarning(int status, const QString &text)
{
    static const QRegularExpression warning(
        QStringLiteral("^warning \\[.*\\]:\\s+zipfile is empty$"), QRegularExpression::MultilineOption);
    return status == 1 && warning.match(text).hasMatch();
}

// Size, date and time, then the name: the rest of the line after the time's following spaces.
std::optional<std::pair<qint64, QStringView>> zipMember(QStringView line)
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
        field = line.mid(start, position - start);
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

// Only unzip's own words: a member named "passwords.txt" in a damaged archive is no lock.
ArchiveIntegrity zipIntegrityOf(const ArchiveListing &test)
{
    if (test.status == 0 || isEmptyZipWarning(test.status, test.text))
        return ArchiveIntegrity::valid;
    if (test.text.contains(QLatin1String("unable to get password"))
        || test.text.contains(QLatin1String("incorrect password")))
        return ArchiveIntegrity::encrypted;
    return ArchiveIntegrity::invalid;
}

void appendEntry(QStringView name, qint64 size, QList<ArchiveEntry> &entries)
{
    if (name.isEmpty())
        return;
    const bool isDirectory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
    entries.append({ entries.size(), name.toString(), size, isDirectory, isUnsafeArchiveEntryPath(name) });
}

// unzip's member lines (size, date, time, name, the name keeping its inner and trailing spaces),
// numbered on from the entries already there.
void appendZipEntries(QStringView lines, QList<ArchiveEntry> &entries)
{
    forEachLine(lines, [&](QStringView line) {
        if (const std::optional<std::pair<qint64, QStringView>> member = zipMember(line))
            appendEntry(member->second, member->first, entries);
    });
}

// bsdtar ends each member's line with a line feed and writes one inside a name as an escape:
// every other character up to the line feed, line breaks of other kinds included, is the name's.
void forEachListedLine(QStringView lines, const std::function<void(QStringView)> &line)
{
    for (const QStringView piece : lines.tokenize(QLatin1Char('\n'), Qt::SkipEmptyParts))
        line(piece);
}

// The tools' words for a file they do not take for an archive at all.
bool saysNoArchive(const QString &text)
{
    return text.contains(QLatin1String("Unrecognized archive format"))
        || text.contains(QLatin1String("End-of-central-directory signature not found"));
}

// The failure of a listing that gave no member, in the app's words; the tool's own text follows
// when it tells more than that the file is no archive.
AppError listingFailure(const QString &path, const QString &toolText)
{
    const QString name = PathNames::lastComponent(path);
    if (saysNoArchive(toolText))
        return AppError(ArchiveInspectorText::tr(
            "Archive Inspector cannot read “%1”: it is not an archive, or not of a kind it knows.")
                            .arg(name));
    const QString detail = toolText.trimmed();
    if (detail.isEmpty())
        return AppError(ArchiveInspectorText::tr("The archive could not be inspected."));
    return AppError(
        ArchiveInspectorText::tr("“%1” could not be read as an archive.").arg(name) + QStringLiteral("\n\n") + detail);
}

QString integrityDetailOf(const QString &text)
{
    const QString detail = text.trimmed();
    return detail.isEmpty() ? ArchiveInspectorText::tr("Archive integrity test failed.") : detail;
}

// Lists with unzip: "-l" for the members and their sizes, "-tqq" to test every member.
void inspectZip(const QString &path, const std::function<bool()> &going, ArchiveInspection &inspection)
{
    const QString tool = QLatin1String(unzipToolPath);
    // Side by side: the test reads the whole archive while the listing is taken in, and whichever
    // way this ends, a run still going is killed with its reader.
    ToolOutputReader listingRun(tool, { QStringLiteral("-l"), path }, ToolOutputReader::Stream::both);
    ToolOutputReader testRun(tool, { QStringLiteral("-tqq"), path }, ToolOutputReader::Stream::both);
    // Parsed while the tool still writes: a listing of 100,000 lines is ready when it ends.
    const std::optional<int> status = listingRun.follow(
        going, [&](QByteArrayView lines) { appendZipEntries(QString::fromUtf8(lines), inspection.entries); });
    if (!status)
        throw CancelledError();
    if (*status != 0 && !isEmptyZipWarning(*status, listingRun.text()))
        throw listingFailure(path, listingRun.text());
    if (!going())
        throw CancelledError();
    const std::optional<ArchiveListing> test = testRun.finish(going);
    if (!test)
        throw CancelledError();
    inspection.integrity = zipIntegrityOf(*test);
    if (inspection.integrity != ArchiveIntegrity::valid)
        inspection.integrityDetail = integrityDetailOf(test->text);
}

// Lists with bsdtar: "-tf" for the names, and "-tv" for the sizes, which reads the whole archive and
// so tests it too. Its lines come in the names' order, one per member; their names are not read
// from it, as " -> " and " link to " could be part of a name as well as the start of a link's
// target. A listing cut short by damage keeps the members read before it, and the archive is
// damaged.
void inspectWithBsdtar(const QString &path, const std::function<bool()> &going, ArchiveInspection &inspection)
{
    const QString tool = QLatin1String(bsdtarToolPath);
    const QProcessEnvironment environment = archiveToolUTF8Environment();
    ToolOutputReader listingRun(tool, { QStringLiteral("-tf"), path }, ToolOutputReader::Stream::apart, environment);
    // Numeric owners: a name with spaces in it would shift the columns.
    ToolOutputReader testRun(tool, { QStringLiteral("--numeric-owner"), QStringLiteral("-tvf"), path },
        ToolOutputReader::Stream::apart, environment);
    const std::optional<int> status = listingRun.follow(going, [&](QByteArrayView lines) {
        forEachListedLine(
            QString::fromUtf8(lines), [&](QStringView name) { appendEntry(name, 0, inspection.entries); });
    });
    if (!status)
        throw CancelledError();
    if (*status != 0 && inspection.entries.isEmpty())
        throw listingFailure(path, listingRun.errorText());
    if (!going())
        throw CancelledError();
    const std::optional<ArchiveListing> test = testRun.finish(going);
    if (!test)
        throw CancelledError();
    qsizetype index = 0;
    forEachListedLine(test->text, [&](QStringView line) {
        if (index < inspection.entries.size())
            inspection.entries[index++].uncompressedBytes = listedEntrySize(line).value_or(0);
    });
    if (test->status == 0 && *status == 0)
        return;
    inspection.integrity = ArchiveIntegrity::invalid;
    inspection.integrityDetail = integrityDetailOf(test->status != 0 ? testRun.errorText() : listingRun.errorText());
}

} // namespace

namespace ArchiveInspector {

ArchiveInspection inspectArchive(const QString &path, const std::function<bool()> &keepGoing)
{
    const std::function<bool()> going = keepGoing ? keepGoing : [] { return true; };
    if (!going())
        throw CancelledError();
    ArchiveInspection inspection;
    inspection.integrity = ArchiveIntegrity::valid;
    if (PathNames::extension(path).toLower() == QLatin1String("zip"))
        inspectZip(path, going, inspection);
    else
        inspectWithBsdtar(path, going, inspection);
    inspection.archiveURL = QUrl::fromLocalFile(path);
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    for (const ArchiveEntry &entry : std::as_const(inspection.entries)) {
        // A crafted listing may claim sizes that add up past any disk.
        inspection.totalUncompressedBytes = entry.uncompressedBytes > largest - inspection.totalUncompressedBytes
            ? largest
            : inspection.totalUncompressedBytes + entry.uncompressedBytes;
        inspection.unsafeEntryCount += entry.hasUnsafePath ? 1 : 0;
    }
    return inspection;
}

} // namespace ArchiveInspector
