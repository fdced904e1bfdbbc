// The cancellable archive tool run and Compress to ZIP.
#include "pane/archives/PaneArchives.h"

#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "locations/LocationBackend.h"
#include "operations/ArchiveTools.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "operations/ZipArchive.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/ChildProcess.h"
#include "platform/PathNames.h"

#include <QDir>
#include <QPointer>
#include <QProcess>

#include <QCoroProcess>
#include <QCoroTask>

#include <cerrno>
#include <chrono>
#include <memory>

namespace {

// How often a running tool is checked against Cancel.
constexpr std::chrono::milliseconds cancelPollInterval { 100 };

void removeOutput(const std::optional<QUrl> &output)
{
    if (output)
        QFile::remove(output->toLocalFile());
}

// Registers the run's undo step: its output to the Trash, and the same command as redo. Built
// outside the coroutine (see DetachedTask.h on GCC 12).
quint64 registerUndoStep(QPointer<PaneViewModel> pane, const ArchiveToolRun &run);

QCoro::Task<> runArchiveToolTask(QPointer<PaneViewModel> pane, ArchiveToolRun run)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const ProgressHandle handle = progress.begin(run.title, 0, std::nullopt);
    auto process = std::make_unique<QProcess>();
    process->setProgram(run.executable);
    process->setArguments(run.arguments);
    process->setWorkingDirectory(run.workingFolder.toLocalFile());
    process->setProcessEnvironment(archiveToolEnvironment());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildProcess::endWithApplication(*process);
    process->start();
    // Reports within milliseconds whether the program could be executed.
    if (!process->waitForStarted(-1)) {
        removeOutput(run.output);
        progress.finish(handle, PaneViewModel::tr("Operation failed"), 0, 1);
        if (pane)
            pane->setErrorMessage(process->errorString());
        co_return;
    }
    bool terminateSent = false;
    while (process->state() != QProcess::NotRunning) {
        if (!terminateSent && handle.isCancelled()) {
            process->terminate();
            terminateSent = true;
        }
        co_await qCoro(*process).waitForFinished(cancelPollInterval);
    }
    const int status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;

    if (handle.isCancelled()) {
        removeOutput(run.output);
        progress.finish(handle, PaneViewModel::tr("Operation cancelled"), 0, 0);
    } else if (status != 0) {
        removeOutput(run.output);
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("%1 failed (exit code %2)")
                                      .arg(PathNames::lastComponent(run.executable))
                                      .arg(status));
        progress.finish(handle, PaneViewModel::tr("Operation failed"), 0, 1);
    } else if (run.undoName && run.output) {
        const quint64 step = registerUndoStep(pane, run);
        progress.finish(handle, PaneViewModel::tr("%1 completed").arg(*run.undoName), 1, 0, step);
    } else {
        progress.finish(handle, PaneViewModel::tr("Operation completed"), 1, 0);
    }
    if (pane)
        pane->reload();
}

// Built outside the coroutine (see DetachedTask.h on GCC 12).
std::function<bool()> existenceCheck(QUrl output)
{
    return [output] { return fileOrLinkExists(output); };
}

// The existence test runs on the undo centre's worker, the tool is started from the GUI thread.
QCoro::Task<bool> redoArchiveTool(QPointer<PaneViewModel> pane, ArchiveToolRun run, QUrl output)
{
    const bool taken = co_await UndoCenter::onWorker(existenceCheck(output));
    if (taken) {
        if (pane)
            pane->setErrorMessage(PaneViewModel::tr("Redo could not create the item again:\n")
                + PathNames::lastComponent(output.toLocalFile()) + QStringLiteral(": ") + systemErrorText(EEXIST));
        co_return false;
    }
    if (pane)
        runArchiveTool(*pane, run);
    co_return true;
}

// The redo: the same command again, without output or undo name. Zip adds to an existing archive,
// so something that took the archive's name since the undo refuses the redo, and the step stays
// for a later one.
quint64 registerUndoStep(QPointer<PaneViewModel> pane, const ArchiveToolRun &finished)
{
    const QUrl output = *finished.output;
    const QString name = *finished.undoName;
    ArchiveToolRun run = finished;
    run.undoName.reset();
    run.output.reset();
    return UndoCenter::shared().registerFallible(name, UndoCenter::offThread([output] { trashItem(output); }),
        [pane, run, output] { return redoArchiveTool(pane, run, output); });
}

// The selected item as zip is to find it from the pane's folder: its name, or for an item listed
// from a subfolder its relative path.
QString pathFromFolder(const FileItem &item, const QString &folder)
{
    const QString parent = PathNames::parent(item.path());
    if (parent == folder)
        return item.name;
    return QDir(folder).relativeFilePath(item.path());
}

// The archive's free name is looked up off the GUI thread.
QCoro::Task<> compressTask(QPointer<PaneViewModel> pane, std::shared_ptr<LocationBackend> backend, QUrl folder,
    QString name, QStringList itemPaths)
{
    QUrl archive;
    try {
        QCoro::Task<QUrl> naming = backend->freeChildLocation(folder, name);
        archive = co_await std::move(naming);
    } catch (const std::exception &error) {
        if (pane)
            pane->setErrorMessage(QString::fromUtf8(error.what()));
        co_return;
    }
    if (!pane)
        co_return;
    const QString archiveName = PathNames::lastComponent(archive.toLocalFile());
    // "./" keeps an archive name beginning with "-" from being read as an option, "--" does the
    // same for the items; -MM fails the run when an item cannot be found instead of leaving it out.
    // -q: its standard output is discarded, and a line per entry is two writes per entry.
    QStringList arguments { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), QStringLiteral("-MM"),
        QStringLiteral("./") + archiveName, QStringLiteral("--") };
    arguments.append(itemPaths);
    runArchiveTool(*pane,
        { QString::fromLatin1(zipToolPath), arguments, folder, PaneViewModel::tr("Compressing to %1…").arg(archiveName),
            PaneViewModel::tr("Compress"), archive });
}

} // namespace

void runArchiveTool(PaneViewModel &pane, ArchiveToolRun run)
{
    if (pane.refusedWhileOperationRuns())
        return;
    runArchiveToolTask(&pane, std::move(run));
}

void compressSelection(PaneViewModel &pane)
{
    if (pane.isRemoteLocation()) {
        pane.setErrorMessage(PaneViewModel::tr("Download remote items before compressing them."));
        return;
    }
    const QList<FileItem> items = pane.selectedItems();
    if (items.isEmpty() || pane.refusedInArchiveWorkspace() || pane.refusedWhileOperationRuns())
        return;
    const QString folder = pane.currentURL().toLocalFile();
    const QString name
        = items.size() == 1 ? items.first().name + QStringLiteral(".zip") : QStringLiteral("Archive.zip");
    QStringList itemPaths;
    for (const FileItem &item : items)
        itemPaths.append(pathFromFolder(item, folder));
    compressTask(&pane, pane.backend(), pane.currentURL(), name, itemPaths);
}
