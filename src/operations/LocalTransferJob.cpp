#include "operations/LocalTransferJob.h"

#include "core/OperationRecovery.h"
#include "core/UndoCenter.h"
#include "operations/FallibleStep.h"
#include "operations/PromptTexts.h"
#include "operations/TransferRecord.h"
#include "operations/TransferRuns.h"
#include "operations/TrashHelpers.h"
#include "operations/UniqueNames.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/NoReplaceMove.h"
#include "platform/ParallelWork.h"
#include "platform/PathNames.h"
#include "platform/SourceRemoval.h"
#include "platform/SymbolicLinks.h"
#include "platform/Trash.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <optional>

namespace {

struct SourceSizes {
    QList<qint64> sizes;
    std::optional<qint64> totalBytes;
    QList<std::optional<FileResourceValues>> values; // none where the item could not be read
    // Whether each item lies on the destination's file system, where a move is a rename.
    QList<bool> besideDestination;
};

// One lstat per selected item, never a walk: a byte total exists only when no folder is selected.
SourceSizes measure(const QList<QUrl> &sources, const QString &destination)
{
    const qsizetype count = sources.size();
    SourceSizes result;
    result.sizes.resize(count);
    result.values.resize(count);
    result.besideDestination.resize(count);
    qint64 *sizes = result.sizes.data();
    std::optional<FileResourceValues> *values = result.values.data();
    bool *beside = result.besideDestination.data();
    struct stat folder { };
    const bool folderKnown = ::stat(NativeNames::encode(destination).constData(), &folder) == 0;
    std::atomic<bool> anyFolder = false;
    forEachChunkInParallel(count, transferLookupChunkSize, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            struct stat info { };
            sizes[i] = 0;
            // An item that cannot be read goes by rename too: the rename says why it fails.
            beside[i] = true;
            if (::lstat(NativeNames::encode(sources.at(i).toLocalFile()).constData(), &info) == 0) {
                if (S_ISDIR(info.st_mode))
                    anyFolder = true;
                sizes[i] = qMax<qint64>(0, info.st_size);
                values[i] = FileResourceValues::fromStat(info);
                beside[i] = !folderKnown || info.st_dev == folder.st_dev;
            }
        }
    });
    const qint64 sum = std::accumulate(result.sizes.cbegin(), result.sizes.cend(), qint64(0));
    if (!anyFolder && sum >= 1)
        result.totalBytes = sum;
    return result;
}

// The entries themselves, never what a link leads to: a link moved beside its target is not its
// target.
bool isSameItem(const QUrl &a, const QUrl &b)
{
    struct stat left { };
    struct stat right { };
    return ::lstat(NativeNames::encode(a.toLocalFile()).constData(), &left) == 0
        && ::lstat(NativeNames::encode(b.toLocalFile()).constData(), &right) == 0 && left.st_dev == right.st_dev
        && left.st_ino == right.st_ino;
}

// The detached steps, built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<SourceSizes()> measureStep(QList<QUrl> sources, QString destination)
{
    return [sources, destination] { return measure(sources, destination); };
}

// Where an item goes, decided before it goes from what is at its target already.
struct TargetChoice {
    enum class Action { place, alreadyThere, skip, replace, refuse } action = Action::place;
    QUrl target;
    QString refusal = {}; // why a move's source could not leave its folder
};

TargetChoice chooseTarget(const QUrl &source, const QUrl &target, FileConflictPolicy policy, bool isMove)
{
    using Action = TargetChoice::Action;
    if (!fileOrLinkExists(target))
        return TargetChoice { Action::place, target };
    const bool same = isSameItem(source, target);
    // Already where it is to go (a drop or Retry onto its own folder): nothing to do.
    if (same && isMove)
        return TargetChoice { Action::alreadyThere, target };
    if (policy == FileConflictPolicy::skip)
        return TargetChoice { Action::skip, target };
    // An item is never its own replace target: replacing it with itself gets a free name.
    if (policy == FileConflictPolicy::replace && !same)
        return TargetChoice { Action::replace, target };
    return TargetChoice { Action::place, uniqueDestinationURL(target) };
}

// The destination may sit on a slow or stalled mount: its names are looked up on the pool. A move
// whose source could not leave its folder is refused here, before a target it would replace goes
// to the Trash and before its first byte is copied.
std::function<TargetChoice()> targetStep(QUrl source, QUrl target, FileConflictPolicy policy, bool isMove)
{
    return [source, target, policy, isMove] {
        TargetChoice choice = chooseTarget(source, target, policy, isMove);
        const bool going
            = choice.action == TargetChoice::Action::place || choice.action == TargetChoice::Action::replace;
        if (isMove && going) {
            try {
                SourceRemoval::require(source.toLocalFile());
            } catch (const AppError &error) {
                choice = TargetChoice { TargetChoice::Action::refuse, choice.target, error.message() };
            }
        }
        return choice;
    };
}

std::function<bool()> existenceStep(QUrl url)
{
    return [url] { return fileOrLinkExists(url); };
}

using MadeIdentity = std::shared_ptr<std::optional<NoReplaceMove::EntryIdentity>>;

std::function<void()> copyStep(
    QString source, QString target, QString sidecar, NoReplaceMove::ByteHook bytes, MadeIdentity made)
{
    return
        [source, target, sidecar, bytes, made] { NoReplaceMove::copy(source, target, {}, sidecar, bytes, made.get()); };
}

std::function<NoReplaceMove::Outcome()> renameOrCopyStep(
    QString source, QString target, QString sidecar, NoReplaceMove::ByteHook bytes, MadeIdentity made)
{
    return [source, target, sidecar, bytes, made] {
        return NoReplaceMove::renameOrCopy(source, target, {}, sidecar, bytes, made.get());
    };
}

// The bytes of the item in flight, handed from the copy's thread to `report` on `receiver`'s
// (the GUI) thread while `live` holds; reports that arrive after the item settled are dropped.
NoReplaceMove::ByteHook liveBytes(QObject *receiver, std::shared_ptr<bool> live, std::function<void(qint64)> report)
{
    auto copied = std::make_shared<std::atomic<qint64>>(0);
    return [receiver, live, report, copied](qint64 bytes) {
        const qint64 total = copied->fetch_add(bytes) + bytes;
        QMetaObject::invokeMethod(
            receiver,
            [live, report, total] {
                if (*live)
                    report(total);
            },
            Qt::QueuedConnection);
    };
}

// The moved items as a listing of their new folder gives them. A rename leaves a file or a link as
// it was, so the values read before the move stand; a folder is read again (the move changed its
// ".."), and a link is resolved from where it now lies.
std::function<QList<FileItem>()> arrivalsStep(
    QStringList targets, QList<std::optional<FileResourceValues>> values, QString destination)
{
    return [targets, values, destination] {
        const SymbolicLinks::KnownFolder folder { destination, SymbolicLinks::resolvedPath(destination) };
        QList<FileItem> items(targets.size());
        FileItem *built = items.data();
        forEachChunkInParallel(targets.size(), transferLookupChunkSize, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                const std::optional<FileResourceValues> &before = values.at(i);
                built[i]
                    = FileItem::local(targets.at(i), before && !before->isDirectory ? before : std::nullopt, folder);
            }
        });
        return items;
    };
}

std::function<QStringList()> rollBackStep(QUrl source, QUrl target, std::optional<NoReplaceMove::EntryIdentity> made,
    std::optional<QUrl> replaced, bool isMove)
{
    return [=] { return TransferRecord::rollBack(source, target, made, replaced, isMove); };
}

UndoAction recordAction(std::shared_ptr<TransferRecord> record, bool undo, std::function<void(const QString &)> report)
{
    if (undo)
        return fallibleStep([record] { return record->undo(); },
            QCoreApplication::translate("LocalTransferJob", "Undo could not restore all items:\n"), std::move(report));
    return fallibleStep([record] { return record->redo(); },
        QCoreApplication::translate("LocalTransferJob", "Redo could not copy or move all items:\n"), std::move(report));
}

QList<QUrl> urlsOf(const FileOperationJournal &journal)
{
    QList<QUrl> urls;
    for (const RecoverableOperationItem &item : journal.items)
        urls << QUrl::fromLocalFile(item.sourcePath);
    return urls;
}

} // namespace

QCoro::Task<LocalTransferOutcome> runLocalTransfer(
    LocalTransferRequest request, LocalTransferServices services, LocalTransferHooks hooks)
{
    LocalTransferOutcome outcome;
    OperationRecovery &journal = services.journal;
    ProgressCenter &progress = services.progress;
    const bool isMove = request.isMove;

    // The items are measured, and the names of the first run looked up, while the journal begins:
    // reading them changes nothing.
    QCoro::Task<SourceSizes> measuring = awaitDetached(measureStep(request.sources, request.destination.toLocalFile()));
    const int firstRunLimit = isMove ? localTransferBatchSize : qMax(1, request.copyRunSize);
    std::optional<QCoro::Task<FreeRun>> firstRunLookup;
    firstRunLookup.emplace(awaitDetached(
        freeTargetsStep(request.sources.mid(0, firstRunLimit), request.destination.toLocalFile(), !isMove)));
    // The journal merges sources given twice; the job walks the merged list so no item runs twice.
    std::optional<FileOperationJournal> begun = co_await journal.beginOperation(
        isMove ? RecoverableOperationKind::move : RecoverableOperationKind::copy, request.sources);
    if (begun && hooks.start)
        hooks.start();
    SourceSizes sizes = co_await std::move(measuring);
    if (!begun)
        co_return outcome;
    outcome.began = true;
    const QUuid operation = begun->id;
    const bool merged = begun->items.size() != request.sources.size();
    const QList<QUrl> sources = merged ? urlsOf(*begun) : request.sources;
    // Its items share their memory with the journal's own, which the first mark would then copy.
    begun.reset();
    const int count = int(sources.size());
    if (merged)
        sizes = co_await awaitDetached(measureStep(sources, request.destination.toLocalFile()));
    const QString destinationName = PromptTexts::folderDisplayName(request.destination);
    const QString originName
        = sources.isEmpty() ? QString() : PathNames::lastComponent(PathNames::parent(sources.first().path()));
    const QString title
        = QCoreApplication::translate("LocalTransferJob", "%1 %n item(s) from %2 to %3…", nullptr, count)
              .arg(isMove ? QCoreApplication::translate("LocalTransferJob", "Moving")
                          : QCoreApplication::translate("LocalTransferJob", "Copying"),
                  originName, destinationName);
    const ProgressHandle handle = progress.begin(title, count, sizes.totalBytes);

    auto record = std::make_shared<TransferRecord>();
    record->isMove = isMove;
    record->pairs.reserve(count);
    int skipped = 0;
    qint64 completedBytes = 0;
    auto fail = [&outcome](const QUrl &source, const QString &line) {
        outcome.errorLines << line;
        outcome.failedSources << source;
    };

    // The item a run stopped at goes alone, so the one-at-a-time path says why.
    int aloneAt = -1;
    // Whether every item so far went by a rename run: only then are the arrivals known without a
    // listing (an item alone may have replaced, kept both, been skipped or copied).
    bool onlyRenamed = isMove;
    // A move whose renames met another file system (a bind mount shares its device number) copies
    // the rest.
    bool renameRefused = false;
    // How many items from `i` on a run of one kind may take: the same side of a file-system border.
    const auto runLength = [&](int i, int limit) {
        int length = 1;
        const bool beside = sizes.besideDestination.at(i);
        while (length < limit && i + length < count && sizes.besideDestination.at(i + length) == beside)
            ++length;
        return length;
    };
    QList<ItemMark> settleAtFinish;
    for (int i = 0; i < count; ++i) {
        if (handle.isCancelled()) {
            co_await journal.markPendingItemsSkipped(operation, sources.mid(i));
            break;
        }
        const bool byRename = isMove && !renameRefused && sizes.besideDestination.at(i);
        if (byRename && i != aloneAt) {
            // The early look-up stands for the first run unless the journal merged sources given
            // twice, or the run ends before the look-up does.
            const QList<QUrl> runSources = sources.mid(i, runLength(i, localTransferBatchSize));
            std::optional<QCoro::Task<FreeRun>> looking;
            if (i == 0 && !merged && runSources.size() == qMin(count, firstRunLimit))
                looking = std::exchange(firstRunLookup, std::nullopt);
            RenamedRun run = co_await renameFreeRun(journal, operation, runSources, request.destination.toLocalFile(),
                std::move(looking), i + runSources.size() == count);
            settleAtFinish = std::move(run.settleAtFinish);
            const int renamed = int(run.targets.size());
            for (int k = 0; k < renamed; ++k) {
                const QUrl &moved = sources.at(i + k);
                record->pairs << TransferRecord::Pair { moved, run.targets.at(k), std::nullopt, true };
                completedBytes += sizes.sizes.at(i + k);
                if (!run.settled) {
                    outcome.errorLines << NativeNames::displayed(PathNames::lastComponent(moved.toLocalFile()))
                            + QCoreApplication::translate(
                                "LocalTransferJob", ": recovery journal could not be finalized");
                }
            }
            renameRefused = run.otherFileSystem;
            if (renamed > 0) {
                progress.update(handle, i + renamed, count,
                    NativeNames::displayed(PathNames::lastComponent(sources.at(i + renamed - 1).toLocalFile())),
                    int(record->pairs.size()), int(outcome.errorLines.size()), completedBytes);
                if (renamed < run.announced && !renameRefused)
                    aloneAt = i + renamed;
                i += renamed - 1;
                continue;
            }
        }
        if (!byRename && i != aloneAt) {
            const int limit = qMax(1, request.copyRunSize);
            const int length = isMove && !renameRefused ? runLength(i, limit) : qMin(limit, count - i);
            const int before = int(record->pairs.size());
            const qint64 bytesBefore = completedBytes;
            CopyRunRequest runRequest { sources.mid(i, length), sizes.sizes.mid(i, length),
                request.destination.toLocalFile(), length, isMove, i + length == count, handle };
            // Named before the co_await: GCC 12 frees a lambda temporary's captures there too early.
            CopyRunProgress following = [&, i, length](int done, qint64 bytes) {
                // The item under way, as the item alone shows it.
                const QUrl &current = sources.at(i + qMin(done, length - 1));
                progress.update(handle, i + done, count,
                    NativeNames::displayed(PathNames::lastComponent(current.toLocalFile())), before + done,
                    int(outcome.errorLines.size()), bytesBefore + bytes);
            };
            // The early look-up stands for the first run as for a move's.
            std::optional<QCoro::Task<FreeRun>> looking;
            if (i == 0 && !merged && length == qMin(count, firstRunLimit))
                looking = std::exchange(firstRunLookup, std::nullopt);
            const CopiedRun run = co_await copyFreeRun(
                journal, operation, std::move(runRequest), std::move(looking), &progress, std::move(following));
            if (run.taken > 0) {
                onlyRenamed = false;
                settleAtFinish = run.settleAtFinish;
                for (const CopiedRun::Arrival &arrival : run.arrivals) {
                    record->pairs << TransferRecord::Pair { arrival.source, arrival.target, std::nullopt, true };
                    completedBytes += arrival.bytes;
                }
                outcome.errorLines << run.errorLines;
                outcome.failedSources << run.failedSources;
                progress.update(handle, i + run.taken, count,
                    NativeNames::displayed(PathNames::lastComponent(sources.at(i + run.taken - 1).toLocalFile())),
                    int(record->pairs.size()), int(outcome.errorLines.size()), completedBytes);
                if (run.stoppedAtTakenName)
                    aloneAt = i + run.taken;
                i += run.taken - 1;
                continue;
            }
        }
        onlyRenamed = false;
        const QUrl source = sources.at(i);
        const QString entryName = PathNames::lastComponent(source.toLocalFile());
        const QString name = NativeNames::displayed(entryName);
        const auto report = [&](int done) {
            progress.update(
                handle, done, count, name, int(record->pairs.size()), int(outcome.errorLines.size()), completedBytes);
        };
        report(i);

        const TargetChoice choice = co_await awaitDetached(
            targetStep(source, QUrl::fromLocalFile(request.destination.toLocalFile() + QLatin1Char('/') + entryName),
                request.policy, isMove));
        if (choice.action == TargetChoice::Action::refuse) {
            co_await journal.setItemState(operation, source, RecoverableItemState::failed);
            fail(source, name + QStringLiteral(": ") + choice.refusal);
            report(i + 1);
            continue;
        }
        if (choice.action == TargetChoice::Action::alreadyThere || choice.action == TargetChoice::Action::skip) {
            if (choice.action == TargetChoice::Action::skip)
                ++skipped;
            co_await journal.setItemState(operation, source, RecoverableItemState::skipped);
            continue;
        }
        const QUrl target = choice.target;
        const bool replacing = choice.action == TargetChoice::Action::replace;

        // A copy is made in this hidden sidecar and named only once it is whole and synced; the
        // journal knows it, so recovery can remove what a crash left there.
        const QString sidecar = NoReplaceMove::sidecarFor(target.toLocalFile());
        const QUrl sidecarURL = QUrl::fromLocalFile(sidecar);
        if (!co_await journal.recordItemDestination(operation, source, target, replacing, std::nullopt, sidecarURL)) {
            fail(source,
                name + QCoreApplication::translate("LocalTransferJob", ": recovery journal could not be updated"));
            continue;
        }

        std::optional<QUrl> replacedTrash;
        if (replacing) {
            // The Trash place is reserved and journaled before the target moves there, so a crash
            // in between leaves a journal that knows where to look.
            Trash::Reservation place;
            std::optional<QString> failure;
            try {
                place = co_await awaitDetached(trashReservationStep(target.toLocalFile()));
            } catch (const AppError &error) {
                failure = error.message();
            }
            if (failure) {
                co_await journal.setItemState(operation, source, RecoverableItemState::failed);
                fail(source, name + QStringLiteral(": ") + *failure);
                continue;
            }
            const QUrl trashURL = QUrl::fromLocalFile(place.trashPath);
            if (!co_await journal.recordItemDestination(operation, source, target, true, trashURL, sidecarURL)) {
                co_await awaitDetached(trashReleaseStep(place));
                co_await journal.setItemState(operation, source, RecoverableItemState::failed);
                fail(source,
                    name
                        + QCoreApplication::translate(
                            "LocalTransferJob", ": recovery journal could not record the replaced item"));
                continue;
            }
            try {
                co_await awaitDetached(trashMoveStep(place, target.toLocalFile()));
            } catch (const AppError &error) {
                failure = error.message();
            }
            if (failure) {
                if (co_await awaitDetached(existenceStep(target)))
                    co_await journal.setItemState(operation, source, RecoverableItemState::failed);
                fail(source, name + QStringLiteral(": ") + *failure);
                continue;
            }
            replacedTrash = trashURL;
        }

        // A byte total exists only for files: their copy shows its bytes as they go.
        const auto live = std::make_shared<bool>(true);
        const NoReplaceMove::ByteHook bytes
            = !sizes.totalBytes ? NoReplaceMove::ByteHook() : liveBytes(&progress, live, [&](qint64 copied) {
                  progress.update(handle, i, count, name, int(record->pairs.size()), int(outcome.errorLines.size()),
                      completedBytes + copied);
              });
        std::optional<QString> failure;
        std::optional<SourceLeft> left;
        const auto made = std::make_shared<std::optional<NoReplaceMove::EntryIdentity>>();
        try {
            if (!isMove) {
                co_await awaitDetached(copyStep(source.toLocalFile(), target.toLocalFile(), sidecar, bytes, made));
            } else if (co_await awaitDetached(
                           renameOrCopyStep(source.toLocalFile(), target.toLocalFile(), sidecar, bytes, made))
                == NoReplaceMove::Outcome::Copied) {
                *live = false;
                // Across file systems the source goes only once the journal knows the copy is whole.
                if (!co_await journal.markItemCopied(operation, source))
                    throw AppError(
                        QCoreApplication::translate("LocalTransferJob", "recovery journal could not be updated"));
                left = co_await awaitDetached(removeSourceStep(source.toLocalFile()));
            }
        } catch (const AppError &error) {
            failure = error.message();
        }
        *live = false;
        if (left) {
            // The whole copy is at the target and the source, or a part of it, is still there:
            // nothing is rolled back or retried; the item stays in progress so the recovery prompt
            // takes it up.
            outcome.errorLines << sourceNotRemovedLine(
                name, target.toLocalFile(), source.toLocalFile(), left->reason, left->partly);
            report(i + 1);
            continue;
        }
        if (failure) {
            const QStringList problems
                = co_await awaitDetached(rollBackStep(source, target, *made, replacedTrash, isMove));
            QString line = name + QStringLiteral(": ") + *failure;
            if (problems.isEmpty())
                co_await journal.setItemState(operation, source, RecoverableItemState::failed);
            else
                line += QCoreApplication::translate("LocalTransferJob", " — recovery: ")
                    + problems.join(QStringLiteral("; "));
            fail(source, line);
            report(i + 1);
            continue;
        }

        record->pairs << TransferRecord::Pair { source, target, replacedTrash, true };
        if (!co_await journal.markItemCompleted(operation, source, target, std::nullopt))
            outcome.errorLines << name
                    + QCoreApplication::translate("LocalTransferJob", ": recovery journal could not be finalized");
        completedBytes += sizes.sizes.at(i);
        report(i + 1);
    }

    const int done = int(record->pairs.size());
    // The arrivals are read while the journal is removed and its folder synced.
    std::optional<QCoro::Task<QList<FileItem>>> arriving;
    if (onlyRenamed && done == count && !handle.isCancelled()) {
        QStringList targets;
        targets.reserve(done);
        for (const TransferRecord::Pair &pair : std::as_const(record->pairs))
            targets << pair.destination.toLocalFile();
        arriving.emplace(awaitDetached(arrivalsStep(targets, sizes.values, request.destination.toLocalFile())));
    }
    quint64 undoStep = 0;
    if (done > 0) {
        undoStep = services.undo.registerFallible(isMove ? QCoreApplication::translate("LocalTransferJob", "Move")
                                                         : QCoreApplication::translate("LocalTransferJob", "Copy"),
            recordAction(record, true, hooks.reportUndoProblem), recordAction(record, false, hooks.reportUndoProblem));
    }
    outcome.message
        = (isMove ? QCoreApplication::translate("LocalTransferJob", "Moved %n item(s) to %1", nullptr, done)
                  : QCoreApplication::translate("LocalTransferJob", "Copied %n item(s) to %1", nullptr, done))
              .arg(destinationName);
    if (skipped > 0)
        outcome.message += QCoreApplication::translate("LocalTransferJob", " — skipped %n", nullptr, skipped);
    if (!outcome.failedSources.isEmpty() && hooks.retry) {
        progress.registerRetry(handle, retryAction(hooks.retry, outcome.failedSources));
    }
    if (hooks.placed)
        hooks.placed();
    const bool finished = co_await journal.finishOperation(operation, std::move(settleAtFinish));
    if (arriving)
        outcome.arrivedItems = co_await std::move(*arriving);
    progress.finish(handle, outcome.message, done, int(outcome.errorLines.size()), undoStep);
    outcome.success = outcome.errorLines.isEmpty() && finished && !handle.isCancelled();
    co_return outcome;
}
