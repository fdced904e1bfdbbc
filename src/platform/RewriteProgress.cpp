/*
 * Stores digests of what a rewrite in place has written and is about to write, and later works out
 * from them how far it got. On the writing side, each announcement folds the previous piece into
 * the running chain, then stores the whole record again from offset 0. On the reading side, a
 * whole put-back mark decides first; without one, the chain is recomputed over the file, the
 * pending blocks are matched, and the rest is compared with the old bytes. Both sides depend on
 * the same block size, piece size and hashing order.
 */
#include "platform/RewriteProgress.h"

#include "platform/FileAccess.h"
#include "platform/NativeNames.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

// The block size fixes where each digest lies in both kinds of file. markStride has to stay a
// multiple of it: a stride of 1 MiB is 256 blocks, so 8192 bytes of digests.
constexpr qsizetype progressBlockSize = 4096;
constexpr qsizetype digestSize = 32;
// All eight bytes are compared, zeros included, and the two magics differ, so neither kind of file
// passes for the other.
constexpr char progressMagic[8] = { 'C', 'R', 'W', 'P', '1', '\n', '\0', '\0' };
constexpr char markMagic[8] = { 'C', 'R', 'W', 'M', '1', '\n', '\0', '\0' };
// The magic and the size of the file marked; then a digest per block.
constexpr qsizetype markHeadSize = 8 + 8;
// What is read or written at a time of a file and of the digests of its blocks.
constexpr qint64 markStride = 1 << 20;
// The magic, the bytes written, the piece announced, the cut mark, the chain.
constexpr qsizetype progressHeadSize = 8 + 8 + 8 + 1 + digestSize;

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The digests lie end to end, 32 bytes each, and the last block may be short: 10000 bytes split
// into 4096, 4096 and 1808 and give 96 bytes. An empty piece gives none.
QByteArray blockDigests(QByteArrayView piece)
{
    QByteArray digests;
    for (qsizetype at = 0; at < piece.size(); at += progressBlockSize)
        digests += digestOf(piece.sliced(at, std::min(progressBlockSize, piece.size() - at)));
    return digests;
}

// Hashes the old chain followed by the block digests, not by the piece itself, so settlePending
// can reach the same value from the digests it kept.
QByteArray chained(const QByteArray &chain, QByteArrayView piece)
{
    return digestOf(chain + blockDigests(piece));
}

void appendNumber(QByteArray &bytes, qint64 number)
{
    char encoded[8];
    qToLittleEndian(number, encoded);
    bytes.append(encoded, 8);
}

// Nothing is checked here: the caller makes sure that eight bytes follow `at`.
qint64 numberAt(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint64>(bytes.constData() + at);
}

// `chain` covers the first `written` bytes. The `pending` bytes after them were announced but may
// have reached the file only in part, which is why their blocks have digests of their own.
struct StoredProgress {
    qint64 written = 0;
    qint64 pending = 0;
    bool cut = false;
    QByteArray chain;
    QByteArray pendingBlocks;
};

// Up to `size` bytes of `fd` from `offset`; fewer at its end.
QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t now = ::pread(fd, bytes.data() + got, size_t(size - got), off_t(offset + got));
        if (now < 0 && errno == EINTR)
            continue;
        // A read error ends the loop just as the end of the file does; the caller sees only a
        // shorter array.
        if (now <= 0)
            break;
        got += now;
    }
    bytes.truncate(got);
    return bytes;
}

// A file of the records folder opened for reading: a regular file, never through a link, and
// without waiting on a FIFO or a device put there in its place.
UniqueFd openRecordFile(const QString &path, struct stat &info)
{
    UniqueFd file(::open(NativeNames::encode(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.isValid() && (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)))
        file.reset();
    return file;
}

std::optional<StoredProgress> readProgress(const QString &path)
{
    struct stat info { };
    const UniqueFd file = openRecordFile(path, info);
    if (!file.isValid())
        return std::nullopt;
    // A full piece has 64 blocks, so a record takes at most 57 + 64 × 32 = 2105 bytes.
    const QByteArray bytes
        = readAt(file.get(), 0, progressHeadSize + RewriteProgress::pieceSize / progressBlockSize * digestSize);
    if (bytes.size() < progressHeadSize || std::memcmp(bytes.constData(), progressMagic, sizeof progressMagic) != 0)
        return std::nullopt;
    StoredProgress progress { numberAt(bytes, 8), numberAt(bytes, 16), bytes.at(24) == 1, bytes.mid(25, digestSize),
        {} };
    const qsizetype blocks = qsizetype((progress.pending + progressBlockSize - 1) / progressBlockSize);
    if (progress.written < 0 || progress.pending < 0 || progress.pending > RewriteProgress::pieceSize
        || bytes.size() < progressHeadSize + blocks * digestSize)
        return std::nullopt;
    // store() never shortens the file, so digests of a longer, earlier piece may still follow;
    // only as many as `pending` calls for are taken.
    progress.pendingBlocks = bytes.mid(progressHeadSize, blocks * digestSize);
    return progress;
}

qsizetype blockCount(qint64 size)
{
    return qsizetype((size + progressBlockSize - 1) / progressBlockSize);
}

int writeAllAt(int fd, QByteArrayView bytes, qint64 offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t now = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (now < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as EIO instead of being
        // tried forever.
        if (now <= 0)
            return now < 0 ? errno : EIO;
        done += now;
    }
    return 0;
}

// The size of the file a whole mark names; none when the mark is missing or was cut short.
std::optional<qint64> markedSize(int mark)
{
    struct stat info { };
    const QByteArray head = readAt(mark, 0, markHeadSize);
    if (head.size() != markHeadSize || std::memcmp(head.constData(), markMagic, sizeof markMagic) != 0
        || ::fstat(mark, &info) != 0)
        return std::nullopt;
    const qint64 size = numberAt(head, 8);
    // The length must fit exactly: a marked file of 10000 bytes has three blocks, so its mark is
    // 16 + 96 = 112 bytes. The digests are written after the head in ascending order, so a mark
    // whose writing was cut comes out shorter.
    if (size < 0 || info.st_size != markHeadSize + qint64(blockCount(size)) * digestSize)
        return std::nullopt;
    return size;
}

// Whether every block of `file` is its old one (in `old`) or the one the mark names. The put-back
// writes the old bytes from the start, so the file's size lies between the marked one and the old.
bool onlyOldOrMarked(int mark, qint64 marked, int file, int old)
{
    struct stat fileInfo { };
    struct stat oldInfo { };
    if (::fstat(file, &fileInfo) != 0 || ::fstat(old, &oldInfo) != 0
        || fileInfo.st_size < std::min<qint64>(marked, oldInfo.st_size)
        || fileInfo.st_size > std::max<qint64>(marked, oldInfo.st_size))
        return false;
    for (qint64 at = 0; at < fileInfo.st_size; at += markStride) {
        const QByteArray mine = readAt(file, at, markStride);
        const QByteArray before = readAt(old, at, markStride);
        const QByteArray digests = readAt(
            mark, markHeadSize + at / progressBlockSize * digestSize, markStride / progressBlockSize * digestSize);
        for (qsizetype offset = 0; offset < mine.size(); offset += progressBlockSize) {
            const QByteArrayView bytes
                = QByteArrayView(mine).sliced(offset, std::min(progressBlockSize, mine.size() - offset));
            // Where the old file ends inside this block the view is shorter than `bytes`, and past
            // its end it is empty; the two then differ, and only the mark can still vouch for the
            // block.
            const QByteArrayView oldBlock = offset < before.size()
                ? QByteArrayView(before).sliced(offset, std::min(bytes.size(), before.size() - offset))
                : QByteArrayView();
            const qsizetype digestAt = offset / progressBlockSize * digestSize;
            // Blocks past the marked size have no digest and must equal the old ones. The third
            // block of a stride, at offset 8192, has its digest at 64.
            const bool asMarked = at + offset < marked && digestAt + digestSize <= digests.size()
                && QByteArrayView(digests).sliced(digestAt, digestSize) == QByteArrayView(digestOf(bytes));
            if (bytes != oldBlock && !asMarked)
                return false;
        }
        if (mine.size() < markStride)
            break;
    }
    return true;
}

} // namespace

RewriteProgress::RewriteProgress(const QString &path, int &error)
    : m_file(::open(NativeNames::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
    , m_chain(digestSize, '\0')
{
    // Storing the empty record at once gives wroteNothing() something to read even if no piece is
    // ever announced.
    error = m_file.isValid() ? store(false) : errno;
}

// The record has to be stored before the caller writes the piece; otherwise a kill in between
// would leave bytes in the file that no digest accounts for.
int RewriteProgress::aboutToWrite(QByteArrayView piece)
{
    settlePending();
    m_pending = piece.size();
    m_pendingBlocks = blockDigests(piece);
    return store(false);
}

int RewriteProgress::aboutToCut()
{
    // Once the last piece is settled, m_written is the full length of the new bytes, which stateOf
    // compares with the file's size.
    settlePending();
    return store(true);
}

// With nothing pending the chain must stay as it is: hashing it once more would give a value that
// stateOf, which hashes once per piece, could not reach.
void RewriteProgress::settlePending()
{
    if (m_pending == 0)
        return;
    m_chain = digestOf(m_chain + m_pendingBlocks);
    m_written += m_pending;
    m_pending = 0;
    m_pendingBlocks.clear();
}

int RewriteProgress::store(bool cut)
{
    QByteArray bytes(progressMagic, sizeof progressMagic);
    appendNumber(bytes, m_written);
    appendNumber(bytes, m_pending);
    bytes.append(cut ? '\1' : '\0');
    bytes += m_chain;
    bytes += m_pendingBlocks;
    // One write within the first page: a kill leaves the old or the new progress, never a mix.
    for (;;) {
        const ssize_t written = ::pwrite(m_file.get(), bytes.constData(), size_t(bytes.size()), 0);
        if (written == bytes.size())
            return 0;
        // A short write is not continued, since the record would then no longer come from a single
        // write.
        if (written >= 0)
            return EIO;
        if (errno != EINTR)
            return errno;
    }
}

int RewriteProgress::markPutBack(const QString &markPath, int file)
{
    const QByteArray path = NativeNames::encode(markPath);
    struct stat existing { };
    // A mark that is not whole is removed below, since the O_EXCL open would fail on it with
    // EEXIST.
    if (const UniqueFd mark = openRecordFile(markPath, existing); mark.isValid() && markedSize(mark.get()))
        return 0;
    ::unlink(path.constData());
    struct stat info { };
    if (::fstat(file, &info) != 0)
        return errno;
    const UniqueFd mark(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!mark.isValid())
        return errno;
    QByteArray head(markMagic, sizeof markMagic);
    appendNumber(head, info.st_size);
    int error = writeAllAt(mark.get(), head, 0);
    for (qint64 at = 0; !error && at < info.st_size; at += markStride) {
        const QByteArray bytes = readAt(file, at, std::min(markStride, info.st_size - at));
        // The file became shorter than fstat said, or could not be read, so the mark could not
        // name all its blocks.
        if (bytes.size() != std::min(markStride, info.st_size - at))
            error = EIO;
        else
            error = writeAllAt(mark.get(), blockDigests(bytes), markHeadSize + at / progressBlockSize * digestSize);
    }
    // The caller overwrites the marked blocks after this returns, so the digests have to be on
    // disk first, and then the mark's name, through the sync of its folder.
    if (!error && ::fsync(mark.get()) != 0)
        error = errno;
    if (!error) {
        const UniqueFd folder(
            ::open(NativeNames::encode(markPath.left(markPath.lastIndexOf(QLatin1Char('/')))).constData(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isValid() || ::fsync(folder.get()) != 0)
            error = errno;
    }
    if (error)
        ::unlink(path.constData());
    return error;
}

// A missing or unreadable record gives false, and so does a piece merely announced, since part of
// it may have been written.
bool RewriteProgress::wroteNothing(const QString &path)
{
    const std::optional<StoredProgress> progress = readProgress(path);
    return progress && progress->written == 0 && progress->pending == 0 && !progress->cut;
}

RewriteProgress::State RewriteProgress::stateOf(const QString &path, const QString &markPath, int file, int old)
{
    struct stat markInfo { };
    // A put-back overwrites the start of the file, after which the chain no longer fits, so a
    // whole mark is decisive. One cut short is passed over: markPutBack had not returned, so no
    // old bytes had been put back yet.
    if (const UniqueFd mark = openRecordFile(markPath, markInfo); mark.isValid()) {
        if (const std::optional<qint64> marked = markedSize(mark.get()))
            return onlyOldOrMarked(mark.get(), *marked, file, old) ? State::asLeft : State::changed;
    }
    const std::optional<StoredProgress> progress = readProgress(path);
    if (!progress)
        return FileAccess::sameFrom(file, old, 0) ? State::untouched : State::changed;
    if (progress->written == 0 && progress->pending == 0 && !progress->cut)
        return State::untouched;
    struct stat fileInfo { };
    struct stat oldInfo { };
    if (::fstat(file, &fileInfo) != 0 || ::fstat(old, &oldInfo) != 0)
        return State::changed;
    QByteArray chain(digestSize, '\0');
    // The pieces are cut at pieceSize again, so the chain matches only if each piece but the last
    // had that size: 600000 bytes are hashed as 262144, 262144 and 75712.
    for (qint64 at = 0; at < progress->written; at += pieceSize) {
        const qint64 size = std::min<qint64>(pieceSize, progress->written - at);
        const QByteArray piece = readAt(file, at, size);
        if (piece.size() != size)
            return State::changed;
        chain = chained(chain, piece);
    }
    if (chain != progress->chain)
        return State::changed;
    // If the cut was announced but not made, the file is still longer: with 10000 new bytes over
    // 12000 old ones, a size of 12000 goes on to the comparison below and ends as asLeft.
    if (progress->cut && fileInfo.st_size == progress->written)
        return State::complete;
    // The piece that was being written: the prefix of its blocks that reached the file.
    qint64 reached = progress->written;
    const qint64 pieceEnd = progress->written + progress->pending;
    // Stops at the first block that does not match. If two blocks of a 10000-byte piece arrived,
    // `reached` is `written` + 8192, and the old bytes must follow from there.
    for (qsizetype block = 0; reached < pieceEnd; ++block) {
        const qint64 size = std::min<qint64>(progressBlockSize, pieceEnd - reached);
        const QByteArray bytes = readAt(file, reached, size);
        if (bytes.size() != size || digestOf(bytes) != progress->pendingBlocks.mid(block * digestSize, digestSize))
            break;
        reached += size;
    }
    // Past them, the old bytes, as far as they went or the new ones reached.
    if (fileInfo.st_size != std::max<qint64>(oldInfo.st_size, reached) || !FileAccess::sameFrom(file, old, reached))
        return State::changed;
    // Zero means that the first piece was announced but none of its blocks arrived, so the file
    // still holds just the old bytes.
    return reached == 0 ? State::untouched : State::asLeft;
}
