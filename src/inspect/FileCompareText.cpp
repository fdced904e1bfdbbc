/*
 * Works out what a text comparison displays and copies, in functions that keep no state. pageOf
 * filters the rows by the query and yields indexes into them, pageChanges turns those indexes into
 * the ids of changed rows, and nextChangeID and previousChangeID step through these ids. The
 * remaining functions format single lines, whole sides and bytes.
 */
#include "inspect/FileCompareText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace FileCompareText {

bool rowMatchesSearch(const FileComparisonRow &row, const QString &query)
{
    if (query.isEmpty())
        return true;
    return (row.leftLine && row.leftLine->contains(query, Qt::CaseInsensitive))
        || (row.rightLine && row.rightLine->contains(query, Qt::CaseInsensitive));
}

Page pageOf(const QList<FileComparisonRow> &rows, const QString &query, qsizetype codePage)
{
    QList<qsizetype> matching;
    if (query.isEmpty()) {
        matching.resize(rows.size());
        std::iota(matching.begin(), matching.end(), qsizetype(0));
    } else {
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (rowMatchesSearch(rows.at(index), query))
                matching.append(index);
        }
    }
    Page page;
    page.matchingCount = matching.size();
    // Rounds up: 1001 matches give (1001 + 499) / 500 = 3 pages. No matches still count as one
    // page, which keeps the upper bound of the clamp below at 0 and not -1.
    page.pageCount = matching.isEmpty() ? 1 : (matching.size() + pageSize - 1) / pageSize;
    page.page = std::clamp(codePage, qsizetype(0), page.pageCount - 1);
    page.start = page.page * pageSize;
    // The third page of 1001 matches runs from 1000 to 1001 and holds one row.
    page.end = std::min(page.matchingCount, page.start + pageSize);
    if (page.start < page.end)
        page.rows = matching.mid(page.start, page.end - page.start);
    return page;
}

QList<qsizetype> pageChanges(const QList<FileComparisonRow> &rows, const Page &page)
{
    QList<qsizetype> changes;
    for (qsizetype index : page.rows) {
        if (rows.at(index).status != FileComparisonRowStatus::identical)
            changes.append(rows.at(index).id);
    }
    return changes;
}

std::optional<qsizetype> nextChangeID(const QList<qsizetype> &changes, std::optional<qsizetype> focused)
{
    if (changes.isEmpty())
        return std::nullopt;
    // A focused id that is not on this page gives -1, the same as no focus.
    const qsizetype at = focused ? changes.indexOf(*focused) : -1;
    if (at < 0)
        return changes.first();
    return changes.at((at + 1) % changes.size());
}

std::optional<qsizetype> previousChangeID(const QList<qsizetype> &changes, std::optional<qsizetype> focused)
{
    if (changes.isEmpty())
        return std::nullopt;
    const qsizetype at = focused ? changes.indexOf(*focused) : -1;
    if (at < 0)
        return changes.last();
    // Adding the size keeps the remainder from going negative: from the first of three, (0 - 1 +
    // 3) % 3 = 2, the last.
    return changes.at((at - 1 + changes.size()) % changes.size());
}

QString displayedLine(const QString &line)
{
    // A cluster is at least one code unit: a line this short has no more clusters than the limit.
    if (line.size() <= maxDisplayedLineLength)
        return line;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
    qsizetype count = 0;
    while (clusters.toNextBoundary() >= 0) {
        if (++count == maxDisplayedLineLength) {
            const qsizetype cut = clusters.position();
            // A line of exactly 2000 clusters ends here and is returned whole, without the
            // ellipsis.
            if (cut >= line.size())
                return line;
            return line.left(cut) + QStringLiteral(" \u2026");
        }
    }
    return line;
}

QString copiedText(const QList<FileComparisonRow> &rows, bool left)
{
    QStringList lines;
    for (const FileComparisonRow &row : rows) {
        const std::optional<QString> &line = left ? row.leftLine : row.rightLine;
        // A blank line is present and adds an empty line; a missing one adds nothing.
        if (line)
            lines.append(*line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString hexByteText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace FileCompareText
