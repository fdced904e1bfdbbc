#pragma once

#include "platform/SidecarWrite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The file side of file compare: two local files become one result of digests, sizes and either
// text rows, hex rows or neither; and one file is made a copy of the other behind a lasting
// backup. Free functions without shared state; everything that reads or writes a file blocks on
// the disk, so it runs on the thread pool. Throws AppError with a translated text.

enum class FileComparisonRowStatus : quint8 { identical, changed, onlyLeft, onlyRight };

// One row of a text comparison. `identical` and `changed` carry both sides, the others one.
struct FileComparisonRow {
    qsizetype id = 0;
    std::optional<qsizetype> leftLineNumber;
    std::optional<QString> leftLine;
    std::optional<qsizetype> rightLineNumber;
    std::optional<QString> rightLine;
    FileComparisonRowStatus status = FileComparisonRowStatus::identical;

    friend bool operator==(const FileComparisonRow &, const FileComparisonRow &) = default;
};

// Sixteen bytes of each file from `offset`; fewer or none past a file's end.
struct FileHexComparisonRow {
    qint64 offset = 0;
    QByteArray leftBytes;
    QByteArray rightBytes;

    friend bool operator==(const FileHexComparisonRow &, const FileHexComparisonRow &) = default;
};

// At most one of `rows` and `hexRows`; neither means digests and sizes only.
struct FileComparisonResult {
    QUrl leftURL;
    QUrl rightURL;
    qint64 leftByteCount = 0;
    qint64 rightByteCount = 0;
    QString leftSHA256;
    QString rightSHA256;
    std::optional<QList<FileComparisonRow>> rows;
    std::optional<QList<FileHexComparisonRow>> hexRows;
    bool usedSimplifiedAlignment = false;
    // Each file as it was when the comparison began: an apply writes over no later version.
    SidecarWrite::FileVersion leftVersion;
    SidecarWrite::FileVersion rightVersion;

    // Rows that are not identical; 0 without text rows.
    qsizetype changedRowCount() const;
};

struct FileLineDiff {
    QList<FileComparisonRow> rows;
    bool usedSimplifiedAlignment = false;
};

// Files up to this size each are tried as text.
inline constexpr qint64 comparisonTextMaximumSize = 2'097'152;
// Files up to this size each get hex rows when they are not both text.
inline constexpr qint64 comparisonHexMaximumSize = 65'536;
// Above this many line pairs the lines are paired by position instead of by a full diff.
inline constexpr qint64 comparisonFullDiffMaximumPairs = 1'500'000;

FileComparisonResult compareFiles(const QUrl &left, const QUrl &right);

// The size the file system reports for the file at `url`.
qint64 fileByteCount(const QUrl &url);

// The file's text; none when it holds a zero byte, is no valid UTF-8 or is larger than
// comparisonTextMaximumSize by the time it is read.
std::optional<QString> loadComparableText(const QUrl &url);

// The lines of `text`: a line feed, vertical tab, form feed, carriage return, next line, line or
// paragraph separator ends a line, and a carriage return followed by a line feed is one break. A
// text ending in a break has an empty last line; an empty text is one empty line.
QStringList comparisonLines(const QString &text);

// Rows of the longest common subsequence of the two texts' lines (lines equal under canonical
// equivalence; within a changed block, insertions win ties), or of alignLinesByPosition above
// comparisonFullDiffMaximumPairs.
FileLineDiff diffLines(const QString &left, const QString &right);
// The same for texts already split into their lines.
FileLineDiff diffLines(const QStringList &left, const QStringList &right);

// Row k pairs left line k with right line k.
QList<FileComparisonRow> alignLinesByPosition(const QStringList &left, const QStringList &right);

// Rows of 16 bytes of both files; none when either byte count, or either file as read, is above
// comparisonHexMaximumSize.
std::optional<QList<FileHexComparisonRow>> makeHexComparisonRows(
    const QUrl &left, const QUrl &right, qint64 leftByteCount, qint64 rightByteCount);

// Makes the local file `target` hold the bytes of `source`, keeping its permission bits, owner,
// group and links, and gives the lasting backup of its old bytes and mode
// (".<name>.corvalent-compare-backup-<UUID>" beside it). The backup is complete and synced before
// the target is touched; the new bytes go to a private, recorded staging copy that takes the
// target's name in one rename, or, for a link or a file with other hard links, straight into the
// target (the backup puts the old bytes back when that fails or is killed). With the versions
// compared, a file that is no longer that version is refused with SidecarWrite::FileChangedError.
// On failure the target is unchanged and no staging copy is left; a backup already made stays.
QUrl replaceFileKeepingBackup(const QUrl &source, const QUrl &target,
    const std::optional<SidecarWrite::FileVersion> &sourceVersion = std::nullopt,
    const std::optional<SidecarWrite::FileVersion> &targetVersion = std::nullopt);
