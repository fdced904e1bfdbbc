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

ArchiveIntegrity integrityOf(const ArchiveListing &test, bool isZip)
{
    if (test.status == 0 || (isZip && isEmptyZipWarning(test.status, test.text)))
        return ArchiveIntegrity::valid;
    // Only unzip's own words: a member named "passwords.txt" in a damaged archive is no lock.
    if (isZip
        && (test.text.contains(QLatin1String("unable to get password"))
            || test.text.contains(QLatin1String("incorrect password"))))
        return ArchiveIntegrity::encrypted;
    return ArchiveIntegrity::invalid;
}

// Appends the members of a listing's lines to `entries`, numbered on from their count: for a ZIP
// unzip's member lines (size, date, time, name, the name keeping its inner and trailing spaces);
// otherwise each line is a name.
void appendEntries(QStringView lines, bool isZip, QList<ArchiveEntry> &entries)
{
    forEachLine(lines, [&](QStringView line) {
        qint64 size = 0;
        QStringView name = line;
        if (isZip) {
            const std::optional<std::pair<qint64, QStringView>> member = zipMember(line);
            if (!member)
                return;
            std::tie(size, name) = *member;
        }
        if (name.isEmpty())
            return;
        const bool isDirectory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        entries.append({ entries.size(), name.toString(), size, isDirectory, isUnsafeArchiveEntryPath(name) });
    });
}

} // namespace

namespace ArchiveInspector {

ArchiveInspection inspectArchive(const QString &path, const std::function<bool()> &keepGoing)
{
    const std::function<bool()> going = keepGoing ? keepGoing : [] { return true; };
    if (!going())
        throw CancelledError();
    const bool isZip = PathNames::extension(path).toLower() == QLatin1String("zip");
    const QString tool = QLatin1String(isZip ? unzipToolPath : bsdtarToolPath);
    // Side by side: the test reads the whole archive while the listing is taken in, and whichever
    // way this ends, a run still going is killed with its reader.
    ToolOutputReader listingRun(
        tool, { isZip ? QStringLiteral("-l") : QStringLiteral("-tf"), path }, ToolOutputReader::Stream::both);
    ToolOutputReader testRun(
        tool, { isZip ? QStringLiteral("-tqq") : QStringLiteral("-tf"), path }, ToolOutputReader::Stream::both);
    ArchiveInspection inspection;
    // Parsed while the tool still writes: a listing of 100,000 lines is ready when it ends.
    const std::optional<int> status = listingRun.follow(
        going, [&](QByteArrayView lines) { appendEntries(QString::fromUtf8(lines), isZip, inspection.entries); });
    if (!status)
        throw CancelledError();
    if (*status != 0) {
        const QString text = listingRun.text();
        if (!(isZip && isEmptyZipWarning(*status, text)))
            throw AppError(
                text.trimmed().isEmpty() ? ArchiveInspectorText::tr("The archive could not be inspected.") : text);
    }
    if (!going())
        throw CancelledError();
    inspection.archiveURL = QUrl::fromLocalFile(path);
    for (const ArchiveEntry &entry : std::as_const(inspection.entries)) {
        inspection.totalUncompressedBytes += entry.uncompressedBytes;
        inspection.unsafeEntryCount += entry.hasUnsafePath ? 1 : 0;
    }
    const std::optional<ArchiveListing> test = testRun.finish(going);
    if (!test)
        throw CancelledError();
    inspection.integrity = integrityOf(*test, isZip);
    if (inspection.integrity != ArchiveIntegrity::valid) {
        const QString detail = test->text.trimmed();
        inspection.integrityDetail
            = detail.isEmpty() ? ArchiveInspectorText::tr("Archive integrity test failed.") : detail;
    }
    return inspection;
}

} // namespace ArchiveInspector
