// Renaming one item or a plan of items.
#include "pane/PaneViewModel.h"

#include "core/UndoCenter.h"
#include "operations/BatchRename.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <algorithm>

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
    const QUrl source = item.url();
    const QString destinationPath = PathNames::child(PathNames::parent(item.path()), newName);
    QUrl destination = source;
    if (source.isLocalFile())
        destination = QUrl::fromLocalFile(destinationPath);
    else
        destination.setPath(destinationPath);
    if (SFTPConnectionManager::isSFTPURL(source)) {
        renameRemoteItemTask(this, source, destination, newName);
        return;
    }
    if (fileOrLinkExists(destination)) {
        setErrorMessage(tr("\"%1\" already exists.").arg(newName));
        return;
    }
    try {
        NoReplaceMove::move(source.toLocalFile(), destination.toLocalFile());
    } catch (const AppError &error) {
        setErrorMessage(tr("Cannot rename: ") + error.message());
        return;
    }
    registerRenameUndo(tr("Rename"), { RenamePair { source, destination } });
    selectAndReload({});
}

void PaneViewModel::batchRename(const RenamePlan &plan)
{
    if (std::any_of(plan.begin(), plan.end(),
            [](const RenamePlanEntry &entry) { return SFTPConnectionManager::isSFTPURL(entry.url); })) {
        batchRenameRemoteTask(this, plan);
        return;
    }
    const BatchRenameResult result = renameLocally(plan);
    if (!result.pairs.isEmpty()) {
        registerRenameUndo(tr("Batch Rename"), result.pairs);
    }
    reportErrors(result.errorLines);
    selectAndReload({});
}

void PaneViewModel::registerRenameUndo(const QString &name, const QList<RenamePair> &pairs)
{
    const auto record = std::make_shared<RenameRecord>(pairs);
    UndoCenter::shared().registerFallible(
        name, renameUndoAction(record, true, errorReporter()), renameUndoAction(record, false, errorReporter()));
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

// Remote renames are not undoable. The existence test only words the common refusal: the server
// itself refuses a rename onto an existing name, so one taken in between is never replaced.
QCoro::Task<> PaneViewModel::renameRemoteItemTask(
    QPointer<PaneViewModel> pane, QUrl source, QUrl destination, QString newName)
{
    if (!pane)
        co_return;
    SFTPConnectionManager *connections = pane->m_connections;
    QCoro::Task<bool> asking = connections->itemExists(destination);
    const bool taken = co_await std::move(asking);
    if (taken) {
        if (pane)
            pane->setErrorMessage(tr("\"%1\" already exists.").arg(newName));
        co_return;
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<void> moving = connections->moveItem(source, destination);
        co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!pane)
        co_return;
    if (failure) {
        pane->setErrorMessage(tr("Cannot rename: ") + errorDescription(failure));
        co_return;
    }
    pane->selectAndReload({});
}

// One item at a time in plan order, so later entries see the names earlier ones took or freed.
QCoro::Task<> PaneViewModel::batchRenameRemoteTask(QPointer<PaneViewModel> pane, RenamePlan plan)
{
    if (!pane)
        co_return;
    SFTPConnectionManager *connections = pane->m_connections;
    QStringList errorLines;
    for (const RenamePlanEntry &entry : plan) {
        const QString path = entry.url.path(QUrl::FullyDecoded);
        const QString name = PathNames::lastComponent(path);
        if (!admitsRename(name, entry.newName, errorLines))
            continue;
        QUrl folder = entry.url;
        folder.setPath(PathNames::parent(path), QUrl::DecodedMode);
        try {
            QCoro::Task<QUrl> naming = connections->uniqueChildURL(folder, entry.newName);
            const QUrl target = co_await std::move(naming);
            QCoro::Task<void> moving = connections->moveItem(entry.url, target);
            co_await std::move(moving);
        } catch (...) {
            errorLines << name + QStringLiteral(": ") + errorDescription(std::current_exception());
        }
    }
    if (!pane)
        co_return;
    pane->reportErrors(errorLines);
    pane->selectAndReload({});
}
