#include "inspect/FileComparison.h"

#include "core/FileDigests.h"
#include "inspect/HexEditorData.h"
#include "platform/AppError.h"
#include "platform/FileAccess.h"
#include "platform/HiddenCopies.h"
#include "platform/NativeNames.h"
#include "platform/ParallelWork.h"
#include "platform/RenameNoReplace.h"
#include "platform/SidecarWrite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString comparedPath(const QUrl &url)
{
    if (!url.isLocalFile())
        throw AppError(QCoreApplication::translate("FileComparison", "“%1” is not a local file.")
                           .arg(url.toDisplayString(QUrl::PreferLocalFile)));
    return url.toLocalFile();
}

SidecarWrite::FileVersion versionOfCompared(const QUrl &url)
{
    const QString path = comparedPath(url);
    const std::optional<SidecarWrite::FileVersion> version = SidecarWrite::versionAt(path);
    if (!version)
        throw AppError(QCoreApplication::translate("FileComparison", "“%1” no longer exists: %2")
                           .arg(QFileInfo(path).fileName(), systemErrorText(ENOENT)));
    return *version;
}

bool isLineBreak(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

FileComparisonRowStatus statusOfPair(bool hasLeft, bool hasRight, bool equal)
{
    if (hasLeft && hasRight)
        return equal ? FileComparisonRowStatus::identical : FileComparisonRowStatus::changed;
    return hasLeft ? FileComparisonRowStatus::onlyLeft : FileComparisonRowStatus::onlyRight;
}

struct NumberedLine {
    qsizetype number = 0;
    QString text;
};

// Copies the open `input` into the new file `path`, created exclusively and private before its
// first byte; gives it open. On failure the new file is removed and AppError thrown.
UniqueFd copyIntoNewPrivateFile(const UniqueFd &input, const QString &inputPath, const QString &path)
{
    UniqueFd output(
        ::open(NativeNames::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const int error = output.isValid() ? FileAccess::copyRest(input.get(), output.get()) : errno;
    if (error) {
        if (output.isValid())
            SidecarWrite::removeQuietly(path);
        throw AppError(QCoreApplication::translate("FileComparison", "“%1” could not be copied: %2")
                           .arg(QFileInfo(inputPath).fileName(), systemErrorText(error)));
    }
    return output;
}

// Copies the file at `targetPath` to the new file `partialPath`, gives it `permissions`, syncs it
// and names it `backupPath` without replacing: a lasting backup's name holds only a whole one,
// which no record of a hidden copy removes. On failure the copy is removed and AppError thrown.
void makeSyncedBackup(
    const QString &targetPath, const QString &partialPath, const QString &backupPath, mode_t permissions)
{
    const auto fail = [&](int error) {
        SidecarWrite::removeQuietly(partialPath);
        throw AppError(QCoreApplication::translate("FileComparison", "The backup of “%1” could not be made: %2")
                           .arg(QFileInfo(targetPath).fileName(), systemErrorText(error)));
    };
    const UniqueFd old = FileAccess::openForReading(targetPath);
    UniqueFd backup = copyIntoNewPrivateFile(old, targetPath, partialPath);
    if (::fchmod(backup.get(), permissions) != 0)
        fail(errno);
    try {
        FileAccess::syncFile(backup, partialPath);
    } catch (const AppError &) {
        SidecarWrite::removeQuietly(partialPath);
        throw;
    }
    if (renameNoReplace(NativeNames::encode(partialPath).constData(), NativeNames::encode(backupPath).constData()) != 0)
        fail(errno);
}

// What one side of a comparison reads: its digest, its size and, when it is a text of at most
// comparisonTextMaximumSize, its lines.
struct ComparedSide {
    QString sha256;
    qint64 byteCount = 0;
    std::optional<QStringList> lines;
};

} // namespace

qsizetype FileComparisonResult::changedRowCount() const
{
    if (!rows)
        return 0;
    return std::count_if(rows->cbegin(), rows->cend(),
        [](const FileComparisonRow &row) { return row.status != FileComparisonRowStatus::identical; });
}

qint64 fileByteCount(const QUrl &url)
{
    const QString path = comparedPath(url);
    struct stat info { };
    if (::stat(NativeNames::encode(path).constData(), &info) != 0)
        throw AppError(QCoreApplication::translate("FileComparison", "The attributes of “%1” could not be read: %2")
                           .arg(QFileInfo(path).fileName(), systemErrorText(errno)));
    return qint64(info.st_size);
}

std::optional<QString> loadComparableText(const QUrl &url)
{
    const BoundedFileRead read = readLocalFileUpTo(url, comparisonTextMaximumSize);
    if (read.tooLargeSize || read.bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QStringList comparisonLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!isLineBreak(unit))
            continue;
        lines.append(text.sliced(start, i - start));
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

namespace {

ComparedSide readSide(const QUrl &url)
{
    ComparedSide side { sha256HexDigest(url), fileByteCount(url), std::nullopt };
    if (side.byteCount <= comparisonTextMaximumSize) {
        if (const std::optional<QString> text = loadComparableText(url))
            side.lines = comparisonLines(*text);
    }
    return side;
}

} // namespace

// Rows are made in chunks of this many, several chunks at once: each costs a comparison and two
// shared copies of its lines, and hundreds of thousands of them add up.
constexpr qsizetype alignmentChunk = 8192;

QList<FileComparisonRow> alignLinesByPosition(const QStringList &left, const QStringList &right)
{
    const qsizetype count = qMax(left.size(), right.size());
    QList<FileComparisonRow> rows(count);
    FileComparisonRow *rowData = rows.data();
    forEachChunkInParallel(count, alignmentChunk, [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            FileComparisonRow &row = rowData[k];
            row.id = k;
            if (k < left.size()) {
                row.leftLineNumber = k + 1;
                row.leftLine = left[k];
            }
            if (k < right.size()) {
                row.rightLineNumber = k + 1;
                row.rightLine = right[k];
            }
            // Equal code units are equal under any normalisation; only lines that differ are normalised.
            row.status = statusOfPair(row.leftLine.has_value(), row.rightLine.has_value(),
                row.leftLine && row.rightLine
                    && (*row.leftLine == *row.rightLine
                        || row.leftLine->normalized(QString::NormalizationForm_C)
                            == row.rightLine->normalized(QString::NormalizationForm_C)));
        }
    });
    return rows;
}

FileLineDiff diffLines(const QString &leftText, const QString &rightText)
{
    return diffLines(comparisonLines(leftText), comparisonLines(rightText));
}

FileLineDiff diffLines(const QStringList &left, const QStringList &right)
{
    const qint64 a = left.size();
    const qint64 b = right.size();
    if (a * b > comparisonFullDiffMaximumPairs)
        return { alignLinesByPosition(left, right), true };

    // Each line normalised once; the table's cells are compared often.
    QStringList leftKeys;
    leftKeys.reserve(a);
    for (const QString &line : left)
        leftKeys.append(line.normalized(QString::NormalizationForm_C));
    QStringList rightKeys;
    rightKeys.reserve(b);
    for (const QString &line : right)
        rightKeys.append(line.normalized(QString::NormalizationForm_C));

    const qint64 width = b + 1;
    std::vector<std::int32_t> table(std::size_t((a + 1) * width), 0);
    const auto cell = [&](qint64 i, qint64 j) -> std::int32_t & { return table[std::size_t(i * width + j)]; };
    for (qint64 i = a - 1; i >= 0; --i) {
        for (qint64 j = b - 1; j >= 0; --j)
            cell(i, j) = leftKeys[i] == rightKeys[j] ? cell(i + 1, j + 1) + 1 : qMax(cell(i + 1, j), cell(i, j + 1));
    }

    QList<FileComparisonRow> rows;
    const auto append = [&](FileComparisonRow row) {
        row.id = rows.size();
        rows.append(std::move(row));
    };
    qint64 i = 0;
    qint64 j = 0;
    while (i < a || j < b) {
        if (i < a && j < b && leftKeys[i] == rightKeys[j]) {
            append({ 0, i + 1, left[i], j + 1, right[j], FileComparisonRowStatus::identical });
            ++i;
            ++j;
            continue;
        }
        QList<NumberedLine> removed;
        QList<NumberedLine> inserted;
        while (!((i < a && j < b && leftKeys[i] == rightKeys[j]) || (i == a && j == b))) {
            if (i < a && (j == b || cell(i, j + 1) < cell(i + 1, j))) {
                removed.append({ i + 1, left[i] });
                ++i;
            } else {
                inserted.append({ j + 1, right[j] });
                ++j;
            }
        }
        const qsizetype blockRows = qMax(removed.size(), inserted.size());
        for (qsizetype k = 0; k < blockRows; ++k) {
            FileComparisonRow row;
            if (k < removed.size()) {
                row.leftLineNumber = removed[k].number;
                row.leftLine = removed[k].text;
            }
            if (k < inserted.size()) {
                row.rightLineNumber = inserted[k].number;
                row.rightLine = inserted[k].text;
            }
            row.status = statusOfPair(k < removed.size(), k < inserted.size(), false);
            append(std::move(row));
        }
    }
    return { std::move(rows), false };
}

std::optional<QList<FileHexComparisonRow>> makeHexComparisonRows(
    const QUrl &left, const QUrl &right, qint64 leftByteCount, qint64 rightByteCount)
{
    if (qMax(leftByteCount, rightByteCount) > comparisonHexMaximumSize)
        return std::nullopt;
    const BoundedFileRead leftRead = readLocalFileUpTo(left, comparisonHexMaximumSize);
    const BoundedFileRead rightRead = readLocalFileUpTo(right, comparisonHexMaximumSize);
    if (leftRead.tooLargeSize || rightRead.tooLargeSize)
        return std::nullopt;
    const QByteArray &leftBytes = leftRead.bytes;
    const QByteArray &rightBytes = rightRead.bytes;
    const qint64 end = qMax(leftBytes.size(), rightBytes.size());
    QList<FileHexComparisonRow> rows;
    rows.reserve((end + 15) / 16);
    for (qint64 offset = 0; offset < end; offset += 16) {
        rows.append({ offset, offset < leftBytes.size() ? leftBytes.mid(offset, 16) : QByteArray(),
            offset < rightBytes.size() ? rightBytes.mid(offset, 16) : QByteArray() });
    }
    return rows;
}

FileComparisonResult compareFiles(const QUrl &left, const QUrl &right)
{
    FileComparisonResult result;
    result.leftURL = left;
    result.rightURL = right;
    result.leftVersion = versionOfCompared(left);
    result.rightVersion = versionOfCompared(right);
    // The two files are read side by side, each into its digest, its size and, for a text small
    // enough, its lines. The left one's failure is the one reported, as when they were read in turn.
    std::future<ComparedSide> rightReading = std::async(std::launch::async, [&right] { return readSide(right); });
    std::optional<ComparedSide> leftSide;
    std::exception_ptr leftFailure;
    try {
        leftSide = readSide(left);
    } catch (...) {
        leftFailure = std::current_exception();
    }
    std::optional<ComparedSide> rightSide;
    try {
        rightSide = rightReading.get();
    } catch (...) {
        if (!leftFailure)
            throw;
    }
    if (leftFailure)
        std::rethrow_exception(leftFailure);
    result.leftSHA256 = leftSide->sha256;
    result.rightSHA256 = rightSide->sha256;
    result.leftByteCount = leftSide->byteCount;
    result.rightByteCount = rightSide->byteCount;
    if (leftSide->lines && rightSide->lines) {
        FileLineDiff diff = diffLines(*leftSide->lines, *rightSide->lines);
        result.rows = std::move(diff.rows);
        result.usedSimplifiedAlignment = diff.usedSimplifiedAlignment;
        return result;
    }
    result.hexRows = makeHexComparisonRows(left, right, result.leftByteCount, result.rightByteCount);
    return result;
}

QUrl replaceFileKeepingBackup(const QUrl &source, const QUrl &target,
    const std::optional<SidecarWrite::FileVersion> &sourceVersion,
    const std::optional<SidecarWrite::FileVersion> &targetVersion)
{
    const QString sourcePath = comparedPath(source);
    const QString targetPath = comparedPath(target);
    const std::optional<SidecarWrite::ReplacedFile> kept = SidecarWrite::replacedFileAt(targetPath);
    if (!kept)
        throw AppError(QCoreApplication::translate("FileComparison", "“%1” no longer exists: %2")
                           .arg(QFileInfo(targetPath).fileName(), systemErrorText(ENOENT)));
    if (targetVersion && kept->version != *targetVersion)
        throw SidecarWrite::FileChangedError(targetPath);
    // What is copied is what was compared: the source is checked on the very descriptor read.
    const UniqueFd input = FileAccess::openForReading(sourcePath);
    struct stat opened { };
    if (sourceVersion
        && (::fstat(input.get(), &opened) != 0 || SidecarWrite::FileVersion::of(opened) != *sourceVersion))
        throw SidecarWrite::FileChangedError(sourcePath);
    const QString backupPath = SidecarWrite::sidecarPath(targetPath, HiddenCopies::lastingBackupPurpose);
    const QString partialBackupPath = SidecarWrite::sidecarPath(targetPath, QStringLiteral("compare-partial"));

    // Recorded until it is whole and durable: a killed apply leaves no partial backup behind.
    HiddenCopies::Sidecar backupRecord(partialBackupPath, targetPath);
    if (kept->writesInPlace()) {
        makeSyncedBackup(targetPath, partialBackupPath, backupPath, kept->permissions);
        backupRecord.keep();
        FileAccess::syncParentFolder(backupPath);
        SidecarWrite::rewriteInPlace(targetPath, SidecarWrite::readerOf(input.get()), targetVersion, backupPath);
        return QUrl::fromLocalFile(backupPath);
    }

    const QString stagingPath = SidecarWrite::sidecarPath(targetPath, QStringLiteral("compare-staging"));
    const HiddenCopies::Sidecar stagingRecord(stagingPath, targetPath);
    // Neither copy touches the target, so the staging copy is made and synced beside the backup:
    // the disk writes one file while the other is still being copied.
    std::future<void> staging = std::async(std::launch::async, [&] {
        const UniqueFd copy = copyIntoNewPrivateFile(input, sourcePath, stagingPath);
        try {
            FileAccess::syncFile(copy, stagingPath);
        } catch (const AppError &) {
            SidecarWrite::removeQuietly(stagingPath);
            throw;
        }
    });
    // The backup is whole and durable, under its name, before anything touches the target.
    try {
        makeSyncedBackup(targetPath, partialBackupPath, backupPath, kept->permissions);
    } catch (...) {
        try {
            staging.get();
        } catch (...) {
            // The backup's failure is the one reported.
        }
        SidecarWrite::removeQuietly(stagingPath);
        throw;
    }
    // Whole and synced: a lasting backup from now on, whatever becomes of the rest.
    backupRecord.keep();
    staging.get();
    try {
        FileAccess::syncParentFolder(backupPath);
    } catch (const AppError &) {
        SidecarWrite::removeQuietly(stagingPath);
        throw;
    }
    SidecarWrite::replaceWithSidecar(stagingPath, targetPath, *kept, targetVersion);
    return QUrl::fromLocalFile(backupPath);
}
