#include "remote/SFTPFileStreams.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "remote/SFTPTimeLimits.h"

#include <QCoreApplication>

#include <libssh/sftp.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString localFailure(const QString &path, int error)
{
    return NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(error);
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

SFTPTransferShare::SFTPTransferShare(quint64 expectedSize, quint64 rangeBytes)
    : ranges(expectedSize, rangeBytes)
{
    m_ready.start();
}

SFTPTransferShare::~SFTPTransferShare()
{
    announce(false);
}

void SFTPTransferShare::announce(bool ready)
{
    std::lock_guard lock(m_announcing);
    if (m_ready.future().isFinished())
        return;
    m_ready.addResult(ready);
    m_ready.finish();
}

SFTPDownloadShare::SFTPDownloadShare(
    QString serverPath, QString localPath, mode_t mode, quint64 expectedSize, quint64 rangeBytes)
    : SFTPTransferShare(expectedSize, rangeBytes)
    , serverPath(std::move(serverPath))
    , localPath(std::move(localPath))
    , mode(mode)
{
}

void SFTPDownloadShare::openLocal()
{
    const std::filesystem::path path(NativeNames::encode(localPath).toStdString());
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        throw AppError(localFailure(NativeNames::decode(path.parent_path().c_str()), error.value()));
    // Exclusive and not through a link: whatever is at the name already, a dangling link
    // included, stays untouched.
    local = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!local.isValid()) {
        if (errno == EEXIST)
            throw AppError(systemErrorText(EEXIST));
        throw AppError(localFailure(localPath, errno));
    }
}

void SFTPDownloadShare::finishLocal()
{
    // Lanes that fetched ranges beyond the end wrote what the server had then.
    if (const std::optional<quint64> end = ranges.end()) {
        if (::ftruncate(local.get(), off_t(*end)) != 0)
            throw AppError(localFailure(localPath, errno));
    }
    local.reset();
}

SFTPUploadShare::SFTPUploadShare(QString localPath, QString serverPath, quint64 expectedSize, quint64 rangeBytes)
    : SFTPTransferShare(expectedSize, rangeBytes)
    , localPath(std::move(localPath))
    , serverPath(std::move(serverPath))
{
}

void SFTPUploadShare::openLocal()
{
    local = UniqueFd(::open(NativeNames::encode(localPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!local.isValid())
        throw AppError(localFailure(localPath, errno));
    struct stat info { };
    if (::fstat(local.get(), &info) != 0)
        throw AppError(localFailure(localPath, errno));
    mode = info.st_mode & 0777;
}

SFTPDownloadStream::SFTPDownloadStream(std::shared_ptr<SFTPDownloadShare> share, int lane)
    : m_share(std::move(share))
    , m_lane(lane)
    , m_requestLength(quint32(sftpReadChunk))
{
}

SFTPDownloadStream::~SFTPDownloadStream()
{
    if (m_remote)
        sftp_close(m_remote);
    // Lanes waiting for the local file learn that it will not come.
    if (m_lane == 0)
        m_share->announce(false);
}

bool SFTPDownloadStream::takeRange()
{
    const std::optional<SFTPTransferRanges::Range> range = m_share->ranges.take(m_lane);
    if (!range)
        return false;
    m_range = *range;
    m_nextOffset = range->begin;
    return true;
}

void SFTPDownloadStream::request(const SFTPStreamContext &context, quint64 offset, quint32 length, bool last)
{
    // The client reads at the handle's own offset and would skip answers after it met the end
    // of the file; seeking sets both.
    sftp_seek64(m_remote, offset);
    const int id = sftp_async_read_begin(m_remote, length);
    if (id < 0)
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be read:")
                         .arg(NativeNames::displayed(m_share->serverPath)));
    m_window.push_back(Request { offset, length, quint32(id), last });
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
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be read:")
                         .arg(NativeNames::displayed(m_share->serverPath)));
    if (received == 0) {
        // Every end-of-file answer counts, those to parts asked again after a short answer
        // included: the lowest, of any lane, is where the file ends.
        m_share->ranges.endedAt(oldest.offset);
        m_ended = true;
        return;
    }
    writeAllAt(m_share->local.get(), m_buffer.constData(), received, oldest.offset, m_share->localPath);
    m_dirtyFrom = qMin(m_dirtyFrom, oldest.offset);
    m_dirtyTo = qMax(m_dirtyTo, oldest.offset + quint64(received));
    if (quint32(received) < oldest.length) {
        // Servers cap their answers (OpenSSH at 261,120 bytes): a short answer before the end
        // sets the size of later requests, and the missing part is asked for again. (A lane
        // that holds the last range takes no other.)
        if (!oldest.last || oldest.offset + quint64(received) < m_range.end)
            m_requestLength = quint32(received);
        request(context, oldest.offset + quint64(received), oldest.length - quint32(received), oldest.last);
    }
}

void SFTPDownloadStream::startWriteBack()
{
    if (m_dirtyFrom < m_dirtyTo) {
        ::sync_file_range(
            m_share->local.get(), off64_t(m_dirtyFrom), off64_t(m_dirtyTo - m_dirtyFrom), SYNC_FILE_RANGE_WRITE);
        m_dirtyFrom = std::numeric_limits<quint64>::max();
        m_dirtyTo = 0;
    }
}

bool SFTPDownloadStream::runSlice(const SFTPStreamContext &context)
{
    if (!m_remote) {
        if (m_lane == 0) {
            m_share->openLocal();
            m_share->announce(true);
        }
        // A lane that comes too late opens nothing.
        if (!takeRange())
            return finish();
        m_remote = sftp_open(context.sftp, NativeNames::encode(m_share->serverPath).constData(), O_RDONLY, 0);
        if (!m_remote)
            context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be opened:")
                             .arg(NativeNames::displayed(m_share->serverPath)));
        m_buffer.resize(qsizetype(sftpReadChunk));
    }
    qint64 asked = 0;
    for (;;) {
        // The next range is asked for while answers of the last one still arrive, so the
        // pipeline never runs dry between ranges. Past the expected end of the last range, one
        // request at a time finds the real end.
        while (!m_ended && !m_rangesDone && asked < sftpSliceBytes && int(m_window.size()) < sftpReadRequestsInFlight) {
            if (!m_range.last && m_nextOffset >= m_range.end) {
                m_rangesDone = !takeRange();
                continue;
            }
            if (m_range.last && m_nextOffset >= m_range.end && !m_window.empty())
                break;
            const quint32 length
                = m_range.last ? m_requestLength : quint32(qMin<quint64>(m_requestLength, m_range.end - m_nextOffset));
            request(context, m_nextOffset, length, m_range.last);
            m_nextOffset += length;
            asked += length;
        }
        if (!m_window.empty()) {
            receiveOldest(context);
            continue;
        }
        startWriteBack();
        if (!m_ended && !m_rangesDone)
            return false; // this slice's share is moved
        sftp_close(std::exchange(m_remote, nullptr));
        return finish();
    }
}

bool SFTPDownloadStream::finish()
{
    if (m_lane == 0 && !m_share->inLanes)
        m_share->finishLocal();
    return true;
}

SFTPUploadStream::SFTPUploadStream(std::shared_ptr<SFTPUploadShare> share, int lane)
    : m_share(std::move(share))
    , m_lane(lane)
{
}

SFTPUploadStream::~SFTPUploadStream()
{
    if (m_remote)
        sftp_close(m_remote);
    // Lanes waiting for the file learn that it will not come.
    if (creates())
        m_share->announce(false);
}

bool SFTPUploadStream::takeRange()
{
    const std::optional<SFTPTransferRanges::Range> range = m_share->ranges.take(m_lane);
    m_hasRange = range.has_value();
    if (m_hasRange) {
        m_range = *range;
        m_offset = range->begin;
    }
    return m_hasRange;
}

void SFTPUploadStream::open(const SFTPStreamContext &context)
{
    m_sftp = context.sftp;
    const QByteArray path = NativeNames::encode(m_share->serverPath);
    if (creates()) {
        m_share->openLocal();
        // Keeps the file's permission bits, as OpenSSH's own client does; the server's umask applies.
        m_remote = sftp_open(context.sftp, path.constData(), O_WRONLY | O_CREAT | O_EXCL, m_share->mode);
        if (!m_remote)
            context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be created:")
                             .arg(NativeNames::displayed(m_share->serverPath)));
        m_share->announce(true);
    } else {
        m_remote = sftp_open(context.sftp, path.constData(), O_WRONLY, 0);
        if (!m_remote)
            context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be opened:")
                             .arg(NativeNames::displayed(m_share->serverPath)));
    }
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
    if (m_remote)
        sftp_close(std::exchange(m_remote, nullptr));
    // A partly written file never stays behind under the name it was given. Only its creator
    // removes it: a lane that fails before it wrote anything is left out, and the transfer
    // carries on without it.
    if (creates())
        sftp_unlink(m_sftp, NativeNames::encode(m_share->serverPath).constData());
    std::rethrow_exception(failure);
}

bool SFTPUploadStream::runSlice(const SFTPStreamContext &context)
{
    if (!m_remote) {
        // The creator makes even an empty file; a lane that comes too late opens nothing.
        if (creates())
            open(context);
        if (!takeRange() && !creates())
            return true;
        if (!m_remote)
            open(context);
        sftp_seek64(m_remote, m_offset);
    }
    const auto writeFailure = [this, &context] {
        context.fail(QCoreApplication::translate("SFTPTransfers", "The file %1 could not be written:")
                         .arg(NativeNames::displayed(m_share->serverPath)));
    };
    for (qint64 sent = 0; sent < sftpSliceBytes;) {
        if (m_hasRange && (m_range.last || m_offset < m_range.end)) {
            const quint64 wanted = m_range.last ? quint64(sftpMaximumWriteChunk)
                                                : qMin<quint64>(sftpMaximumWriteChunk, m_range.end - m_offset);
            const ssize_t read = ::pread(m_share->local.get(), m_buffer.data(), size_t(wanted), off_t(m_offset));
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                failAndRemove([&] { throw AppError(localFailure(m_share->localPath, error)); });
            }
            if (read > 0) {
                if (sftp_write(m_remote, m_buffer.constData(), size_t(read)) != read)
                    failAndRemove(writeFailure);
                m_offset += quint64(read);
                sent += read;
                continue;
            }
            // The end of the source: where it belongs only for the last range.
            if (!m_range.last) {
                failAndRemove([&] {
                    throw AppError(
                        QCoreApplication::translate("SFTPTransfers", "%1 changed while it was being uploaded.")
                            .arg(NativeNames::displayed(m_share->localPath)));
                });
            }
        }
        if (takeRange()) {
            sftp_seek64(m_remote, m_offset);
            continue;
        }
        // The server may report a failed write only when the file is closed.
        if (sftp_close(std::exchange(m_remote, nullptr)) != SSH_OK)
            failAndRemove(writeFailure);
        return true;
    }
    return false;
}
