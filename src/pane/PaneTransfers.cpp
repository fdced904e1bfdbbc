// The file operations a pane starts: local copy and move through the queue, and the move to Trash.
#include "pane/PaneViewModel.h"

#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "operations/LocalTransferJob.h"
#include "operations/TrashJob.h"
#include "platform/NativeNames.h"
#include "remote/SFTPConnectionManager.h"

#include <sys/stat.h>

namespace {

QCoro::Task<> runTransfer(QPointer<PaneViewModel> pane, LocalTransferRequest request, LocalTransferHooks hooks,
    std::function<void(bool)> completion)
{
    LocalTransferServices services { RecoveryManager::shared().operations(), ProgressCenter::shared(),
        UndoCenter::shared() };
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
        pane->reload();
    }
}

QCoro::Task<> runTrash(QPointer<PaneViewModel> pane, QList<FileItem> items, bool uninstalling, TrashHooks hooks)
{
    TrashServices services { RecoveryManager::shared().operations(), ProgressCenter::shared(), UndoCenter::shared() };
    const TrashOutcome outcome = co_await runTrashJob(items, uninstalling, services, hooks);
    if (!pane)
        co_return;
    if (!outcome.began) {
        pane->setErrorMessage(services.journal.beginRefusal());
        co_return;
    }
    pane->reportErrors(outcome.errorLines);
    pane->reload();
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
    runTransfer(pane, LocalTransferRequest { sources, destination, isMove, policy }, std::move(hooks),
        std::move(completion));
}

void PaneViewModel::deleteSelection()
{
    if (refusedInArchiveWorkspace())
        return;
    const QList<FileItem> targets = selectedItems();
    if (targets.isEmpty())
        return;
    if (refusedWhileOperationRuns())
        return;
    DeleteConfirmation confirmation { QUuid::createUuid(), targets, DeleteLocation::local };
    for (const FileItem &item : targets) {
        if (SFTPConnectionManager::isSFTPURL(item.url()))
            confirmation.location = DeleteLocation::sftp;
    }
    setDeleteConfirmation(confirmation);
}

void PaneViewModel::confirmDelete()
{
    const std::optional<DeleteConfirmation> confirmation = m_deleteConfirmation;
    if (!confirmation)
        return;
    setDeleteConfirmation(std::nullopt);
    // Servers have no Trash: remote items are deleted for good.
    if (confirmation->location == DeleteLocation::sftp) {
        deleteRemoteItems(confirmation->targets);
        return;
    }
    trashAfterSafetyCheck(confirmation->targets, false);
}

void PaneViewModel::requestAppUninstall()
{
    if (refusedInArchiveWorkspace())
        return;
    if (!canUninstallSelection())
        return;
    if (refusedWhileOperationRuns())
        return;
    setAppUninstallConfirmation(AppUninstallConfirmation { QUuid::createUuid(), selectedItems() });
}

void PaneViewModel::confirmAppUninstall()
{
    const std::optional<AppUninstallConfirmation> confirmation = m_appUninstallConfirmation;
    if (!confirmation)
        return;
    setAppUninstallConfirmation(std::nullopt);
    // The listing the question was built from may be old: only the application file itself goes to
    // the Trash, never a folder or a link that has taken its name since.
    QList<FileItem> targets;
    QStringList refused;
    for (const FileItem &item : confirmation->targets) {
        struct stat info {};
        if (::lstat(NativeNames::encode(item.url().toLocalFile()).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            refused << item.name + tr(": it is no longer an application file.");
        else
            targets << item;
    }
    reportErrors(refused);
    if (!targets.isEmpty())
        trashAfterSafetyCheck(targets, true);
}

void PaneViewModel::setAppUninstallConfirmation(const std::optional<AppUninstallConfirmation> &confirmation)
{
    m_appUninstallConfirmation = confirmation;
    Q_EMIT appUninstallConfirmationChanged();
}

void PaneViewModel::trashAfterSafetyCheck(const QList<FileItem> &targets, bool uninstalling)
{
    QPointer<PaneViewModel> pane(this);
    runOperationSafetyCheck(
        FileOperationSafetyKind::trash, urlsOf(targets), std::nullopt, [pane, targets, uninstalling] {
            if (pane)
                pane->moveItemsToTrash(targets, uninstalling);
        });
}

void PaneViewModel::moveItemsToTrash(const QList<FileItem> &items, bool uninstalling)
{
    if (refusedWhileOperationRuns())
        return;
    setSelection({});
    QPointer<PaneViewModel> pane(this);
    TrashHooks hooks;
    hooks.reportUndoProblem = errorReporter();
    // A retry asks for confirmation again.
    hooks.retry = [pane, uninstalling](const QList<QUrl> &failed) {
        if (!pane)
            return;
        pane->setSelection(QSet<QUrl>(failed.begin(), failed.end()));
        if (uninstalling)
            pane->requestAppUninstall();
        else
            pane->deleteSelection();
    };
    runTrash(pane, items, uninstalling, std::move(hooks));
}

void PaneViewModel::setDeleteConfirmation(const std::optional<DeleteConfirmation> &confirmation)
{
    m_deleteConfirmation = confirmation;
    Q_EMIT deleteConfirmationChanged();
}
