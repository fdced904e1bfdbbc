#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>

#include <sys/types.h>

struct sftp_session_struct;
struct sftp_file_struct;

// What a stream needs of the connection that runs it: the SFTP channel, and a call that throws
// the error the client reports for a failed request, led by the given text.
struct SFTPStreamContext {
    sftp_session_struct *sftp = nullptr;
    std::function<void(const QString &)> fail; // never returns
};

// The chunk loops of one file transfer, run in slices on the connection's worker thread so that
// other calls of the same session (listings, the keep-alive probe, other transfers) take turns
// with a long transfer. A slice moves about `sliceBytes` and leaves no request in flight. Only
// one chunk window is held in memory; files of any size stream through. Not thread-safe: the
// worker thread alone touches a stream, and destroys it (which closes its handles).
class SFTPDownloadStream {
public:
    // Reads `serverPath` into a new local file at `localPath` (made with `mode` before the umask,
    // exclusively and without following a link: an existing name fails with the system's
    // file-exists error). With `sync`, the file is on disk before the stream reports that it is
    // complete (a folder's files are synced together instead).
    SFTPDownloadStream(QString serverPath, QString localPath, mode_t mode, bool sync);
    ~SFTPDownloadStream();
    SFTPDownloadStream(const SFTPDownloadStream &) = delete;
    SFTPDownloadStream &operator=(const SFTPDownloadStream &) = delete;

    // True once the whole file is on disk; throws AppError on any failure.
    bool runSlice(const SFTPStreamContext &context);

private:
    struct Request {
        quint64 offset;
        quint32 length;
        quint32 id;
    };
    void open(const SFTPStreamContext &context);
    void request(const SFTPStreamContext &context, quint64 offset, quint32 length);
    // Waits for the oldest request and writes its answer at its offset.
    void receiveOldest(const SFTPStreamContext &context);

    QString m_serverPath;
    QString m_localPath;
    mode_t m_mode;
    bool m_sync;
    UniqueFd m_local;
    sftp_file_struct *m_remote = nullptr;
    std::deque<Request> m_window;
    quint64 m_knownSize = 0;
    quint64 m_nextOffset = 0;
    quint64 m_highWater = 0; // the end of the data written so far
    quint64 m_syncedUpTo = 0;
    quint32 m_requestLength;
    bool m_ended = false;
    QByteArray m_buffer;
};

class SFTPUploadStream {
public:
    // Writes the local file at `localPath` (a link is refused) to a new remote file at
    // `serverPath`, opened with write, create and exclusive, so nothing existing is overwritten.
    // On failure the remote file it created is removed.
    SFTPUploadStream(QString localPath, QString serverPath);
    ~SFTPUploadStream();
    SFTPUploadStream(const SFTPUploadStream &) = delete;
    SFTPUploadStream &operator=(const SFTPUploadStream &) = delete;

    bool runSlice(const SFTPStreamContext &context);

private:
    void open(const SFTPStreamContext &context);
    [[noreturn]] void failAndRemove(const std::function<void()> &raise);

    QString m_localPath;
    QString m_serverPath;
    UniqueFd m_local;
    sftp_file_struct *m_remote = nullptr;
    sftp_session_struct *m_sftp = nullptr;
    QByteArray m_buffer;
};

// How much one slice moves before the worker serves the next call in its queue.
inline constexpr qint64 sftpSliceBytes = 8 * 1024 * 1024;
// Read requests in flight during a download: enough to cover the round trip on a fast link.
inline constexpr int sftpReadRequestsInFlight = 32;
