// New folder and new file in the folder a pane shows.
#include "pane/PaneNewItems.h"

#include "core/UndoCenter.h"
#include "locations/LocationBackend.h"
#include "operations/FallibleStep.h"
#include "operations/NewItems.h"
#include "operations/TrashHelpers.h"
#include "pane/PaneViewModel.h"
#include "platform/PathNames.h"

namespace {

// Names the user types are refused, never corrected; NUL is refused with "/" since it would cut
// the path short.
bool isValidNewName(const QString &name)
{
    return PathNames::isSingleComponent(name);
}

// `fileBytes` decides what the redo makes: a value, even an empty one, means a file, none a
// folder. The bytes are kept in the step, so a redo writes the contents given at creation, not
// later edits.
void registerCreationStep(const QString &stepName, const QUrl &target, const std::optional<QByteArray> &fileBytes,
    std::function<void(const QString &)> reportError)
{
    std::function<QStringList()> recreate
        = [target, fileBytes] { return fileBytes ? recreateFile(target, *fileBytes) : recreateFolder(target); };
    UndoCenter::shared().registerFallible(stepName, UndoCenter::offThread([target] { trashItem(target); }),
        fallibleStep(
            std::move(recreate), PaneViewModel::tr("Redo could not create the item again:\n"), std::move(reportError)));
}

// The work goes on when the pane goes away; only its report is dropped.
QCoro::Task<> createTask(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, QUrl folder,
    QString name, std::optional<QByteArray> fileBytes, QString stepName, QString failurePrefix)
{
    // Declared outside the try because both the undo step and the selection need the location
    // really used, which may differ from `name` when that is taken.
    QUrl target;
    std::optional<QString> failure;
    try {
        QCoro::Task<QUrl> naming = backend->freeChildLocation(folder, name);
        target = co_await std::move(naming);
        QCoro::Task<void> creating
            = fileBytes ? backend->createFile(target, *fileBytes) : backend->createFolder(target);
        co_await std::move(creating);
    } catch (const std::exception &error) {
        failure = failurePrefix + QString::fromUtf8(error.what());
    }
    // Registered before the pane check below, so a creation whose pane has closed can still be
    // undone; the step then gets a reporter that does nothing.
    if (!failure && backend->capabilities().trashAndUndo)
        registerCreationStep(
            stepName, target, fileBytes, pane ? pane->errorReporter() : [](const QString &) {});
    if (!pane)
        co_return;
    if (failure) {
        pane->setErrorMessage(*failure);
        co_return;
    }
    pane->selectAndReload({ target });
}

std::function<QCoro::Task<>()> creation(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend,
    QUrl folder, QString name, std::optional<QByteArray> fileBytes, QString stepName, QString failurePrefix)
{
    // The closure copies all its arguments and createTask takes them by value again, so the
    // coroutine depends neither on the caller's variables nor on how long the closure lives.
    return [=] { return createTask(pane, backend, folder, name, fileBytes, stepName, failurePrefix); };
}

} // namespace

void createNewItem(PaneViewModel &pane, const QString &name, const std::optional<QByteArray> &fileBytes,
    const QString &stepName, const QString &failurePrefix)
{
    // Backend and folder are read at the call, so a command that waits its turn still creates the
    // item in the folder shown when it was asked for.
    pane.runCommand(creation(&pane, pane.backend(), pane.currentURL(), name, fileBytes, stepName, failurePrefix));
}

void PaneViewModel::createNewFolder(const QString &name)
{
    if (refusedInArchiveWorkspace())
        return;
    const QString wished = name.isEmpty() ? QStringLiteral("New folder") : name;
    if (!isValidNewName(wished)) {
        setErrorMessage(tr("The folder name is not valid."));
        return;
    }
    createNewItem(*this, wished, std::nullopt, tr("New Folder"), tr("Cannot create folder: "));
}

void PaneViewModel::createNewFile(const QString &name, const QString &contents)
{
    if (refusedInArchiveWorkspace())
        return;
    // Spaces around a file name are dropped first: " a.txt " becomes "a.txt", and a name of spaces
    // alone gets the default.
    const QString trimmed = name.trimmed();
    const QString wished = trimmed.isEmpty() ? QStringLiteral("New File.txt") : trimmed;
    if (!isValidNewName(wished)) {
        setErrorMessage(tr("The file name is not valid."));
        return;
    }
    // toUtf8 fills the optional even for empty contents, so an empty file is made, not a folder.
    createNewItem(*this, wished, contents.toUtf8(), tr("New File"), tr("Cannot create file: "));
}
