#include "operations/TransferRuns.h"

#include "operations/PromptTexts.h"
#include "operations/TransferRecord.h"
#include "operations/TrashHelpers.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/ParallelWork.h"
#include "platform/PathNames.h"
#include "platform/SourceRemoval.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// How far the renames of a run went, and the journal lines settling it: the items renamed are
// completed, the rest go back to pending.
struct RenamedItems {
    int renamed = 0;
    int stopError = 0;
    QList<ItemMark> settled;
};

std::function<RenamedItems()> renameEachStep(QList<QUrl> sources, QStringList targets, QList<QUrl> targetURLs)
{
    return [sources, targets, targetURLs] {
        QStringList paths;
        paths.reserve(sources.size());
        for (const QUrl &source : sources)
            paths << source.toLocalFile();
        RenamedItems result;
        result.renamed = NoReplaceMove::renameEach(paths, targets, &result.stopError);
        result.settled.reserve(sources.size());
        for (qsizetype k = 0; k < sources.size(); ++k) {
            result.settled << (k < result.renamed ? ItemMark { .source = sources.at(k),
                                   .state = RecoverableItemState::completed,
                                   .destination = targetURLs.at(k) }
                                                  : ItemMark { sources.at(k), RecoverableItemState::pending });
        }
        return result;
    };
}

QString displayedName(const QUrl &source)
{
    return NativeNames::displayed(PathNames::lastComponent(source.toLocalFile()));
}

enum class RunStep { notReached, failed, named };

struct RunItem {
    QString source;
    QString target;
    QString sidecar;
    qint64 size = 0;
};

struct RunCopies {
    QList<RunStep> steps;
    QStringList failures; // by item, for those that failed
    QList<std::optional<NoReplaceMove::EntryIdentity>> made;
};

// The copy's sidecar goes while it is still the entry the copy made.
void removeOwnSidecar(const QString &sidecar, const std::optional<NoReplaceMove::EntryIdentity> &made)
{
    try {
        if (made && NoReplaceMove::identityOf(sidecar) == made)
            NoReplaceMove::removeMadeTree(sidecar);
    } catch (const AppError &) {
    }
}

// Small copies are bound by their system calls, not the disk: a few go at once, on the pool made for
// work that waits on disks (Qt's own pool is waited on by the GUI thread).
constexpr int copyLanes = 4;

// Copies each item into its sidecar (until cancelled), a few at once in the order of the run, makes
// them durable with one barrier, names them and syncs their folder once. `report` gets the items
// done and their bytes, on one copying thread at a time. Only a move, which may roll its copies
// back, reads what each copy is under its name; it refuses, before its copy, a source that could
// not be removed after it (each source folder of the run is checked once, the folders inside a
// source as its copy reads them).
std::function<RunCopies()> copyRunStep(
    QList<RunItem> items, bool isMove, ProgressHandle handle, std::function<void(int, qint64)> report)
{
    return [items, isMove, handle, report] {
        const qsizetype count = items.size();
        RunCopies result;
        result.steps.fill(RunStep::notReached, count);
        result.failures.resize(count);
        result.made.resize(count);
        RunStep *steps = result.steps.data();
        QString *failures = result.failures.data();
        std::optional<NoReplaceMove::EntryIdentity> *made = result.made.data();
        QHash<QString, SourceRemoval::FolderCheck> removals;
        for (qsizetype k = 0; isMove && k < count; ++k) {
            const QString folder = PathNames::parent(items.at(k).source);
            if (!removals.contains(folder))
                removals.insert(folder, SourceRemoval::checkFolder(folder));
        }
        QMutex reporting; // guards the counters below and `report`
        qsizetype next = 0;
        int done = 0;
        qint64 doneBytes = 0;
        qint64 inFlight = 0;
        const auto lane = [&] {
            for (;;) {
                qsizetype k = 0;
                {
                    const QMutexLocker locker(&reporting);
                    // Read before the item is shown as under way: a cancel given on seeing it lets it finish.
                    if (handle.isCancelled())
                        return;
                    k = next++;
                    if (k >= count)
                        return;
                    report(done, doneBytes + inFlight);
                }
                const RunItem &item = items.at(k);
                qint64 itemBytes = 0;
                const NoReplaceMove::ByteHook bytes = [&](qint64 more) {
                    const QMutexLocker locker(&reporting);
                    itemBytes += more;
                    inFlight += more;
                    report(done, doneBytes + inFlight);
                };
                try {
                    if (isMove)
                        SourceRemoval::require(item.source, removals.value(PathNames::parent(item.source)));
                    NoReplaceMove::copyToSidecar(item.source, item.target, item.sidecar, bytes, &made[k], isMove);
                    steps[k] = RunStep::named; // once the barrier and the rename pass
                } catch (const AppError &error) {
                    steps[k] = RunStep::failed;
                    failures[k] = error.message();
                }
                const QMutexLocker locker(&reporting);
                ++done;
                inFlight -= itemBytes;
                doneBytes += item.size;
            }
        };
        QList<QFuture<void>> others;
        for (int n = 1; n < qMin<qsizetype>(copyLanes, count); ++n)
            others << QtConcurrent::run(&detachedWorkPool(), lane);
        lane();
        for (QFuture<void> &other : others)
            other.waitForFinished();
        QStringList copied;
        QList<qsizetype> copiedIndexes;
        for (qsizetype k = 0; k < count; ++k) {
            if (steps[k] == RunStep::named) {
                copied << items.at(k).sidecar;
                copiedIndexes << k;
            }
        }
        try {
            NoReplaceMove::syncCopies(copied);
        } catch (const AppError &error) {
            for (const qsizetype k : std::as_const(copiedIndexes)) {
                removeOwnSidecar(items.at(k).sidecar, result.made.at(k));
                result.steps[k] = RunStep::failed;
                result.failures[k] = error.message();
            }
            return result;
        }
        QStringList folders;
        for (const qsizetype k : std::as_const(copiedIndexes)) {
            try {
                NoReplaceMove::nameCopy(items.at(k).sidecar, items.at(k).target, &result.made[k], isMove);
                folders << PathNames::parent(items.at(k).target);
            } catch (const AppError &error) {
                result.steps[k] = RunStep::failed;
                result.failures[k] = error.message();
            }
        }
        NoReplaceMove::syncFolders(folders);
        return result;
    };
}

// The sources of a move whose copies are named and recorded whole: each is removed, then each
// folder that lost one is synced once. Gives what is left of each, none where it went.
std::function<QList<std::optional<SourceLeft>>()> removeSourcesStep(QStringList sources)
{
    return [sources] {
        QList<std::optional<SourceLeft>> left;
        left.reserve(sources.size());
        QStringList folders;
        for (const QString &source : sources) {
            left << removeSource(source, false);
            folders << PathNames::parent(source);
        }
        NoReplaceMove::syncFolders(folders);
        return left;
    };
}

// Copies whose move the journal could not record as whole go to the Trash again, as a failed item
// alone does; gives what could not be put back, by item.
std::function<QList<QStringList>()> rollBackCopiesStep(
    QList<QUrl> sources, QList<QUrl> targets, QList<std::optional<NoReplaceMove::EntryIdentity>> made)
{
    return [sources, targets, made] {
        QList<QStringList> problems;
        for (qsizetype k = 0; k < sources.size(); ++k)
            problems << TransferRecord::rollBack(sources.at(k), targets.at(k), made.at(k), std::nullopt, true);
        return problems;
    };
}

// Hands the run's progress from the copying thread to `progress` on `receiver`'s thread, a few
// times a second, while `live` holds.
std::function<void(int, qint64)> throttledProgress(
    QObject *receiver, std::shared_ptr<bool> live, CopyRunProgress progress)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto last = std::make_shared<qint64>(-1);
    return [receiver, live, progress, clock, last](int done, qint64 bytes) {
        constexpr qint64 intervalMs = 40;
        const qint64 now = clock->elapsed();
        if (*last >= 0 && now - *last < intervalMs)
            return;
        *last = now;
        QMetaObject::invokeMethod(
            receiver,
            [live, progress, done, bytes] {
                if (*live)
                    progress(done, bytes);
            },
            Qt::QueuedConnection);
    };
}

} // namespace

std::function<FreeRun()> freeTargetsStep(QList<QUrl> sources, QString destination, bool copies)
{
    return [sources, destination, copies] {
        const qsizetype count = sources.size();
        QStringList candidates(count);
        QList<QUrl> candidateURLs(count);
        // Thousands of sidecar names cost the GUI thread a frame or two: they are made here.
        QStringList sidecars(copies ? count : 0);
        QList<QUrl> sidecarURLs(copies ? count : 0);
        QString *paths = candidates.data();
        QUrl *urls = candidateURLs.data();
        QString *sidecarPaths = sidecars.data();
        QUrl *sidecarLocations = sidecarURLs.data();
        std::vector<char> isFree(size_t(count), 0);
        forEachChunkInParallel(count, transferLookupChunkSize, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                paths[i] = destination + QLatin1Char('/') + PathNames::lastComponent(sources.at(i).toLocalFile());
                struct stat info { };
                isFree[size_t(i)] = ::lstat(NativeNames::encode(paths[i]).constData(), &info) != 0 && errno == ENOENT;
                if (!isFree[size_t(i)])
                    continue;
                urls[i] = QUrl::fromLocalFile(paths[i]);
                if (copies) {
                    sidecarPaths[i] = NoReplaceMove::sidecarFor(paths[i]);
                    sidecarLocations[i] = QUrl::fromLocalFile(sidecarPaths[i]);
                }
            }
        });
        FreeRun run;
        QSet<QString> taken;
        for (qsizetype i = 0; i < count; ++i) {
            if (!isFree[size_t(i)] || taken.contains(paths[i]))
                break;
            taken << paths[i];
            run.targets << paths[i];
            run.targetURLs << urls[i];
            ItemMark mark {
                .source = sources.at(i), .state = RecoverableItemState::inProgress, .destination = urls[i]
            };
            if (copies) {
                run.sidecars << sidecarPaths[i];
                mark.sidecar = sidecarLocations[i];
            }
            run.announced << mark;
        }
        return run;
    };
}

QCoro::Task<RenamedRun> renameFreeRun(OperationRecovery &journal, QUuid operation, QList<QUrl> sources,
    QString destination, std::optional<QCoro::Task<FreeRun>> looking, bool lastRun)
{
    RenamedRun run;
    if (!looking)
        looking.emplace(awaitDetached(freeTargetsStep(sources, destination, false)));
    const FreeRun free = co_await std::move(*looking);
    if (free.announced.isEmpty() || !co_await journal.markItems(operation, free.announced))
        co_return run;
    run.announced = int(free.announced.size());
    const RenamedItems renamed
        = co_await awaitDetached(renameEachStep(sources.mid(0, run.announced), free.targets, free.targetURLs));
    run.targets = free.targetURLs.mid(0, renamed.renamed);
    run.otherFileSystem = renamed.renamed < run.announced && renamed.stopError == EXDEV;
    if (lastRun && renamed.renamed == sources.size())
        run.settleAtFinish = renamed.settled;
    else
        run.settled = co_await journal.markItems(operation, renamed.settled);
    co_return run;
}

QCoro::Task<CopiedRun> copyFreeRun(OperationRecovery &journal, QUuid operation, CopyRunRequest request,
    std::optional<QCoro::Task<FreeRun>> looking, QObject *receiver, CopyRunProgress progress)
{
    CopiedRun run;
    const QList<QUrl> candidates = request.sources.mid(0, qMax(1, request.maxItems));
    if (!looking)
        looking.emplace(awaitDetached(freeTargetsStep(candidates, request.destination, true)));
    FreeRun free = co_await std::move(*looking);
    qint64 runBytes = 0;
    int taken = 0;
    while (taken < free.announced.size() && (taken == 0 || runBytes + request.sizes.at(taken) <= copyRunBytes))
        runBytes += request.sizes.at(taken++);
    run.stoppedAtTakenName = taken == free.announced.size() && taken < candidates.size();
    if (taken == 0)
        co_return run;
    run.taken = taken;
    const QList<QUrl> sources = request.sources.mid(0, taken);
    QList<ItemMark> announced = free.announced.mid(0, taken);
    // A move's look-up made before it knew its first run copies has no sidecars yet.
    if (free.sidecars.size() < taken) {
        free.sidecars.resize(taken);
        for (int k = 0; k < taken; ++k) {
            free.sidecars[k] = NoReplaceMove::sidecarFor(free.targets.at(k));
            announced[k].sidecar = QUrl::fromLocalFile(free.sidecars.at(k));
        }
    }
    QList<RunItem> items;
    items.reserve(taken);
    for (int k = 0; k < taken; ++k)
        items << RunItem { sources.at(k).toLocalFile(), free.targets.at(k), free.sidecars.at(k), request.sizes.at(k) };
    const auto fail = [&run, &sources](int k, const QString &reason) {
        run.errorLines << displayedName(sources.at(k)) + QStringLiteral(": ") + reason;
        run.failedSources << sources.at(k);
    };
    if (!co_await journal.markItems(operation, announced)) {
        for (int k = 0; k < taken; ++k)
            fail(k, QCoreApplication::translate("LocalTransferJob", "recovery journal could not be updated"));
        co_return run;
    }

    const auto live = std::make_shared<bool>(true);
    const RunCopies copies = co_await awaitDetached(
        copyRunStep(items, request.isMove, request.handle, throttledProgress(receiver, live, std::move(progress))));
    *live = false;

    QList<int> named;
    for (int k = 0; k < taken; ++k) {
        if (copies.steps.at(k) == RunStep::named)
            named << k;
    }
    // Whether each named item arrived: a move's source must go first, once the journal knows the
    // copy is whole.
    QList<bool> arrived(taken, false);
    for (const int k : std::as_const(named))
        arrived[k] = true;
    QList<bool> rolledBack(taken, false);
    if (request.isMove && !named.isEmpty()) {
        QList<ItemMark> copied;
        for (const int k : std::as_const(named)) {
            ItemMark mark = announced.at(k);
            mark.copied = true;
            copied << mark;
        }
        if (co_await journal.markItems(operation, copied)) {
            QStringList paths;
            for (const int k : std::as_const(named))
                paths << items.at(k).source;
            const QList<std::optional<SourceLeft>> left = co_await awaitDetached(removeSourcesStep(paths));
            for (qsizetype n = 0; n < named.size(); ++n) {
                if (!left.at(n))
                    continue;
                // The whole copy is at the target and the source, or a part of it, is still there:
                // nothing is rolled back or retried; the item stays in progress so the recovery
                // prompt takes it up.
                const int k = named.at(n);
                arrived[k] = false;
                run.errorLines << sourceNotRemovedLine(displayedName(sources.at(k)), items.at(k).target,
                    items.at(k).source, left.at(n)->reason, left.at(n)->partly);
            }
        } else {
            QList<QUrl> movedSources;
            QList<QUrl> targets;
            QList<std::optional<NoReplaceMove::EntryIdentity>> made;
            for (const int k : std::as_const(named)) {
                movedSources << sources.at(k);
                targets << free.targetURLs.at(k);
                made << copies.made.at(k);
            }
            const QList<QStringList> problems = co_await awaitDetached(rollBackCopiesStep(movedSources, targets, made));
            for (qsizetype n = 0; n < named.size(); ++n) {
                const int k = named.at(n);
                arrived[k] = false;
                rolledBack[k] = problems.at(n).isEmpty();
                QString line = QCoreApplication::translate("LocalTransferJob", "recovery journal could not be updated");
                if (!problems.at(n).isEmpty())
                    line += QCoreApplication::translate("LocalTransferJob", " — recovery: ")
                        + problems.at(n).join(QStringLiteral("; "));
                fail(k, line);
            }
        }
    }

    QList<ItemMark> settled;
    for (int k = 0; k < taken; ++k) {
        if (arrived.at(k)) {
            settled << ItemMark {
                .source = sources.at(k), .state = RecoverableItemState::completed, .destination = free.targetURLs.at(k)
            };
            run.arrivals << CopiedRun::Arrival { sources.at(k), free.targetURLs.at(k), request.sizes.at(k) };
        } else if (copies.steps.at(k) == RunStep::failed) {
            fail(k, copies.failures.at(k));
            settled << ItemMark { sources.at(k), RecoverableItemState::failed };
        } else if (copies.steps.at(k) == RunStep::notReached) {
            settled << ItemMark { sources.at(k), RecoverableItemState::skipped };
        } else if (rolledBack.at(k)) {
            settled << ItemMark { sources.at(k), RecoverableItemState::failed };
        }
        // A half-removed source, or a copy that could not be taken back, stays in progress.
    }
    if (request.reachesEnd && taken == request.sources.size()) {
        run.settleAtFinish = settled;
    } else if (!co_await journal.markItems(operation, settled)) {
        for (const CopiedRun::Arrival &arrival : std::as_const(run.arrivals))
            run.errorLines << displayedName(arrival.source)
                    + QCoreApplication::translate("LocalTransferJob", ": recovery journal could not be finalized");
    }
    co_return run;
}
