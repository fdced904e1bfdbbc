// New folder and new file in the folder a pane shows.
#include "pane/PaneViewModel.h"

#include "core/UndoCenter.h"
#include "operations/FallibleStep.h"
#include "operations/NewItems.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

namespace {

// Names the user types are refused, never corrected; NUL is refused with "/" since it would cut
// the path short.
bool isValidNewName(const QString &name)
{
    return PathNames::isSingleComponent(name);
}

} // namespace

void PaneViewModel::createNewFolder(const QString &name)
{
    if (refusedInArchiveWorkspace())
        return;
    const QString wished = name.isEmpty() ? QStringLiteral("New folder") : name;
    if (!isValidNewName(wished)) {
        setErrorMessage(tr("The folder name is not valid."));
        return;
    }
    if (isRemoteLocation()) {
        createRemoteFolderTask(this, wished);
        return;
    }
    const QUrl target = uniqueDestinationURL(QUrl::fromLocalFile(PathNames::child(m_currentURL.toLocalFile(), wished)));
    try {
        createFolder(target);
    } catch (const AppError &error) {
        setErrorMessage(tr("Cannot create folder: ") + error.message());
        return;
    }
    registerCreationStep(tr("New Folder"), target, [target] { return recreateFolder(target); });
    selectAndReload({ target });
}

void PaneViewModel::createNewFile(const QString &name, const QString &contents)
{
    if (refusedInArchiveWorkspace())
        return;
    const QString trimmed = name.trimmed();
    const QString wished = trimmed.isEmpty() ? QStringLiteral("New File.txt") : trimmed;
    if (!isValidNewName(wished)) {
        setErrorMessage(tr("The file name is not valid."));
        return;
    }
    const QByteArray bytes = contents.toUtf8();
    if (isRemoteLocation()) {
        createRemoteFileTask(this, wished, bytes);
        return;
    }
    createLocalFile(wished, bytes, tr("New File"), tr("Cannot create file: "));
}

void PaneViewModel::createLocalFile(
    const QString &name, const QByteArray &bytes, const QString &stepName, const QString &failurePrefix)
{
    const QUrl target = uniqueDestinationURL(QUrl::fromLocalFile(PathNames::child(m_currentURL.toLocalFile(), name)));
    try {
        createFile(target, bytes);
    } catch (const AppError &error) {
        setErrorMessage(failurePrefix + error.message());
        return;
    }
    registerCreationStep(stepName, target, [target, bytes] { return recreateFile(target, bytes); });
    selectAndReload({ target });
}

void PaneViewModel::registerCreationStep(
    const QString &stepName, const QUrl &target, std::function<QStringList()> recreate)
{
    UndoCenter::shared().registerFallible(
        stepName,
        [target] {
            trashItem(target);
            return true;
        },
        fallibleStep(std::move(recreate), tr("Redo could not create the item again:\n"), errorReporter()));
}

QCoro::Task<> PaneViewModel::createRemoteFolderTask(QPointer<PaneViewModel> pane, QString name)
{
    return createRemoteItemTask(std::move(pane), std::move(name), std::nullopt);
}

QCoro::Task<> PaneViewModel::createRemoteFileTask(QPointer<PaneViewModel> pane, QString name, QByteArray bytes)
{
    return createRemoteItemTask(std::move(pane), std::move(name), std::move(bytes));
}

// The free name is only looked up: the create calls are exclusive, so a name another client took
// meanwhile fails the creation instead of replacing anything. The server work goes on when the pane
// goes away; only its report is dropped.
QCoro::Task<> PaneViewModel::createRemoteItemTask(
    QPointer<PaneViewModel> pane, QString name, std::optional<QByteArray> fileBytes)
{
    if (!pane)
        co_return;
    SFTPConnectionManager *connections = pane->m_connections;
    const QUrl folder = pane->m_currentURL;
    QUrl target;
    std::exception_ptr failure;
    try {
        QCoro::Task<QUrl> naming = connections->uniqueChildURL(folder, name);
        target = co_await std::move(naming);
        QCoro::Task<void> creating
            = fileBytes ? connections->createFile(target, *fileBytes) : connections->createDirectory(target);
        co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!pane)
        co_return;
    if (failure) {
        const QString prefix = fileBytes ? tr("Cannot create file: ") : tr("Cannot create folder: ");
        pane->setErrorMessage(prefix + errorDescription(failure));
        co_return;
    }
    pane->selectAndReload({ target });
}
