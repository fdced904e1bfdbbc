// Renaming one item or a plan of items.
#include "pane/PaneViewModel.h"

#include "core/UndoCenter.h"
#include "operations/BatchRename.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString remoteRenameUnavailable()
{
    return QCoreApplication::translate("PaneViewModel", "Renaming items on SFTP servers is not available yet.");
}

} // namespace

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
    const QString destinationPath = PathNames::child(PathNames::parent(source.path()), newName);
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
    UndoCenter::shared().registerOperation(
        tr("Rename"), [source, destination] { moveItemIgnoringErrors(destination, source); },
        [source, destination] { moveItemIgnoringErrors(source, destination); });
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
        const QList<RenamePair> pairs = result.pairs;
        UndoCenter::shared().registerOperation(
            tr("Batch Rename"), [pairs] { undoBatchRename(pairs); }, [pairs] { redoBatchRename(pairs); });
    }
    reportErrors(result.errorLines);
    selectAndReload({});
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

// The remote variants wait for the connection manager's rename call; until then they say so.
QCoro::Task<> PaneViewModel::renameRemoteItemTask(QPointer<PaneViewModel> pane, QUrl, QUrl, QString)
{
    if (pane)
        pane->setErrorMessage(tr("Cannot rename: ") + remoteRenameUnavailable());
    co_return;
}

QCoro::Task<> PaneViewModel::batchRenameRemoteTask(QPointer<PaneViewModel> pane, RenamePlan)
{
    if (pane)
        pane->setErrorMessage(tr("Cannot rename: ") + remoteRenameUnavailable());
    co_return;
}
