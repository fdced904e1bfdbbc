// Renaming one item or a plan of items.
#include "pane/PaneRename.h"

#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "core/UndoCenter.h"
#include "locations/LocationBackend.h"
#include "operations/ItemRename.h"
#include "pane/PaneViewModel.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

namespace {

using ErrorReporter = std::function<void(const QString &)>;

// The step shares one record between undo and redo, so a repeated undo passes over what already
// moved back; what cannot move is reported through the pane that renamed. Only local places keep
// undo, so the record's items are local.
void registerRenameUndo(const QString &name, const QList<RenamePair> &pairs, const ErrorReporter &report)
{
    OperationRecovery &journal = RecoveryManager::shared().operations();
    const auto record = std::make_shared<RenameRecord>(pairs);
    UndoCenter::shared().registerFallible(
        name, renameUndoAction(journal, record, true, report), renameUndoAction(journal, record, false, report));
}

// Whether the item is renamed through renameItem: on a local disk its new name may be taken by the
// item itself (a change of case alone on a disk that looks names up without regard to case).
bool renamesLocally(const LocationBackend &backend, const QUrl &source)
{
    return backend.capabilities().journal && source.isLocalFile();
}

// The existence test only words the common refusal: the rename itself never replaces, so a name
// taken in between fails it instead.
QCoro::Task<> renameTask(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, QUrl source,
    QUrl destination, QString newName, ErrorReporter report)
{
    std::optional<QString> failure;
    const QString taken = PaneViewModel::tr("\"%1\" already exists.").arg(newName);
    if (renamesLocally(*backend, source)) {
        QCoro::Task<ItemRenameOutcome> renaming
            = renameItem(RecoveryManager::shared().operations(), source.toLocalFile(), destination.toLocalFile());
        const ItemRenameOutcome outcome = co_await std::move(renaming);
        if (outcome.result == ItemRenameOutcome::Result::nameTaken)
            failure = taken;
        else if (outcome.result == ItemRenameOutcome::Result::failed)
            failure = PaneViewModel::tr("Cannot rename: ") + outcome.failure;
    } else {
        try {
            QCoro::Task<bool> asking = backend->exists(destination);
            if (co_await std::move(asking)) {
                failure = taken;
            } else {
                QCoro::Task<void> moving = backend->rename(source, destination);
                co_await std::move(moving);
            }
        } catch (const std::exception &error) {
            failure = PaneViewModel::tr("Cannot rename: ") + QString::fromUtf8(error.what());
        }
    }
    if (!failure && backend->capabilities().trashAndUndo)
        registerRenameUndo(PaneViewModel::tr("Rename"), { RenamePair { source, destination } }, report);
    if (!pane)
        co_return;
    if (failure) {
        pane->setErrorMessage(*failure);
        co_return;
    }
    pane->selectAndReload({});
}

QCoro::Task<> batchTask(
    QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, RenamePlan plan, ErrorReporter report)
{
    QCoro::Task<BatchRenameResult> renaming = renameEach(backend, std::move(plan));
    const BatchRenameResult result = co_await std::move(renaming);
    if (!result.pairs.isEmpty() && backend->capabilities().trashAndUndo)
        registerRenameUndo(PaneViewModel::tr("Batch Rename"), result.pairs, report);
    if (!pane)
        co_return;
    pane->reportErrors(result.errorLines);
    pane->selectAndReload({});
}

} // namespace

QCoro::Task<BatchRenameResult> renameEach(std::shared_ptr<LocationBackend> backend, RenamePlan plan)
{
    BatchRenameResult result;
    for (const RenamePlanEntry &entry : plan) {
        // Compared as shown: an entry whose name is not UTF-8 keeps it unless the sheet changed it.
        const QString name = NativeNames::displayed(PathNames::lastComponent(SFTPAddress::locationPath(entry.url)));
        if (!admitsRename(name, entry.newName, result.errorLines))
            continue;
        const QUrl folder = LocationBackend::parentLocation(entry.url);
        if (renamesLocally(*backend, entry.url)) {
            // The item's own new spelling is its to take; only a name another item holds is numbered.
            const QUrl wanted = LocationBackend::childLocation(folder, entry.newName);
            QCoro::Task<ItemRenameOutcome> renaming
                = renameItem(RecoveryManager::shared().operations(), entry.url.toLocalFile(), wanted.toLocalFile());
            const ItemRenameOutcome outcome = co_await std::move(renaming);
            if (outcome.result == ItemRenameOutcome::Result::renamed) {
                result.pairs << RenamePair { entry.url, wanted };
                continue;
            }
            if (outcome.result == ItemRenameOutcome::Result::failed) {
                result.errorLines << name + QStringLiteral(": ") + outcome.failure;
                continue;
            }
        }
        try {
            QCoro::Task<QUrl> naming = backend->freeChildLocation(folder, entry.newName);
            const QUrl target = co_await std::move(naming);
            QCoro::Task<void> moving = backend->rename(entry.url, target);
            co_await std::move(moving);
            result.pairs << RenamePair { entry.url, target };
        } catch (const std::exception &error) {
            result.errorLines << name + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
    }
    co_return result;
}

void renameInPlace(PaneViewModel &pane, const QUrl &source, const QString &newName)
{
    const QUrl destination = LocationBackend::childLocation(LocationBackend::parentLocation(source), newName);
    pane.runCommand(
        [pane = QPointer<PaneViewModel>(&pane), backend = pane.backendFor(source), source, destination, newName,
            report = pane.errorReporter()] { return renameTask(pane, backend, source, destination, newName, report); });
}

void renamePlan(PaneViewModel &pane, const RenamePlan &plan)
{
    std::shared_ptr<LocationBackend> backend = plan.isEmpty() ? pane.backend() : pane.backendFor(plan.first().url);
    pane.runCommand([pane = QPointer<PaneViewModel>(&pane), backend = std::move(backend), plan,
                        report = pane.errorReporter()] { return batchTask(pane, backend, plan, report); });
}

void PaneViewModel::renameItem(const FileItem &item, const QString &newName)
{
    if (refusedInArchiveWorkspace())
        return;
    if (newName.isEmpty() || newName == item.name)
        return;
    if (!PathNames::isSingleComponent(newName)) {
        setErrorMessage(tr("The file name is not valid."));
        return;
    }
    renameInPlace(*this, item.url(), newName);
}

void PaneViewModel::batchRename(const RenamePlan &plan)
{
    renamePlan(*this, plan);
}

void PaneViewModel::beginRenameSelection()
{
    const QList<FileItem> selected = selectedItems();
    if (selected.size() == 1)
        setRenameRequest(selected.first());
}

void PaneViewModel::setRenameRequest(const std::optional<FileItem> &item)
{
    m_renameRequest = item;
    Q_EMIT renameRequestChanged();
}
