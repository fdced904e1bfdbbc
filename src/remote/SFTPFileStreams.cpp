#include "remote/SFTPFileStreams.h"

#include "platform/AppError.h"
#include "remote/SFTPTimeLimits.h"

#include <QCoreApplication>
#include <QFile>

#include <libssh/sftp.h>

#include <cerrno>
#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString localFailure(const QString &path, int error)
{
    return path + QStringLiteral(": ") + systemErrorText(error);
}

void writeAllAt(int fd, const char *data, qint64 size, quint64 offset, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw AppError(localFailure(path, errno));
        }
        data += written;
        size -= written;
        offset += quint64(written);
    }
}

} // namespace

SFTPDownloadStream::SFTPDownloadStream(QString serverPath, QString localPath, mode_t mode, bool sync)
    : m_serverPath(std::move(serverPath))
    , m_localPath(std::move(localPath))
    , m_mode(mode)
    , m_sync(sync)
    , m_requestLength(quint32(sftpReadChunk))
{
}

SFTPDownloadStream::~SFTPDownloadStream()
{
    if (m_remote)
        sftp_close(m_remote);
}

void SFTPDownloadStream::open(const SFTPStreamContext &context)
{
    const std::filesystem::path local(QFile::encodeName(m_localPath).toStdString());
    std::error_code error;
    std::filesystem::create_directories(local.parent_path(), error);
    if (error)
        throw AppError(localFailure(QFile::decodeName(local.parent_path().c_str()), error.value()));
    // Exclusive and not through a link: whatever is at the name already, a dangling link
    // included, stays untouched.
    m_local = UniqueFd(::open(local.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m_mode));
    if (!m_local.isValid()) {
        if (errno == EEXIST)
            throw AppError(systemErrorText(EEXIST));
        throw AppError(localFailure(m_localPath, errno));
    }
    m_remote = sftp_open(context.sftp, m_serverPath.toUtf8().constData(), O_RDONLY, 0);
    if (!m_remote)
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be opened:").arg(m_serverPath));
    // The size only shapes the requests; the end of the file is what the server says it is.
    if (sftp_attributes attributes = sftp_fstat(m_remote)) {
        if (attributes->flags & SSH_FILEXFER_ATTR_SIZE)
            m_knownSize = attributes->size;
        sftp_attributes_free(attributes);
    }
    m_buffer.resize(qsizetype(sftpReadChunk));
}

void SFTPDownloadStream::request(const SFTPStreamContext &context, quint64 offset, quint32 length)
{
    // The client reads at the handle's own offset and would skip answers after it met the end
    // of the file; seeking sets both.
    sftp_seek64(m_remote, offset);
    const int id = sftp_async_read_begin(m_remote, length);
    if (id < 0)
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be read:").arg(m_serverPath));
    m_window.push_back(Request { offset, length, quint32(id) });
}

// Answers are awaited strictly in the order asked: libssh 0.10 reads one more packet before it
// looks among the answers it already holds, so waiting out of order would block for ever.
void SFTPDownloadStream::receiveOldest(const SFTPStreamContext &context)
{
    const Request oldest = m_window.front();
    m_window.pop_front();
    sftp_seek64(m_remote, oldest.offset);
    const int received = sftp_async_read(m_remote, m_buffer.data(), oldest.length, oldest.id);
    if (received < 0)
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be read:").arg(m_serverPath));
    if (received == 0) {
        m_ended = true;
        return;
    }
    writeAllAt(m_local.get(), m_buffer.constData(), received, oldest.offset, m_localPath);
    m_highWater = qMax(m_highWater, oldest.offset + quint64(received));
    if (quint32(received) < oldest.length) {
        // Servers cap their answers (OpenSSH at 261,120 bytes): a short answer before the end
        // sets the size of later requests, and the missing part is asked for again.
        if (oldest.offset + quint64(received) < m_knownSize)
            m_requestLength = quint32(received);
        request(context, oldest.offset + quint64(received), oldest.length - quint32(received));
    }
}

bool SFTPDownloadStream::runSlice(const SFTPStreamContext &context)
{
    if (!m_remote)
        open(context);
    qint64 asked = 0;
    for (;;) {
        // Past the size the server gave, one request at a time finds the real end.
        while (!m_ended && asked < sftpSliceBytes && int(m_window.size()) < sftpReadRequestsInFlight
            && (m_nextOffset < m_knownSize || m_window.empty())) {
            request(context, m_nextOffset, m_requestLength);
            m_nextOffset += m_requestLength;
            asked += m_requestLength;
        }
        if (m_window.empty())
            break;
        receiveOldest(context);
    }
    if (!m_ended) {
        // Starts writing this slice to disk now, so that the final sync has little left to wait for.
        if (m_sync && m_syncedUpTo < m_highWater) {
            ::sync_file_range(m_local.get(), off64_t(m_syncedUpTo), off64_t(m_highWater - m_syncedUpTo), SYNC_FILE_RANGE_WRITE);
            m_syncedUpTo = m_highWater;
        }
        return false;
    }
    // On disk before anyone renames it to its final name.
    if (m_sync && ::fsync(m_local.get()) != 0)
        throw AppError(localFailure(m_localPath, errno));
    m_local.reset();
    sftp_close(std::exchange(m_remote, nullptr));
    return true;
}

SFTPUploadStream::SFTPUploadStream(QString localPath, QString serverPath)
    : m_localPath(std::move(localPath))
    , m_serverPath(std::move(serverPath))
{
}

SFTPUploadStream::~SFTPUploadStream()
{
    if (m_remote)
        sftp_close(m_remote);
}

void SFTPUploadStream::open(const SFTPStreamContext &context)
{
    m_local = UniqueFd(::open(QFile::encodeName(m_localPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_local.isValid())
        throw AppError(localFailure(m_localPath, errno));
    struct stat info {};
    if (::fstat(m_local.get(), &info) != 0)
        throw AppError(localFailure(m_localPath, errno));
    m_sftp = context.sftp;
    // Keeps the file's permission bits, as OpenSSH's own client does; the server's umask applies.
    m_remote = sftp_open(context.sftp, m_serverPath.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL,
        info.st_mode & 0777);
    if (!m_remote)
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be created:").arg(m_serverPath));
    m_buffer.resize(qsizetype(sftpMaximumWriteChunk));
}

void SFTPUploadStream::failAndRemove(const std::function<void()> &raise)
{
    std::exception_ptr failure;
    try {
        raise();
    } catch (...) {
        failure = std::current_exception();
    }
    // A partly written file never stays behind under the name it was given.
    if (m_remote)
        sftp_close(std::exchange(m_remote, nullptr));
    sftp_unlink(m_sftp, m_serverPath.toUtf8().constData());
    std::rethrow_exception(failure);
}

bool SFTPUploadStream::runSlice(const SFTPStreamContext &context)
{
    if (!m_remote)
        open(context);
    for (qint64 sent = 0; sent < sftpSliceBytes;) {
        const ssize_t read = ::read(m_local.get(), m_buffer.data(), size_t(m_buffer.size()));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            failAndRemove([&] { throw AppError(localFailure(m_localPath, error)); });
        }
        if (read == 0) {
            // The server may report a failed write only when the file is closed.
            if (sftp_close(std::exchange(m_remote, nullptr)) != SSH_OK) {
                failAndRemove([&] {
                    context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be written:").arg(m_serverPath));
                });
            }
            m_local.reset();
            return true;
        }
        if (sftp_write(m_remote, m_buffer.constData(), size_t(read)) != read) {
            failAndRemove([&] {
                context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be written:").arg(m_serverPath));
            });
        }
        sent += read;
    }
    return false;
}
