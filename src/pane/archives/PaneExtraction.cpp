// Extracting the selected archives of a local pane.
#include "pane/archives/PaneArchives.h"

#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/ArchiveChecks.h"
#include "operations/EarlyExtraction.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/PathNames.h"

#include <QFileInfo>
#include <QPointer>

#include <QCoroTask>

#include <memory>

namespace {

QString archiveName(const QUrl &archive)
{
    return PathNames::lastComponent(archive.toLocalFile());
}

// Why `archive` is not extracted, if it is not: entries that would land outside (or no listing at
// all), or more contents than the `freeBytes` its disk had before anything was written.
std::optional<QString> refusal(
    const QUrl &archive, const ArchiveExamination &examination, const std::optional<qint64> &freeBytes)
{
    const QStringList &unsafe = examination.unsafeEntries;
    if (examination.unreadable())
        return PaneViewModel::tr("%1: not extracted — %2.").arg(archiveName(archive), unreadableArchiveText());
    if (!unsafe.isEmpty()) {
        QString text
            = PaneViewModel::tr("%1: not extracted — entries would be written outside the destination folder: %2")
                  .arg(archiveName(archive), QStringList(unsafe.mid(0, 3)).join(QStringLiteral(", ")));
        if (unsafe.size() > 3)
            text += PaneViewModel::tr(" and %1 more").arg(unsafe.size() - 3);
        return text;
    }
    if (const std::optional<QString> shortage = spaceShortage(examination.expandedBytes, freeBytes))
        return PaneViewModel::tr("%1: not extracted — %2.").arg(archiveName(archive), *shortage);
    return std::nullopt;
}

// What became of one archive of a run; `line` is its line in the pane's report.
struct ArchiveOutcome {
    enum class Kind { extracted, refused, failed, cancelled };
    Kind kind = Kind::failed;
    QString line;
};

ArchiveOutcome failedWith(const QUrl &archive, const QString &error)
{
    return { ArchiveOutcome::Kind::failed, archiveName(archive) + QStringLiteral(": ") + error };
}

// A job whose destination is reserved, and what its disk had free before anything was written.
struct PreparedExtraction {
    ArchiveExtractionJob job;
    std::optional<qint64> freeBytes;
    std::optional<qint64> earlyAllowance; // none: the verdict comes before the extraction
};

// What an extraction that started before its verdict came to: extracted, stopped (its folder
// removed), or failed with that text (its folder removed). `leftover` says when the folder of a
// stopped or failed run could not be removed.
struct EarlyResult {
    bool extracted = false;
    std::optional<QString> failure;
    std::optional<QString> leftover;
};

// Built outside the coroutines (see DetachedTask.h on GCC 12).
// Free names and free space are looked up on the disk, which may be a stalled mount.
std::function<PreparedExtraction()> preparationWork(const QUrl &archive, const QUrl &folder, QSet<QString> reserved)
{
    return [archive, folder, reserved]() mutable {
        PreparedExtraction prepared { makeExtractionJob(archive, folder, reserved), freeBytesAt(folder.toLocalFile()),
            std::nullopt };
        if (prepared.freeBytes)
            prepared.earlyAllowance
                = earlyExtractionAllowance(*prepared.freeBytes, QFileInfo(archive.toLocalFile()).size());
        return prepared;
    };
}

std::function<std::optional<QString>()> extractionWork(const ArchiveExtractionJob &job, const QString &workingFolder)
{
    return [job, workingFolder]() -> std::optional<QString> {
        try {
            runExtractionJob(job, workingFolder);
            return std::nullopt;
        } catch (const AppError &error) {
            return error.message();
        }
    };
}

std::function<EarlyResult()> earlyExtractionWork(
    const ArchiveExtractionJob &job, const QString &workingFolder, std::shared_ptr<EarlyExtractionWatch> watch)
{
    return [job, workingFolder, watch] {
        try {
            return EarlyResult { runExtractionJobWhile(job, workingFolder, [&watch] { return watch->keepGoing(); }),
                std::nullopt, std::nullopt };
        } catch (const ExtractionLeftoverError &error) {
            return EarlyResult { false, error.message(), error.leftover() };
        } catch (const AppError &error) {
            return EarlyResult { false, error.message(), std::nullopt };
        }
    };
}

std::function<std::optional<QString>()> removalWork(const QUrl &destination)
{
    return [path = destination.toLocalFile()] { return removeMadeFolder(path); };
}

std::function<bool()> untilCancelled(const ProgressHandle &handle)
{
    return [handle] { return !handle.isCancelled(); };
}

std::function<bool()> cancelFlag(const ProgressHandle &handle)
{
    return [handle] { return handle.isCancelled(); };
}

std::shared_ptr<EarlyExtractionWatch> makeWatch(const PreparedExtraction &prepared, const ProgressHandle &handle)
{
    return std::make_shared<EarlyExtractionWatch>(PathNames::parent(prepared.job.destination.toLocalFile()),
        *prepared.freeBytes, *prepared.earlyAllowance, cancelFlag(handle));
}

QCoro::Task<ArchiveOutcome> extractChecked(ArchiveExtractionJob job, QString workingFolder)
{
    const std::optional<QString> failure = co_await awaitDetached(extractionWork(job, workingFolder));
    if (failure)
        co_return failedWith(job.archive, *failure);
    co_return ArchiveOutcome { ArchiveOutcome::Kind::extracted, {} };
}

// The listings and bsdtar run side by side; the listings' verdict still decides. Until it comes the
// watch stops bsdtar past its allowance of the disk, and then the archive waits for the verdict.
QCoro::Task<ArchiveOutcome> extractBesideTheVerdict(
    PreparedExtraction prepared, QString workingFolder, ProgressHandle handle)
{
    const ArchiveExtractionJob &job = prepared.job;
    const std::shared_ptr<EarlyExtractionWatch> watch = makeWatch(prepared, handle);
    const QCoro::Task<EarlyResult> early = awaitDetached(earlyExtractionWork(job, workingFolder, watch));
    const ArchiveExamination examination = co_await examineArchiveDetached(job.archive, untilCancelled(handle));
    const std::optional<QString> refused = refusal(job.archive, examination, prepared.freeBytes);
    if (handle.isCancelled() || refused) {
        watch->refuse();
        const EarlyResult stopped = co_await early;
        const std::optional<QString> leftover
            = stopped.extracted ? co_await awaitDetached(removalWork(job.destination)) : stopped.leftover;
        // A folder that stays is worth a line even when the run was cancelled.
        if (leftover)
            co_return ArchiveOutcome { ArchiveOutcome::Kind::refused,
                (refused ? *refused + QLatin1Char(' ') : archiveName(job.archive) + QStringLiteral(": ")) + *leftover };
        if (handle.isCancelled())
            co_return ArchiveOutcome { ArchiveOutcome::Kind::cancelled, {} };
        co_return ArchiveOutcome { ArchiveOutcome::Kind::refused, *refused };
    }
    watch->accept();
    const EarlyResult result = co_await early;
    if (result.failure)
        co_return failedWith(job.archive, *result.failure);
    if (result.extracted)
        co_return ArchiveOutcome { ArchiveOutcome::Kind::extracted, {} };
    if (handle.isCancelled())
        co_return ArchiveOutcome { ArchiveOutcome::Kind::cancelled, {} };
    co_return co_await extractChecked(job, workingFolder);
}

// The verdict first, then the extraction: a disk without ample room gets nothing written before.
QCoro::Task<ArchiveOutcome> extractAfterTheVerdict(
    PreparedExtraction prepared, QString workingFolder, ProgressHandle handle)
{
    const ArchiveExamination examination
        = co_await examineArchiveDetached(prepared.job.archive, untilCancelled(handle));
    if (handle.isCancelled())
        co_return ArchiveOutcome { ArchiveOutcome::Kind::cancelled, {} };
    if (const std::optional<QString> refused = refusal(prepared.job.archive, examination, prepared.freeBytes))
        co_return ArchiveOutcome { ArchiveOutcome::Kind::refused, *refused };
    co_return co_await extractChecked(prepared.job, workingFolder);
}

// The redo starts the extraction again, from the GUI thread; its progress is the job's own.
QCoro::Task<bool> redoExtraction(QPointer<PaneViewModel> pane, QList<ArchiveExtractionJob> jobs)
{
    if (pane)
        startExtraction(*pane, jobs, false);
    co_return true;
}

quint64 registerExtractionStep(QPointer<PaneViewModel> pane, const QList<ArchiveExtractionJob> &jobs)
{
    return UndoCenter::shared().registerFallible(PaneViewModel::tr("Extract"),
        UndoCenter::offThread([jobs] { undoExtraction(jobs); }), [pane, jobs] { return redoExtraction(pane, jobs); });
}

// One run over the selected archives (each judged by its listings, its job made as it comes) or
// over the jobs of a redo (judged already). A refused archive leaves its name free for the next.
QCoro::Task<> runExtraction(QPointer<PaneViewModel> pane, QList<QUrl> archives, QList<ArchiveExtractionJob> checkedJobs,
    QUrl folder, bool registersUndo)
{
    ProgressCenter &progress = ProgressCenter::shared();
    const bool judges = checkedJobs.isEmpty();
    const int total = int(judges ? archives.size() : checkedJobs.size());
    const ProgressHandle handle
        = progress.begin(PaneViewModel::tr("Extracting %n archive(s)…", nullptr, total), total, std::nullopt);
    const QString workingFolder = folder.toLocalFile();
    QSet<QString> reserved;
    QList<ArchiveExtractionJob> succeeded;
    QStringList lines;
    for (int i = 0; i < total; ++i) {
        if (handle.isCancelled())
            break;
        const QUrl archive = judges ? archives[i] : checkedJobs[i].archive;
        const QString name = archiveName(archive);
        progress.update(handle, i, total, name, int(succeeded.size()), int(lines.size()));
        ArchiveExtractionJob job;
        ArchiveOutcome outcome;
        if (judges) {
            const PreparedExtraction prepared = co_await awaitDetached(preparationWork(archive, folder, reserved));
            job = prepared.job;
            reserved.insert(job.destination.toLocalFile());
            if (prepared.earlyAllowance)
                outcome = co_await extractBesideTheVerdict(prepared, workingFolder, handle);
            else
                outcome = co_await extractAfterTheVerdict(prepared, workingFolder, handle);
        } else {
            job = checkedJobs[i];
            outcome = co_await extractChecked(job, workingFolder);
        }
        if (outcome.kind == ArchiveOutcome::Kind::cancelled)
            break;
        if (outcome.kind == ArchiveOutcome::Kind::refused)
            reserved.remove(job.destination.toLocalFile());
        if (outcome.kind == ArchiveOutcome::Kind::extracted)
            succeeded.append(job);
        else
            lines.append(outcome.line);
        progress.update(handle, i + 1, total, name, int(succeeded.size()), int(lines.size()));
    }
    quint64 step = 0;
    if (registersUndo && !succeeded.isEmpty())
        step = registerExtractionStep(pane, succeeded);
    progress.finish(handle, PaneViewModel::tr("Extracted %n archive(s)", nullptr, int(succeeded.size())),
        int(succeeded.size()), int(lines.size()), step);
    if (!pane)
        co_return;
    pane->reportErrors(lines);
    pane->reload();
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
        if (item.isArchiveFile())
            archives.append(item.url());
    if (archives.isEmpty() || pane.refusedInArchiveWorkspace() || pane.refusedWhileOperationRuns())
        return;
    runExtraction(&pane, archives, {}, pane.currentURL(), true);
}

void startExtraction(PaneViewModel &pane, QList<ArchiveExtractionJob> jobs, bool registersUndo)
{
    if (jobs.isEmpty() || pane.refusedWhileOperationRuns())
        return;
    runExtraction(&pane, {}, std::move(jobs), pane.currentURL(), registersUndo);
}
