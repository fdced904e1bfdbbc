// New folder and new file in the folder a pane shows.
#include "pane/PaneViewModel.h"

#include "core/UndoCenter.h"
#include "operations/FallibleStep.h"
#include "operations/NewItems.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

namespace {

// Names the user types are refused, never corrected; NUL is refused with "/" since it would cut
// the path short.
bool isValidNewName(const QString &name)
{
    return PathNames::isSingleComponent(name);
}

QString remoteCreationUnavailable()
{
    return QCoreApplication::translate("PaneViewModel", "Creating items on SFTP servers is not available yet.");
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

// The remote variants wait for the connection manager's create calls; until then they say so.
QCoro::Task<> PaneViewModel::createRemoteFolderTask(QPointer<PaneViewModel> pane, QString)
{
    if (pane)
        pane->setErrorMessage(tr("Cannot create folder: ") + remoteCreationUnavailable());
    co_return;
}

QCoro::Task<> PaneViewModel::createRemoteFileTask(QPointer<PaneViewModel> pane, QString, QByteArray)
{
    if (pane)
        pane->setErrorMessage(tr("Cannot create file: ") + remoteCreationUnavailable());
    co_return;
}
