#include "platform/RewriteProgress.h"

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

constexpr qsizetype progressBlockSize = 4096;
constexpr qsizetype digestSize = 32;
constexpr char progressMagic[8] = { 'C', 'R', 'W', 'P', '1', '\n', '\0', '\0' };
// The magic, the bytes written, the piece announced, the cut mark, the chain.
constexpr qsizetype progressHeadSize = 8 + 8 + 8 + 1 + digestSize;

QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray blockDigests(QByteArrayView piece)
{
    QByteArray digests;
    for (qsizetype at = 0; at < piece.size(); at += progressBlockSize)
        digests += digestOf(piece.sliced(at, std::min(progressBlockSize, piece.size() - at)));
    return digests;
}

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

qint64 numberAt(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint64>(bytes.constData() + at);
}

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
        if (now <= 0)
            break;
        got += now;
    }
    bytes.truncate(got);
    return bytes;
}

std::optional<StoredProgress> readProgress(const QString &path)
{
    const UniqueFd file(::open(NativeNames::encode(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isValid())
        return std::nullopt;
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
    progress.pendingBlocks = bytes.mid(progressHeadSize, blocks * digestSize);
    return progress;
}

// Whether `file` holds the bytes of `old` from `offset` to both their ends.
bool sameFrom(int file, int old, qint64 offset)
{
    constexpr qint64 stride = 1 << 20;
    for (qint64 at = offset;; at += stride) {
        const QByteArray mine = readAt(file, at, stride);
        if (mine != readAt(old, at, stride))
            return false;
        if (mine.size() < stride)
            return true;
    }
}

} // namespace

RewriteProgress::RewriteProgress(const QString &path, int &error)
    : m_file(::open(NativeNames::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
    , m_chain(digestSize, '\0')
{
    error = m_file.isValid() ? store(false) : errno;
}

int RewriteProgress::aboutToWrite(QByteArrayView piece)
{
    settlePending();
    m_pending = piece.size();
    m_pendingBlocks = blockDigests(piece);
    return store(false);
}

int RewriteProgress::aboutToCut()
{
    settlePending();
    return store(true);
}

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
        if (written >= 0)
            return EIO;
        if (errno != EINTR)
            return errno;
    }
}

RewriteProgress::State RewriteProgress::stateOf(const QString &path, int file, int old)
{
    const std::optional<StoredProgress> progress = readProgress(path);
    if (!progress)
        return sameFrom(file, old, 0) ? State::untouched : State::changed;
    if (progress->written == 0 && progress->pending == 0 && !progress->cut)
        return State::untouched;
    struct stat fileInfo { };
    struct stat oldInfo { };
    if (::fstat(file, &fileInfo) != 0 || ::fstat(old, &oldInfo) != 0)
        return State::changed;
    QByteArray chain(digestSize, '\0');
    for (qint64 at = 0; at < progress->written; at += pieceSize) {
        const qint64 size = std::min<qint64>(pieceSize, progress->written - at);
        const QByteArray piece = readAt(file, at, size);
        if (piece.size() != size)
            return State::changed;
        chain = chained(chain, piece);
    }
    if (chain != progress->chain)
        return State::changed;
    if (progress->cut && fileInfo.st_size == progress->written)
        return State::complete;
    // The piece that was being written: the prefix of its blocks that reached the file.
    qint64 reached = progress->written;
    const qint64 pieceEnd = progress->written + progress->pending;
    for (qsizetype block = 0; reached < pieceEnd; ++block) {
        const qint64 size = std::min<qint64>(progressBlockSize, pieceEnd - reached);
        const QByteArray bytes = readAt(file, reached, size);
        if (bytes.size() != size || digestOf(bytes) != progress->pendingBlocks.mid(block * digestSize, digestSize))
            break;
        reached += size;
    }
    // Past them, the old bytes, as far as they went or the new ones reached.
    if (fileInfo.st_size != std::max<qint64>(oldInfo.st_size, reached) || !sameFrom(file, old, reached))
        return State::changed;
    return reached == 0 ? State::untouched : State::asLeft;
}
