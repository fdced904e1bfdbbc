/*
 * Moves items to the Trash in batches, with the journal written ahead of each stage so that an
 * interruption can be traced. A batch runs through reserving, announcing, renaming, copying one by
 * one where needed, and settling. The places list carries each item's state between these stages:
 * a non-empty error means the item has failed and later stages leave it alone. Items that arrive
 * are added to a shared record, which afterwards serves undo and redo, and whose size is also the
 * count of finished items shown as progress.
 */
#include "operations/TrashJob.h"

#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/FallibleStep.h"
#include "operations/PromptTexts.h"
#include "operations/TrashHelpers.h"
#include "operations/TrashRecord.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <memory>

namespace {

// Both directions capture the same shared record, so the pairs a redo stores are the ones the next
// undo works from. The record lives as long as either action does.
UndoAction recordAction(std::shared_ptr<TrashRecord> record, bool undo, std::function<void(const QString &)> report)
{
    if (undo)
        return fallibleStep([record] { return record->undo(); },
            QCoreApplication::translate("TrashJob", "Undo could not restore all items:\n"), std::move(report));
    return fallibleStep([record] { return record->redo(); },
        QCoreApplication::translate("TrashJob", "Redo could not move all items to Trash:\n"), std::move(report));
}

} // namespace

// The lists and hooks are taken by value because the coroutine outlives the call that starts it.
// The services hold references, so the journal, the progress center and the undo center must stay
// alive until the job has finished.
QCoro::Task<TrashOutcome> runTrashJob(
    QList<FileItem> items, bool uninstalling, TrashServices services, TrashHooks hooks, int batchSize)
{
    batchSize = std::max(1, batchSize);
    TrashOutcome outcome;
    OperationRecovery &journal = services.journal;
    ProgressCenter &progress = services.progress;

    QList<QUrl> urls;
    for (const FileItem &item : std::as_const(items))
        urls << item.url();
    const std::optional<FileOperationJournal> begun
        = co_await journal.beginOperation(RecoverableOperationKind::trash, urls);
    // Leaves before any progress activity exists, so there is nothing to finish; began stays false
    // to tell the caller.
    if (!begun)
        co_return outcome;
    outcome.began = true;
    const QUuid operation = begun->id;

    // The journal merged sources given twice; keep the first record of each.
    QHash<QUrl, qsizetype> firstIndex;
    // Walks backwards because insert replaces an earlier value, which leaves the lowest index in
    // place. For the URLs a, b, a the inserts run 2, 1, 0, and a ends up at 0.
    for (qsizetype i = urls.size() - 1; i >= 0; --i)
        firstIndex.insert(urls.at(i), i);
    // The work follows the order of the journal's entries, and an entry that matches none of the
    // given items is left out. From here on, counts and indexes refer to this list and not to the
    // items passed in.
    QList<FileItem> work;
    for (const RecoverableOperationItem &entry : begun->items) {
        // Taken out once used, so an entry given twice still yields one item.
        if (const auto found = firstIndex.constFind(QUrl::fromLocalFile(entry.sourcePath));
            found != firstIndex.cend()) {
            work << items.at(found.value());
            firstIndex.erase(found);
        }
    }
    const int count = int(work.size());
    // A negative size counts as 0, here and in completedBytes, so the two sums stay comparable.
    // Sizes of -1 and 4096 give 4096; a sum of 0 is passed on as no byte total at all.
    qint64 totalBytes = 0;
    for (const FileItem &item : std::as_const(work))
        totalBytes += qMax<qint64>(0, item.size);
    const ProgressHandle handle = progress.begin(trashProgressMessage(count, uninstalling), count,
        totalBytes > 0 ? std::optional<qint64>(totalBytes) : std::nullopt);

    auto record = std::make_shared<TrashRecord>();
    qint64 completedBytes = 0;
    const auto journalRefused = [](const QString &name) {
        return name + QCoreApplication::translate("TrashJob", ": recovery journal could not be updated");
    };
    // With 600 items and batches of 256, the starts are 0, 256 and 512, and the last batch holds
    // the remaining 88, since mid stops at the end of the list.
    for (int start = 0; start < count; start += batchSize) {
        if (handle.isCancelled()) {
            // Covers everything from this batch to the end. Earlier batches are already settled,
            // so leaving the loop still registers their undo step and finishes both the progress
            // and the journal.
            QList<QUrl> rest;
            for (int j = start; j < count; ++j)
                rest << work.at(j).url();
            co_await journal.markPendingItemsSkipped(operation, rest);
            break;
        }
        const QList<FileItem> batch = work.mid(start, batchSize);
        QStringList paths;
        for (const FileItem &item : batch)
            paths << item.url().toLocalFile();
        progress.update(handle, start, count, batch.first().name);

        // Every place of the batch is reserved and synced, then journaled in one synced write,
        // before any item moves there.
        QList<Trash::BatchItem> places = co_await awaitDetached(trashReserveAllStep(paths));
        // Only reserved items are announced. One that may have to be copied also names its
        // sidecar, so the journal knows both paths before anything is written to them.
        QList<ItemMark> announced;
        for (qsizetype k = 0; k < batch.size(); ++k) {
            const Trash::BatchItem &place = places.at(k);
            if (place.error.isEmpty()) {
                announced << ItemMark { batch.at(k).url(), RecoverableItemState::inProgress,
                    QUrl::fromLocalFile(place.place.trashPath),
                    place.place.sidecarPath.isEmpty()
                        ? std::nullopt
                        : std::optional<QUrl>(QUrl::fromLocalFile(place.place.sidecarPath)) };
            }
        }
        // With nothing announced the write is skipped and the batch runs on, so its reservation
        // errors are reported by the settling loop below. When the journal refuses, no item has
        // moved yet and giving the places back is enough.
        if (!announced.isEmpty() && !co_await journal.markItems(operation, announced)) {
            co_await awaitDetached(trashReleaseAllStep(places));
            QList<ItemMark> failed;
            for (qsizetype k = 0; k < batch.size(); ++k) {
                // These items were reserved but never moved; they get an error line and no retry.
                // Only those whose reservation failed are marked failed and offered again.
                if (places.at(k).error.isEmpty()) {
                    outcome.errorLines << journalRefused(batch.at(k).name);
                } else {
                    failed << ItemMark { batch.at(k).url(), RecoverableItemState::failed, std::nullopt, std::nullopt };
                    outcome.errorLines << batch.at(k).name + QStringLiteral(": ") + places.at(k).error;
                    outcome.failedURLs << batch.at(k).url();
                }
            }
            co_await journal.markItems(operation, failed);
            progress.update(handle, start + int(batch.size()), count, batch.last().name, int(record->pairs.size()),
                int(outcome.errorLines.size()), completedBytes);
            continue;
        }

        // The returned list replaces the old one, because the step works on a copy and errors from
        // the renames are found only in what it returns.
        places = co_await awaitDetached(trashRenameAllStep(places, paths));
        // Items the Trash takes by copy go one at a time: the journal learns that the copy is whole
        // before the source starts to go.
        QSet<qsizetype> unsettled;
        QSet<qsizetype> takenBack;
        for (qsizetype k = 0; k < batch.size(); ++k) {
            Trash::BatchItem &place = places[k];
            // An empty sidecar path means the batch rename has dealt with the item. What passes
            // this test has a reservation but has not been moved yet.
            if (!place.error.isEmpty() || place.place.sidecarPath.isEmpty())
                continue;
            progress.update(handle, start + int(k), count, batch.at(k).name, int(record->pairs.size()),
                int(outcome.errorLines.size()), completedBytes);
            try {
                if (co_await awaitDetached(trashRenameOrCopyStep(place.place, paths.at(k)))
                    == NoReplaceMove::Outcome::Copied) {
                    // The source may go only once the journal knows the copy is whole. If that
                    // cannot be recorded, the copy is taken back while the source is still
                    // complete.
                    if (!co_await journal.markItemCopied(operation, batch.at(k).url())) {
                        co_await awaitDetached(trashDiscardCopyStep(place.place));
                        outcome.errorLines << journalRefused(batch.at(k).name);
                        takenBack << k;
                        continue;
                    }
                    if (const std::optional<SourceLeft> left = co_await awaitDetached(removeSourceStep(paths.at(k)))) {
                        // The whole copy is in the Trash and the source, or a part of it, is still
                        // there: the item stays in progress, so recovery reports it and keeps both.
                        outcome.errorLines << trashedSourceNotRemovedLine(
                            batch.at(k).name, place.place.trashPath, paths.at(k), left->reason, left->partly);
                        unsettled << k;
                        continue;
                    }
                }
            } catch (const AppError &error) {
                // The error is stored in the place, so the settling loop reports this item just
                // like one that failed in the batch rename.
                place.error = error.message();
            }
        }

        QList<ItemMark> settled;
        for (qsizetype k = 0; k < batch.size(); ++k) {
            // Left out of the settling write, because any mark here would end the in-progress
            // state that recovery relies on. The item's error line has already been added, and it
            // counts neither as moved nor for retry.
            if (unsettled.contains(k))
                continue;
            const FileItem &item = batch.at(k);
            const Trash::BatchItem &place = places.at(k);
            // Checked before the error text, which is empty for these items: without this branch a
            // copy that was taken back would be recorded as completed and offered for undo.
            if (takenBack.contains(k)) {
                settled << ItemMark { item.url(), RecoverableItemState::failed, std::nullopt, std::nullopt };
            } else if (place.error.isEmpty()) {
                const QUrl trashURL = QUrl::fromLocalFile(place.place.trashPath);
                settled << ItemMark { item.url(), RecoverableItemState::completed, trashURL, std::nullopt };
                record->pairs << TrashRecord::Pair { item.url(), trashURL };
                completedBytes += qMax<qint64>(0, item.size);
            } else {
                settled << ItemMark { item.url(), RecoverableItemState::failed, std::nullopt, std::nullopt };
                outcome.errorLines << item.name + QStringLiteral(": ") + place.error;
                outcome.failedURLs << item.url();
            }
        }
        co_await journal.markItems(operation, settled);
        progress.update(handle, start + int(batch.size()), count, batch.last().name, int(record->pairs.size()),
            int(outcome.errorLines.size()), completedBytes);
    }

    const int done = int(record->pairs.size());
    // Stays 0 when nothing moved, and finish is then given 0 because no undo step was registered.
    quint64 undoStep = 0;
    if (done > 0) {
        undoStep = services.undo.registerFallible(uninstalling
                ? QCoreApplication::translate("TrashJob", "Uninstall App")
                : QCoreApplication::translate("TrashJob", "Delete"),
            recordAction(record, true, hooks.reportUndoProblem), recordAction(record, false, hooks.reportUndoProblem));
    }
    outcome.message = trashCompletionMessage(done, uninstalling);
    // Retry covers only the URLs in failedURLs, so items that merely have an error line, such as
    // one whose source could not be removed, are not moved a second time.
    if (!outcome.failedURLs.isEmpty() && hooks.retry)
        progress.registerRetry(handle, retryAction(hooks.retry, outcome.failedURLs));
    progress.finish(handle, outcome.message, done, int(outcome.errorLines.size()), undoStep);
    co_await journal.finishOperation(operation);
    co_return outcome;
}
