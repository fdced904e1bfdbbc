/*
 * Turns journal records into lines and appends them through one file descriptor, so that a call
 * adds all its lines or is cut back. The append methods encode before the mutex is taken and hand
 * finished bytes to appendBytes, which moves m_size forward only after the write and a requested
 * sync succeed. m_size is thus the length a failed append is cut back to, and an m_fd of -1
 * refuses appends until start opens a file.
 */
#include "core/OperationJournalWriter.h"

#include "platform/NoReplaceMove.h"
#include "platform/ParallelWork.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

OperationJournalWriter::OperationJournalWriter(QString path)
    : m_path(std::move(path))
{
}

OperationJournalWriter::~OperationJournalWriter()
{
    closeLocked();
}

bool OperationJournalWriter::start(const JournalHeader &header)
{
    {
        QMutexLocker locker(&m_mutex);
        closeLocked();
        const QByteArray native = QFile::encodeName(m_path);
        ::unlink(native.constData());
        // O_EXCL makes this fail when a file is still at the path after the unlink, so lines never
        // land behind old content.
        m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
        m_size = 0;
        m_broken = false;
        // The new name must survive a power loss as well as the lines in it.
        NoReplaceMove::syncParentFolder(m_path);
    }
    return appendBytes(OperationJournalFormat::encode(header) + '\n', Sync::now);
}

bool OperationJournalWriter::appendUpdateLine(const JournalUpdate &update, Sync sync)
{
    return appendBytes(OperationJournalFormat::encode(update) + '\n', sync);
}

bool OperationJournalWriter::appendBatch(const QList<JournalUpdate> &updates, Sync sync)
{
    // Thousands of lines are encoded in chunks, several at once, and joined in their order.
    constexpr qsizetype chunkSize = 512;
    QList<QByteArray> chunks((updates.size() + chunkSize - 1) / chunkSize);
    // Taken once, before the workers start: a non-const access to the list inside them could
    // detach it. Each worker fills the slot begin / chunkSize, so 513 updates use slots 0 and 1.
    QByteArray *chunkData = chunks.data();
    forEachChunkInParallel(updates.size(), chunkSize, [&](qsizetype begin, qsizetype end) {
        QByteArray &lines = chunkData[begin / chunkSize];
        for (qsizetype i = begin; i < end; ++i)
            lines += OperationJournalFormat::encode(updates.at(i)) + '\n';
    });
    qsizetype size = 0;
    for (const QByteArray &chunk : std::as_const(chunks))
        size += chunk.size();
    QByteArray lines;
    lines.reserve(size);
    for (const QByteArray &chunk : std::as_const(chunks))
        lines += chunk;
    // One write and at most one sync for the whole batch; a batch that fails is cut off whole.
    return appendBytes(lines, sync);
}

void OperationJournalWriter::removeFile()
{
    QMutexLocker locker(&m_mutex);
    closeLocked();
    if (::unlink(QFile::encodeName(m_path).constData()) == 0)
        NoReplaceMove::syncParentFolder(m_path);
}

void OperationJournalWriter::close()
{
    QMutexLocker locker(&m_mutex);
    if (m_fd >= 0)
        ::fsync(m_fd);
    closeLocked();
}

bool OperationJournalWriter::appendBytes(const QByteArray &bytes, Sync sync)
{
    QMutexLocker locker(&m_mutex);
    if (m_fd < 0 || m_broken)
        return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t now = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            break;
        written += now;
    }
    if (written == bytes.size() && (sync == Sync::withNextLine || ::fsync(m_fd) == 0)) {
        m_size += written;
        return true;
    }
    // ftruncate leaves the file offset where the failed write ended, so the seek is needed too;
    // without it the next line would follow a gap of zero bytes.
    if (::ftruncate(m_fd, m_size) != 0 || ::lseek(m_fd, m_size, SEEK_SET) != m_size)
        m_broken = true;
    return false;
}

void OperationJournalWriter::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
