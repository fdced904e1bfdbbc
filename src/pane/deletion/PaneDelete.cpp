// Deleting and uninstalling: the questions, then the Trash job or the permanent delete.
#include "pane/deletion/PaneDelete.h"

#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "locations/LocationBackend.h"
#include "operations/TrashJob.h"
#include "pane/PaneViewModel.h"

namespace {

// The parameters are taken by value because the coroutine outlives its caller's frame; the
// QPointer turns null if the pane is destroyed meanwhile.
QCoro::Task<> runTrash(QPointer<PaneViewModel> pane, QList<FileItem> items, bool uninstalling, TrashHooks hooks)
{
    TrashServices services { RecoveryManager::shared().operations(), ProgressCenter::shared(), UndoCenter::shared() };
    const TrashOutcome outcome = co_await runTrashJob(items, uninstalling, services, hooks);
    // The job has finished by now, so a pane that is gone loses only the report and the reload.
    if (!pane)
        co_return;
    // A job that never began has no per-item errors; the journal's reason is shown instead, and
    // the listing is not reloaded.
    if (!outcome.began) {
        pane->setErrorMessage(services.journal.beginRefusal());
        co_return;
    }
    pane->reportErrors(outcome.errorLines);
    pane->reload();
}

} // namespace

// Only the application file itself goes to the Trash. An item gone meanwhile stays a target: the
// Trash job reports it missing.
QCoro::Task<> uninstallStillApplications(QPointer<PaneViewModel> pane, QList<FileItem> targets)
{
    // The shared pointer keeps the backend alive across the lookups below, even if the pane goes
    // away during one of them.
    std::shared_ptr<LocationBackend> backend = pane->backend();
    QList<FileItem> kept;
    QStringList refused;
    for (const FileItem &item : targets) {
        std::optional<FileItem> now;
        try {
            QCoro::Task<std::optional<FileItem>> finding = backend->lookUp(item.url());
            now = co_await std::move(finding);
        } catch (const std::exception &) {
        }
        // An item is dropped only when the lookup found it and it is no application file any more.
        // A lookup that finds nothing or throws leaves `now` empty and keeps the item. Of three
        // targets with one replaced by a folder and one missing, one is refused and two go on.
        if (now && !PaneViewModel::isApplicationFile(*now))
            refused << item.name + PaneViewModel::tr(": it is no longer an application file.");
        else
            kept << item;
    }
    // The pane may have been destroyed during any of the lookups, so it is tested again before
    // use.
    if (!pane)
        co_return;
    pane->reportErrors(refused);
    if (!kept.isEmpty())
        pane->trashAfterSafetyCheck(kept, true);
}

void PaneViewModel::deleteSelection()
{
    if (refusedInArchiveWorkspace())
        return;
    const QList<FileItem> targets = selectedItems();
    if (targets.isEmpty() || refusedAtReadOnly(urlsOf(targets)))
        return;
    if (refusedWhileOperationRuns())
        return;
    DeleteConfirmation confirmation { QUuid::createUuid(), targets, DeleteLocation::local };
    // One item without Trash support turns the whole question into a permanent delete: four items
    // with a Trash and one without are all asked about, and later deleted, as
    // DeleteLocation::sftp.
    for (const FileItem &item : targets) {
        if (!LocationBackend::capabilitiesOf(item.url()).trashAndUndo)
            confirmation.location = DeleteLocation::sftp;
    }
    setDeleteConfirmation(confirmation);
}

void PaneViewModel::confirmDelete()
{
    // Copied because the setter below clears the member while the targets are still needed.
    // Clearing it first also makes a second confirm find nothing and return.
    const std::optional<DeleteConfirmation> confirmation = m_deleteConfirmation;
    if (!confirmation)
        return;
    setDeleteConfirmation(std::nullopt);
    // Without a Trash (servers have none) the items are deleted for good.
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
    // The returned task is dropped on purpose of the flow: the coroutine runs on by itself and
    // continues into trashAfterSafetyCheck().
    uninstallStillApplications(this, confirmation->targets);
}

void PaneViewModel::setAppUninstallConfirmation(const std::optional<AppUninstallConfirmation> &confirmation)
{
    m_appUninstallConfirmation = confirmation;
    Q_EMIT appUninstallConfirmationChanged();
}

// Refused at once while another operation runs, and again when the check has passed.
void PaneViewModel::trashAfterSafetyCheck(const QList<FileItem> &targets, bool uninstalling)
{
    if (refusedWhileOperationRuns())
        return;
    // The callback holds a QPointer instead of `this`, since the check may finish after the pane
    // is gone.
    QPointer<PaneViewModel> pane(this);
    runOperationSafetyCheck(
        FileOperationSafetyKind::trash, urlsOf(targets), std::nullopt, [pane, targets, uninstalling] {
            if (pane)
                pane->moveItemsToTrash(targets, uninstalling);
        });
}

void PaneViewModel::moveItemsToTrash(const QList<FileItem> &items, bool uninstalling)
{
    // Another operation may have started while the safety check ran, so the test made before it is
    // not enough.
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
        // The failed items must be selected first, because both calls below take their targets
        // from the selection. Only what failed is asked about again, not the items already moved.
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
