#pragma once

#include "platform/UniqueFd.h"
#include "remote/SFTPTransferRanges.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include <sys/types.h>

struct sftp_session_struct;
struct sftp_file_struct;

// What a stream needs of the connection that runs it: the SFTP channel, and a call that throws
// the error the client reports for a failed request, led by the given text.
struct SFTPStreamContext {
    sftp_session_struct *sftp = nullptr;
    std::function<void(const QString &)> fail; // never returns
};

// What every lane of one transfer shares: the file's ranges, and whether the other lanes may
// start, which lane 0 tells once the files it opens first are open (true) or cannot be (false).
struct SFTPTransferShare {
    SFTPTransferShare(quint64 expectedSize, quint64 rangeBytes);
    virtual ~SFTPTransferShare();
    SFTPTransferShare(const SFTPTransferShare &) = delete;
    SFTPTransferShare &operator=(const SFTPTransferShare &) = delete;

    QFuture<bool> ready() { return m_ready.future(); }
    // Any thread; only the first call counts.
    void announce(bool ready);

    SFTPTransferRanges ranges;
    // With extra lanes the caller finishes the local side once all have ended; alone, lane 0
    // does as it ends.
    bool inLanes = false;

private:
    std::mutex m_announcing;
    QPromise<bool> m_ready;
};

// A download: the local file, which every lane writes at its offsets (one descriptor, never
// reopened by name).
struct SFTPDownloadShare : SFTPTransferShare {
    SFTPDownloadShare(QString serverPath, QString localPath, mode_t mode, quint64 expectedSize, quint64 rangeBytes);

    // Makes the local file (with `mode` before the umask, exclusively and without following a
    // link: an existing name fails with the system's file-exists error). Blocking.
    void openLocal();
    // After every lane ended well: cuts the file to where the server said it ended and closes
    // it. Blocking.
    void finishLocal();

    const QString serverPath;
    const QString localPath;
    const mode_t mode;
    UniqueFd local;
};

// An upload: the local source, read at offsets through one descriptor. Lane 0 creates the
// remote file; the other lanes open it.
struct SFTPUploadShare : SFTPTransferShare {
    SFTPUploadShare(QString localPath, QString serverPath, quint64 expectedSize, quint64 rangeBytes);

    // Opens the source (a link is refused) and learns its mode. Blocking.
    void openLocal();

    const QString localPath;
    const QString serverPath;
    UniqueFd local;
    mode_t mode = 0644;
};

// One lane's part of a file transfer, run in slices on its connection's worker thread so that
// other calls of the same connection (listings, the keep-alive probe, other transfers) take turns
// with a long transfer. A slice moves about `sftpSliceBytes` and leaves no request in flight. Only
// one chunk window is held in memory; files of any size stream through. Not thread-safe: the
// worker thread alone touches a stream, and destroys it (which closes its handle).
class SFTPDownloadStream {
public:
    SFTPDownloadStream(std::shared_ptr<SFTPDownloadShare> share, int lane);
    ~SFTPDownloadStream();
    SFTPDownloadStream(const SFTPDownloadStream &) = delete;
    SFTPDownloadStream &operator=(const SFTPDownloadStream &) = delete;

    // True once this lane has no range left; throws AppError on any failure.
    bool runSlice(const SFTPStreamContext &context);

private:
    struct Request {
        quint64 offset;
        quint32 length;
        quint32 id;
        bool last; // of the last range
    };
    bool takeRange();
    void request(const SFTPStreamContext &context, quint64 offset, quint32 length, bool last);
    // Waits for the oldest request and writes its answer at its offset.
    void receiveOldest(const SFTPStreamContext &context);
    // Starts writing what this lane wrote since the last call to disk (other lanes' parts
    // between included), so that the final sync has little left to wait for.
    void startWriteBack();
    // This lane is done; lane 0 alone finishes the local file as well.
    bool finish();

    std::shared_ptr<SFTPDownloadShare> m_share;
    int m_lane;
    sftp_file_struct *m_remote = nullptr;
    std::deque<Request> m_window;
    SFTPTransferRanges::Range m_range;
    quint64 m_nextOffset = 0;
    quint64 m_dirtyFrom = std::numeric_limits<quint64>::max();
    quint64 m_dirtyTo = 0;
    quint32 m_requestLength;
    bool m_ended = false; // the server reported the end of the file
    bool m_rangesDone = false;
    QByteArray m_buffer;
};

class SFTPUploadStream {
public:
    // Lane 0 creates the remote file (write, create, exclusive: nothing existing is overwritten)
    // with the source's permission bits, and removes it again when it fails; other lanes open it
    // for writing only.
    SFTPUploadStream(std::shared_ptr<SFTPUploadShare> share, int lane);
    ~SFTPUploadStream();
    SFTPUploadStream(const SFTPUploadStream &) = delete;
    SFTPUploadStream &operator=(const SFTPUploadStream &) = delete;

    bool runSlice(const SFTPStreamContext &context);

private:
    bool creates() const { return m_lane == 0; }
    bool takeRange();
    void open(const SFTPStreamContext &context);
    [[noreturn]] void failAndRemove(const std::function<void()> &raise);

    std::shared_ptr<SFTPUploadShare> m_share;
    int m_lane;
    sftp_file_struct *m_remote = nullptr;
    sftp_session_struct *m_sftp = nullptr;
    SFTPTransferRanges::Range m_range;
    quint64 m_offset = 0;
    bool m_hasRange = false;
    QByteArray m_buffer;
};

// How much one slice moves before the worker serves the next call in its queue.
inline constexpr qint64 sftpSliceBytes = 8 * 1024 * 1024;
// Read requests in flight during a download: enough to cover the round trip on a fast link.
inline constexpr int sftpReadRequestsInFlight = 32;
