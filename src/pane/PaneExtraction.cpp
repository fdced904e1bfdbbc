// Extracting the selected archives of a local pane.
#include "pane/PaneArchives.h"

#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/ArchiveChecks.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"

#include <QPointer>

#include <QCoroTask>

namespace {

QString archiveName(const QUrl &archive)
{
    return PathNames::lastComponent(archive.toLocalFile());
}

// Why `archive` is not extracted into `folder`, if it is not: entries that would land outside
// (or no listing at all), or more contents than the disk has room for.
std::optional<QString> refusal(const QUrl &archive, const ArchiveExamination &examination, const QString &folder)
{
    // Unsafe entries are decided first, so an archive that has them is refused without the disk
    // being asked for its free space.
    const QStringList &unsafe = examination.unsafeEntries;
    if (!unsafe.isEmpty()) {
        QString text
            = PaneViewModel::tr("%1: not extracted — entries would be written outside the destination folder: %2")
                  .arg(archiveName(archive), QStringList(unsafe.mid(0, 3)).join(QStringLiteral(", ")));
        // With five unsafe entries the first three are named and the text ends in "and 2 more";
        // with exactly three nothing is added.
        if (unsafe.size() > 3)
            text += PaneViewModel::tr(" and %1 more").arg(unsafe.size() - 3);
        return text;
    }
    if (const std::optional<QString> shortage = spaceShortage(examination.expandedBytes, folder))
        return PaneViewModel::tr("%1: not extracted — %2.").arg(archiveName(archive), *shortage);
    return std::nullopt;
}

// Built outside the coroutines (see DetachedTask.h on GCC 12).
// The destination's free space is asked of its disk, which may be a stalled mount.
std::function<std::optional<QString>()> refusalWork(QUrl archive, ArchiveExamination examination, QString folder)
{
    return [archive, examination, folder] { return refusal(archive, examination, folder); };
}

std::function<void()> extractionWork(const ArchiveExtractionJob &job, const QString &workingFolder)
{
    return [job, workingFolder] { runExtractionJob(job, workingFolder); };
}

// Free names are looked up on the disk, so off the GUI thread.
std::function<QList<ArchiveExtractionJob>()> jobsWork(const QList<QUrl> &archives, const QUrl &folder)
{
    return [archives, folder] {
        // One set serves the whole batch: all names are picked before any of these jobs runs, so
        // the disk alone could not show that an earlier archive has claimed one.
        QSet<QString> reserved;
        QList<ArchiveExtractionJob> jobs;
        for (const QUrl &archive : archives)
            jobs.append(makeExtractionJob(archive, folder, reserved));
        return jobs;
    };
}

// The redo starts the extraction again, from the GUI thread; its progress is the job's own.
QCoro::Task<bool> redoExtraction(QPointer<PaneViewModel> pane, QList<ArchiveExtractionJob> jobs)
{
    // Passing false keeps the repeated run from registering a further undo step of its own.
    if (pane)
        startExtraction(*pane, jobs, false);
    co_return true;
}

quint64 registerExtractionStep(QPointer<PaneViewModel> pane, const QList<ArchiveExtractionJob> &jobs)
{
    // The undo captures no pane and works off the GUI thread, so it does not depend on the pane
    // staying open; the redo does, since it goes through startExtraction.
    return UndoCenter::shared().registerFallible(PaneViewModel::tr("Extract"),
        UndoCenter::offThread([jobs] { undoExtraction(jobs); }), [pane, jobs] { return redoExtraction(pane, jobs); });
}

// Arguments are held by value because the coroutine outlives the call that starts it. Archives are
// extracted one after another, and if the pane closes midway the remaining jobs still run; only
// the error report and the reload are dropped.
QCoro::Task<> runExtractionJobs(
    QPointer<PaneViewModel> pane, QList<ArchiveExtractionJob> jobs, QString workingFolder, bool registersUndo)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const int total = int(jobs.size());
    const ProgressHandle handle
        = progress.begin(PaneViewModel::tr("Extracting %n archive(s)…", nullptr, total), total, std::nullopt);
    QList<ArchiveExtractionJob> succeeded;
    QStringList failures;
    for (int i = 0; i < total; ++i) {
        // Cancelling is noticed between archives only; those already extracted stay and are still
        // registered for undo below.
        if (handle.isCancelled())
            break;
        const ArchiveExtractionJob &job = jobs[i];
        const QString name = archiveName(job.archive);
        progress.update(handle, i, total, name, int(succeeded.size()), int(failures.size()));
        try {
            // An AppError costs only this archive: it becomes a line under its name and the loop
            // goes on. If the first of three succeeds and the second fails, the update below says
            // 2 of 3 with one success and one failure.
            co_await awaitDetached(extractionWork(job, workingFolder));
            succeeded.append(job);
        } catch (const AppError &error) {
            failures.append(name + QStringLiteral(": ") + error.message());
        }
        progress.update(handle, i + 1, total, name, int(succeeded.size()), int(failures.size()));
    }
    // Registered before finish, which is handed the step's number; it stays 0 when nothing was
    // extracted or this run is itself a redo.
    quint64 step = 0;
    if (registersUndo && !succeeded.isEmpty())
        step = registerExtractionStep(pane, succeeded);
    progress.finish(handle, PaneViewModel::tr("Extracted %n archive(s)", nullptr, int(succeeded.size())),
        int(succeeded.size()), int(failures.size()), step);
    if (!pane)
        co_return;
    pane->reportErrors(failures);
    pane->reload();
}

QCoro::Task<> extractArchivesTask(QPointer<PaneViewModel> pane, QList<QUrl> archives, QUrl folder)
{
    QStringList refusals;
    QList<QUrl> accepted;
    for (const QUrl &archive : archives) {
        const ArchiveExamination examination = co_await examineArchiveDetached(archive);
        const std::optional<QString> text
            = co_await awaitDetached(refusalWork(archive, examination, folder.toLocalFile()));
        if (text)
            refusals.append(*text);
        else
            accepted.append(archive);
    }
    const QList<ArchiveExtractionJob> jobs = co_await awaitDetached(jobsWork(accepted, folder));
    if (!pane)
        co_return;
    pane->reportErrors(refusals);
    // startExtraction asks only now whether another operation runs, so one begun during the
    // examination counts too. With every archive refused the list is empty and it returns at once.
    startExtraction(*pane, jobs, true);
}

} // namespace

void extractSelectedArchives(PaneViewModel &pane)
{
    if (pane.isRemoteLocation()) {
        pane.setErrorMessage(PaneViewModel::tr("Download the archive before extracting it."));
        return;
    }
    QList<QUrl> archives;
    for (const FileItem &item : pane.selectedItems())
        if (!item.isDirectory && item.isArchive())
            archives.append(item.url());
    if (archives.isEmpty() || pane.refusedInArchiveWorkspace())
        return;
    // The folder is read now, so moving the pane elsewhere during the examination does not change
    // where the archives go. The task is not awaited and goes on by itself.
    extractArchivesTask(&pane, archives, pane.currentURL());
}

void startExtraction(PaneViewModel &pane, QList<ArchiveExtractionJob> jobs, bool registersUndo)
{
    if (jobs.isEmpty() || pane.refusedWhileOperationRuns())
        return;
    runExtractionJobs(&pane, std::move(jobs), pane.currentURL().toLocalFile(), registersUndo);
}
