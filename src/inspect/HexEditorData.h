#pragma once

#include "platform/AppError.h"
#include "platform/SidecarWrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

class QUrl;

// The file side of the hex editor: a bounded load, hexadecimal text, byte search and a save that
// never leaves the file half-written. Free functions without shared state; the load and the save
// block on the disk, so they run on the thread pool, the rest anywhere.

// The largest file the editor takes (8 MiB): the whole file lives in memory, with the edit history.
inline constexpr qint64 hexEditorMaximumFileSize = 8'388'608;
inline constexpr qint64 hexBytesPerRow = 16;

// The load of a file larger than hexEditorMaximumFileSize, with the size it was found to have.
class HexEditorError : public AppError {
public:
    static HexEditorError fileTooLarge(qint64 size);
    qint64 size() const { return m_size; }

private:
    HexEditorError(qint64 size, QString message);
    qint64 m_size;
};

// The bytes of the local regular file at `url`, or the size it was found to have when that is
// above `limit`. Opened with FileAccess::openForReading, so a folder, a pipe, a device or a socket
// is refused at once; a size above the limit is refused after one fstat, before a byte is read.
// Plain reads of at most one byte past the limit, so a file that grows meanwhile, or one that
// reports no size (/proc), is still bounded. Not mapped: a file cut short while mapped would kill
// the process. `version` is the file's as it was opened, before the first read. Throws AppError.
struct BoundedFileRead {
    QByteArray bytes;
    std::optional<qint64> tooLargeSize;
    SidecarWrite::FileVersion version;
};
BoundedFileRead readLocalFileUpTo(const QUrl &url, qint64 limit);

// The bytes of the local regular file at `url`, read with readLocalFileUpTo, and the version they
// were read from; a file above hexEditorMaximumFileSize is fileTooLarge. Throws HexEditorError or
// AppError.
struct HexEditorFile {
    QByteArray bytes;
    SidecarWrite::FileVersion version;
};
HexEditorFile loadHexEditorData(const QUrl &url);

// The bytes of hexadecimal text, pairs of digits in either case with any white space between or
// inside them ("DE AD BE EF", "deadbeef", "DEA DBEEF"); none when nothing is left, a digit is
// alone or a pair is no byte. A pair may also be a sign and a digit: "+F" reads 0x0F, "-0" reads 0.
std::optional<QByteArray> parseHexBytes(QStringView text);

// The offset of the first occurrence of `pattern` lying wholly within [start, end) of `data`
// (end: the data's size when none); none when there is none or the range is shorter than the
// pattern. One memmem pass.
std::optional<qint64> findBytes(
    QByteArrayView pattern, QByteArrayView data, qint64 start, std::optional<qint64> end = std::nullopt);

// Writes `bytes` as the new contents of the local file at `url` with SidecarWrite::replaceContents:
// through a hidden sidecar beside it (".<name>.corvalent-hex-<UUID>") renamed over it, or in place
// for a link or a file with other hard links; permissions, owner, group and links stay. Readers
// and a crash see the old bytes or the new ones. A file that is gone is not made again. With
// `loaded`, a file that is no longer that version is refused with SidecarWrite::FileChangedError;
// without, it is written over whatever it is now. Gives the version written. Throws AppError; the
// file is then unchanged and no sidecar is left.
SidecarWrite::FileVersion saveHexEditorData(
    const QByteArray &bytes, const QUrl &url, const std::optional<SidecarWrite::FileVersion> &loaded);
