// The file operations of a pane that reach a server: queued SFTP copies and moves, and the
// permanent delete of remote items.
#include "pane/PaneViewModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "locations/LocationBackend.h"
#include "operations/RemoteDeleteJob.h"
#include "operations/SFTPTransferJob.h"
#include "remote/SFTPConnectionManager.h"

#include <algorithm>

namespace {

// The job holds the pane weakly: a pane closed meanwhile still gets its activity finished and
// its caller answered, only the pane's own reporting is skipped.
QCoro::Task<> runSFTPJob(QPointer<PaneViewModel> pane, SFTPConnectionManager *connections, SFTPTransferRequest request,
    bool uploadOnly, std::function<void(bool)> completion, std::function<void()> done)
{
    QCoro::Task<SFTPTransferOutcome> running = runSFTPTransfer(request, *connections, ProgressCenter::shared());
    const SFTPTransferOutcome outcome = co_await std::move(running);
    // An upload of local items whose pane is gone tells its caller nothing went.
    const bool success = outcome.success() && (pane || !uploadOnly);
    if (completion)
        completion(success);
    if (done)
        done();
    if (pane) {
        pane->reportErrors(outcome.errorLines);
        pane->reload();
    }
}

QCoro::Task<> runRemoteDelete(QPointer<PaneViewModel> pane, SFTPConnectionManager *connections, QList<FileItem> items)
{
    QCoro::Task<RemoteDeleteOutcome> running = runRemoteDeleteJob(items, *connections, ProgressCenter::shared());
    const RemoteDeleteOutcome outcome = co_await std::move(running);
    if (!pane)
        co_return;
    pane->reportErrors(outcome.errorLines);
    pane->reload();
}

} // namespace

void PaneViewModel::enqueueSFTPTransfer(const QList<QUrl> &items, const QUrl &destination, bool isMove,
    std::function<void()> start, std::function<void(bool)> completion)
{
    QPointer<PaneViewModel> pane(this);
    FileOperationQueue::shared().enqueue(sftpTransferQueueTitle(isMove, int(items.size())), true,
        [pane, items, destination, isMove, start, completion](FileOperationCompletion finished) {
            if (!pane) {
                finished();
                return;
            }
            pane->performSFTPTransfer(items, destination, isMove, start, completion, [finished] { finished(); });
        });
}

void PaneViewModel::performSFTPTransfer(const QList<QUrl> &items, const QUrl &destination, bool isMove,
    std::function<void()> start, std::function<void(bool)> completion, std::function<void()> done)
{
    QList<QUrl> kept;
    for (const QUrl &item : items) {
        if (canTransferSFTPItem(item, isMove, destination))
            kept << item;
    }
    if (kept.isEmpty()) {
        setErrorMessage(tr("Choose a different remote destination."));
        if (completion)
            completion(false);
        if (done)
            done();
        return;
    }
    if (start)
        start();
    const auto isRemote = [](const QUrl &url) { return LocationBackend::capabilitiesOf(url).remote; };
    const bool uploadOnly = isRemote(destination) && std::none_of(kept.begin(), kept.end(), isRemote);
    runSFTPJob(this, m_connections, SFTPTransferRequest { kept, destination, isMove }, uploadOnly,
        std::move(completion), std::move(done));
}

void PaneViewModel::deleteRemoteItems(const QList<FileItem> &items)
{
    if (refusedWhileOperationRuns())
        return;
    setSelection({});
    runRemoteDelete(this, m_connections, items);
}
