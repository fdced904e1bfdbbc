// The local file operations a pane starts: copies and moves through the queue.
#include "pane/PaneViewModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "operations/LocalTransferJob.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The destination, and for a move the folders the items left.
QList<QUrl> foldersChangedBy(const LocalTransferRequest &request)
{
    QList<QUrl> folders { request.destination };
    if (request.isMove) {
        for (const QUrl &source : request.sources) {
            const QUrl parent = source.adjusted(QUrl::StripTrailingSlash | QUrl::RemoveFilename);
            if (!folders.contains(parent))
                folders << parent;
        }
    }
    return folders;
}

// A copy leaves the folder it came from as it was, unless it went into that folder or into one of
// its subfolders (whose row shows the new date): listing it again would only compete with the panes
// listing the copies.
bool showsOneOrItsParent(const PaneViewModel &pane, const QList<QUrl> &folders)
{
    const QUrl &shown = pane.currentURL();
    if (!shown.isLocalFile())
        return true;
    const QString path = QDir::cleanPath(shown.toLocalFile());
    return std::any_of(folders.cbegin(), folders.cend(), [&path](const QUrl &folder) {
        if (!folder.isLocalFile())
            return false;
        const QString changed = QDir::cleanPath(folder.toLocalFile());
        return changed == path || QFileInfo(changed).path() == path;
    });
}

QCoro::Task<> runTransfer(QPointer<PaneViewModel> pane, LocalTransferRequest request, LocalTransferHooks hooks,
    std::function<void(bool)> completion)
{
    LocalTransferServices services { RecoveryManager::shared().operations(), ProgressCenter::shared(),
        UndoCenter::shared() };
    // The other panes list the changed folders while the journal is finished, and before the
    // completion, so that a reload it asks for (with the moved items selected) is the one that
    // stands.
    hooks.placed = [pane, folders = foldersChangedBy(request)] {
        if (pane)
            Q_EMIT pane->foldersChangedByOperation(folders);
    };
    const LocalTransferOutcome outcome = co_await runLocalTransfer(request, services, hooks);
    if (!outcome.began) {
        if (pane)
            pane->setErrorMessage(services.journal.beginRefusal());
        if (completion)
            completion(false);
        co_return;
    }
    if (completion)
        completion(outcome.success);
    if (pane) {
        pane->reportErrors(outcome.errorLines);
        if (!outcome.arrivedItems.isEmpty())
            pane->showMovedItems(request.sources, outcome.arrivedItems);
        else if (request.isMove || showsOneOrItsParent(*pane, foldersChangedBy(request)))
            pane->reload();
    }
}

} // namespace

void PaneViewModel::enqueueLocalTransfer(const QList<QUrl> &sources, const QUrl &destination, bool isMove,
    FileConflictPolicy policy, std::function<void(bool)> completion, std::function<void()> start)
{
    const QString title = tr("%1 %n item(s)", nullptr, int(sources.size())).arg(isMove ? tr("Move") : tr("Copy"));
    QPointer<PaneViewModel> pane(this);
    FileOperationQueue::shared().enqueue(title, false,
        [pane, sources, destination, isMove, policy, completion, start](FileOperationCompletion finished) {
            if (!pane) {
                finished();
                return;
            }
            pane->startTransferTask(sources, destination, isMove, policy, start, [completion, finished](bool success) {
                if (completion)
                    completion(success);
                finished();
            });
        });
}

void PaneViewModel::startTransferTask(const QList<QUrl> &sources, const QUrl &destination, bool isMove,
    FileConflictPolicy policy, std::function<void()> start, std::function<void(bool)> completion)
{
    QPointer<PaneViewModel> pane(this);
    LocalTransferHooks hooks;
    hooks.start = std::move(start);
    hooks.reportUndoProblem = errorReporter();
    // Retry waits in the queue like the first run; the first run's completion has already run.
    hooks.retry = [pane, destination, isMove, policy](const QList<QUrl> &failed) {
        if (pane)
            pane->enqueueLocalTransfer(failed, destination, isMove, policy);
    };
    runTransfer(
        pane, LocalTransferRequest { sources, destination, isMove, policy }, std::move(hooks), std::move(completion));
}
