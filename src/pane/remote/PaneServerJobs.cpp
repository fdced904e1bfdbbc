// The pane's jobs on a server beyond copies and moves: downloads of a remote selection into a
// folder or as one ZIP packed on the server, uploads with one rule for existing names, and the
// extraction of remote archives on their server. Each is a concurrent entry of the queue with its
// own progress activity; none is journaled.
#include "pane/PaneViewModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/RemoteExtractionJob.h"
#include "operations/SFTPDownloadJob.h"
#include "operations/SFTPUploadJob.h"
#include "remote/SFTPConnectionManager.h"

#include <algorithm>

namespace {

// The jobs hold the pane weakly: a pane closed meanwhile still gets its activity finished, only
// its own reporting is skipped.
QCoro::Task<> downloadTask(QPointer<PaneViewModel> pane, SFTPConnectionManager *connections, QList<FileItem> items,
    QUrl destination, bool asZip, FileOperationCompletion done)
{
    // Runs up to the first co_await during the call itself, as QCoro tasks start at once.
    // downloadSelection's queue entry has just checked the pane, so currentURL() below can be read
    // without another check. After the await the pane may be gone.
    QStringList lines;
    if (asZip) {
        // The folder the pane shows when the job starts: one it has moved to refuses the items.
        QCoro::Task<QStringList> running = runSFTPZipDownload(
            items, pane->currentURL(), destination, *connections, ProgressCenter::shared(), UndoCenter::shared());
        lines = co_await std::move(running);
    } else {
        QCoro::Task<QStringList> running
            = runSFTPDownloadToFolder(items, destination, *connections, ProgressCenter::shared(), UndoCenter::shared());
        lines = co_await std::move(running);
    }
    // No reload here, unlike after an upload or an extraction: the files went to a local folder,
    // not to the server folder the items came from.
    if (pane)
        pane->reportErrors(lines);
    // Called with or without a pane, since this is what tells the queue that the entry has ended.
    done();
}

// Builds the retry that runSFTPUpload can offer. The outer function takes the URLs that failed and
// gives an action that uploads just those, with the same policy and extract setting. If 2 of 5
// sources failed, the action passes those 2 to uploadToSFTP, which makes a new queue entry for
// them. On a pane closed by then the action does nothing.
std::function<std::function<void()>(QList<QUrl>)> uploadRetry(
    QPointer<PaneViewModel> pane, FileConflictPolicy policy, bool extract)
{
    return [pane, policy, extract](QList<QUrl> failed) -> std::function<void()> {
        return [pane, failed, policy, extract] {
            if (pane)
                pane->uploadToSFTP(failed, policy, extract);
        };
    };
}

QCoro::Task<> uploadTask(QPointer<PaneViewModel> pane, SFTPConnectionManager *connections, SFTPUploadRequest request,
    FileOperationCompletion done)
{
    QCoro::Task<SFTPUploadOutcome> running = runSFTPUpload(
        request, *connections, ProgressCenter::shared(), uploadRetry(pane, request.policy, request.extract));
    const SFTPUploadOutcome outcome = co_await std::move(running);
    // Errors are reported first, then the count of skipped names, then the listing is reloaded so
    // that it shows what arrived.
    if (pane) {
        pane->reportErrors(outcome.errorLines);
        if (outcome.skipped > 0)
            pane->setErrorMessage(PaneViewModel::tr("Skipped %n existing item(s).", nullptr, outcome.skipped));
        pane->reload();
    }
    done();
}

QCoro::Task<> extractionTask(QPointer<PaneViewModel> pane, SFTPConnectionManager *connections, QList<FileItem> archives,
    bool replaceExisting, FileOperationCompletion done)
{
    QCoro::Task<QStringList> running
        = runRemoteExtraction(archives, replaceExisting, *connections, ProgressCenter::shared());
    const QStringList lines = co_await std::move(running);
    // The extraction changes folders on the server, so the pane reads its listing again, even when
    // some archives gave error lines.
    if (pane) {
        pane->reportErrors(lines);
        pane->reload();
    }
    done();
}

} // namespace

bool PaneViewModel::canDownloadSelection() const
{
    const QList<FileItem> selected = selectedItems();
    // The test for an empty selection is needed: all_of is true for an empty list. One item that
    // is not on an SFTP server makes the whole selection unfit.
    return !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [](const FileItem &item) {
        return SFTPConnectionManager::isSFTPURL(item.url());
    });
}

void PaneViewModel::downloadSelection(bool asZip, const QUrl &destination)
{
    if (!canDownloadSelection() || !destination.isLocalFile())
        return;
    // The selection is copied now, so selecting something else while the entry waits in the queue
    // does not change what is downloaded.
    const QList<FileItem> items = selectedItems();
    QPointer<PaneViewModel> pane(this);
    // Held as a plain pointer by the entry and its task, neither of which owns it, so the manager
    // must outlive both.
    SFTPConnectionManager *connections = m_connections;
    FileOperationQueue::shared().enqueue(sftpDownloadQueueTitle(int(items.size()), asZip), true,
        [pane, connections, items, destination, asZip](FileOperationCompletion done) {
            // The pane may have been closed while the entry waited. done() must still be called,
            // or the entry would not be reported as finished.
            if (!pane) {
                done();
                return;
            }
            downloadTask(pane, connections, items, destination, asZip, done);
        });
}

void PaneViewModel::uploadToSFTP(const QList<QUrl> &sources, FileConflictPolicy policy, bool extract)
{
    if (!isRemoteLocation())
        return;
    SFTPUploadRequest request;
    for (const QUrl &source : sources) {
        // Sources already on an SFTP server are dropped without a message: of two local files and
        // one sftp URL, two are uploaded. If nothing is left, no entry is queued.
        if (!SFTPConnectionManager::isSFTPURL(source))
            request.sources << source;
    }
    if (request.sources.isEmpty())
        return;
    // The destination is fixed when the upload is asked for. A pane that moves to another folder
    // before the entry starts does not redirect it.
    request.destination = m_currentURL;
    request.policy = policy;
    request.extract = extract;
    QPointer<PaneViewModel> pane(this);
    SFTPConnectionManager *connections = m_connections;
    FileOperationQueue::shared().enqueue(sftpUploadQueueTitle(int(request.sources.size())), true,
        [pane, connections, request](FileOperationCompletion done) {
            if (!pane) {
                done();
                return;
            }
            uploadTask(pane, connections, request, done);
        });
}

void PaneViewModel::extractRemoteArchives(bool replaceExisting)
{
    // Items that remoteArchivesAmong does not return are left out, and a selection without such
    // archives queues nothing.
    const QList<FileItem> archives = remoteArchivesAmong(selectedItems());
    if (archives.isEmpty())
        return;
    QPointer<PaneViewModel> pane(this);
    SFTPConnectionManager *connections = m_connections;
    FileOperationQueue::shared().enqueue(remoteExtractionQueueTitle(int(archives.size())), true,
        [pane, connections, archives, replaceExisting](FileOperationCompletion done) {
            if (!pane) {
                done();
                return;
            }
            extractionTask(pane, connections, archives, replaceExisting, done);
        });
}
