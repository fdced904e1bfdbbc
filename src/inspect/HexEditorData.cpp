/*
 * Moves bytes between a local file and memory for hex editing, and parses and finds byte patterns.
 * Loading goes through one bounded reader that notes the file's version from the open descriptor
 * before the first read; a caller keeps that version and hands it back on saving, so that a file
 * changed in between is refused. Load and save throw on an address that is not local, while
 * parsing and searching answer unusable input with an empty optional.
 */
#include "inspect/HexEditorData.h"

#include "platform/ByteCount.h"
#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString localPathOf(const QUrl &url)
{
    if (!url.isLocalFile())
        throw AppError(QCoreApplication::translate("HexEditorData", "“%1” is not a local file.")
                           .arg(url.toDisplayString(QUrl::PreferLocalFile)));
    return url.toLocalFile();
}

// A failed fstat counts as 0. The reader takes the larger of this and the bytes it got, so the
// size it gives never falls below what it has seen.
qint64 currentSize(const UniqueFd &file)
{
    struct stat info { };
    return ::fstat(file.get(), &info) == 0 ? qint64(info.st_size) : 0;
}

// Asks the descriptor rather than the path, so the version belongs to the file being read even if
// another one takes its name.
SidecarWrite::FileVersion openedVersion(const UniqueFd &file)
{
    struct stat info { };
    ::fstat(file.get(), &info);
    return SidecarWrite::FileVersion::of(info);
}

// Only ASCII digits and letters count; digits of other scripts, and signs, give none.
std::optional<uchar> hexDigitValue(QChar character)
{
    const char16_t unit = character.unicode();
    if (unit >= u'0' && unit <= u'9')
        return uchar(unit - u'0');
    if (unit >= u'a' && unit <= u'f')
        return uchar(unit - u'a' + 10);
    if (unit >= u'A' && unit <= u'F')
        return uchar(unit - u'A' + 10);
    return std::nullopt;
}

// One pair as an integer parser reads two characters: two digits, or a sign before one digit
// (a minus allows only zero, the one negative reading that fits a byte).
std::optional<uchar> pairValue(QChar first, QChar second)
{
    // The second character is read first because each accepted form needs a digit there; F+
    // already fails here.
    const std::optional<uchar> low = hexDigitValue(second);
    if (!low)
        return std::nullopt;
    if (first == u'+')
        return low;
    if (first == u'-')
        return *low == 0 ? std::optional<uchar>(0) : std::nullopt;
    const std::optional<uchar> high = hexDigitValue(first);
    if (!high)
        return std::nullopt;
    // The first digit fills the upper four bits: D and E give 13 * 16 + 14 = 222.
    return uchar(*high << 4 | *low);
}

} // namespace

HexEditorError::HexEditorError(qint64 size, QString message)
    : AppError(std::move(message))
    , m_size(size)
{
}

HexEditorError HexEditorError::fileTooLarge(qint64 size)
{
    return HexEditorError(size,
        QCoreApplication::translate("HexEditorError", "This file is %1. Hex Editor currently supports files up to %2.")
            .arg(ByteCount::format(size), ByteCount::format(hexEditorMaximumFileSize)));
}

BoundedFileRead readLocalFileUpTo(const QUrl &url, qint64 limit)
{
    const QString path = localPathOf(url);
    const UniqueFd file = FileAccess::openForReading(path);
    const SidecarWrite::FileVersion version = openedVersion(file);
    const qint64 reported = version.size;
    if (reported > limit)
        return { {}, reported, version };

    // One byte past the limit tells a file that grew meanwhile from one exactly at the limit.
    const qint64 ceiling = limit + 1;
    QByteArray bytes;
    // One byte more than the reported size lets the last, empty read happen without growing the
    // buffer: 10000 gives 10001. A small or zero size starts at 4096, and the ceiling caps both.
    bytes.resize(qBound<qint64>(qMin<qint64>(4096, ceiling), reported + 1, ceiling));
    qint64 total = 0;
    for (;;) {
        // A buffer filled up to the ceiling means the file is over the limit. Below that it
        // doubles, say from 4096 to 8192, but not past the ceiling.
        if (total == bytes.size()) {
            if (total == ceiling)
                break;
            bytes.resize(qMin(ceiling, total * 2));
        }
        const std::size_t count = FileAccess::readChunk(file, bytes.data() + total, bytes.size() - total, path);
        if (count == 0)
            break;
        total += qint64(count);
    }
    // Only a read that reached the ceiling gets here. The size is asked for again because the file
    // may have grown, and total is used where the system reports less.
    if (total > limit)
        return { {}, qMax(total, currentSize(file)), version };
    bytes.truncate(total);
    return { std::move(bytes), std::nullopt, version };
}

HexEditorFile loadHexEditorData(const QUrl &url)
{
    BoundedFileRead read = readLocalFileUpTo(url, hexEditorMaximumFileSize);
    // This has to be tested before bytes is used, which is empty for an oversized file just as for
    // an empty one.
    if (read.tooLargeSize)
        throw HexEditorError::fileTooLarge(*read.tooLargeSize);
    return { std::move(read.bytes), read.version };
}

std::optional<QByteArray> parseHexBytes(QStringView text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar character : text) {
        // White space goes before the pairing, so "1 2" reads as the one byte 0x12, while "1 2 3"
        // leaves an odd digit and is refused.
        if (!character.isSpace())
            digits.append(character);
    }
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const std::optional<uchar> value = pairValue(digits[i], digits[i + 1]);
        if (!value)
            return std::nullopt;
        bytes.append(char(*value));
    }
    return bytes;
}

std::optional<qint64> findBytes(QByteArrayView pattern, QByteArrayView data, qint64 start, std::optional<qint64> end)
{
    const qint64 stop = end.value_or(data.size());
    // These checks keep the pointer and length given to memmem inside the data. A range of one
    // byte cannot hold a pattern of two and ends here too.
    if (start < 0 || stop > data.size() || stop < start || stop - start < pattern.size())
        return std::nullopt;
    if (pattern.isEmpty())
        return start;
    const void *hit
        = ::memmem(data.data() + start, std::size_t(stop - start), pattern.data(), std::size_t(pattern.size()));
    if (!hit)
        return std::nullopt;
    // Counted from the beginning of data, not from start, so a caller can use it directly as an
    // offset into the whole.
    return qint64(static_cast<const char *>(hit) - data.data());
}

SidecarWrite::FileVersion saveHexEditorData(
    const QByteArray &bytes, const QUrl &url, const std::optional<SidecarWrite::FileVersion> &loaded)
{
    const QString path = localPathOf(url);
    // The editor overwrites a file it read: one that is gone since is reported, not made anew.
    if (!SidecarWrite::versionAt(path))
        throw AppError(QCoreApplication::translate("HexEditorData", "“%1” no longer exists: %2")
                           .arg(QFileInfo(path).fileName(), systemErrorText(ENOENT)));
    return SidecarWrite::replaceContents(path, QStringLiteral("hex"), bytes, loaded);
}
