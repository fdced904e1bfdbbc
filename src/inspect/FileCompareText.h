#pragma once

#include "inspect/FileComparison.h"

#include <QList>
#include <QString>

#include <optional>

// What the text comparison shows of a result: the rows a search keeps, cut into pages, the page's
// changes that navigation steps through, the lines as a column shows them and the texts the copy
// buttons copy. Computed afresh at each build from the rows and the view's state; every function
// walks the rows it is given once, without an index.
namespace FileCompareText {

inline constexpr qsizetype pageSize = 500;
// Longer lines are cut, in characters as the reader sees them (grapheme clusters).
inline constexpr qsizetype maxDisplayedLineLength = 2000;

// An empty query keeps every row; otherwise a row whose left or right line holds the query,
// ignoring case.
bool rowMatchesSearch(const FileComparisonRow &row, const QString &query);

struct Page {
    qsizetype matchingCount = 0;
    qsizetype pageCount = 1;
    // The page shown: `codePage` clamped to the last page.
    qsizetype page = 0;
    // Positions among the matching rows: [start, end).
    qsizetype start = 0;
    qsizetype end = 0;
    // Indexes into the rows, in order.
    QList<qsizetype> rows;
};

Page pageOf(const QList<FileComparisonRow> &rows, const QString &query, qsizetype codePage);

// The ids of the page's rows that are not identical, in order.
QList<qsizetype> pageChanges(const QList<FileComparisonRow> &rows, const Page &page);

// The change after (before) `focused` among `changes`, wrapping round; the first (last) when
// `focused` is none of them; none without changes.
std::optional<qsizetype> nextChangeID(const QList<qsizetype> &changes, std::optional<qsizetype> focused);
std::optional<qsizetype> previousChangeID(const QList<qsizetype> &changes, std::optional<qsizetype> focused);

// A line as a column shows it: cut after maxDisplayedLineLength characters, followed by " …".
QString displayedLine(const QString &line);

// Every left (right) line of the rows in order, joined by line feeds, none after the last; rows
// without a line on that side add nothing.
QString copiedText(const QList<FileComparisonRow> &rows, bool left);

// Each byte as two upper-case hexadecimal digits, joined by spaces.
QString hexByteText(const QByteArray &bytes);

} // namespace FileCompareText
