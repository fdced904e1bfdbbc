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

#include <memory>

namespace {

std::function<bool()> recordAction(
    std::shared_ptr<TrashRecord> record, bool undo, std::function<void(const QString &)> report)
{
    if (undo)
        return fallibleStep([record] { return record->undo(); },
            QCoreApplication::translate("TrashJob", "Undo could not restore all items:\n"), std::move(report));
    return fallibleStep([record] { return record->redo(); },
        QCoreApplication::translate("TrashJob", "Redo could not move all items to Trash:\n"), std::move(report));
}

} // namespace

QCoro::Task<TrashOutcome> runTrashJob(QList<FileItem> items, bool uninstalling, TrashServices services, TrashHooks hooks)
{
    TrashOutcome outcome;
    OperationRecovery &journal = services.journal;
    ProgressCenter &progress = services.progress;

    QList<QUrl> urls;
    for (const FileItem &item : std::as_const(items))
        urls << item.url();
    const std::optional<FileOperationJournal> begun = co_await journal.beginOperation(RecoverableOperationKind::trash, urls);
    if (!begun)
        co_return outcome;
    outcome.began = true;
    const QUuid operation = begun->id;

    // The journal merged sources given twice; keep the first record of each.
    QHash<QUrl, qsizetype> firstIndex;
    for (qsizetype i = urls.size() - 1; i >= 0; --i)
        firstIndex.insert(urls.at(i), i);
    QList<FileItem> work;
    for (const RecoverableOperationItem &entry : begun->items) {
        // Taken out once used, so an entry given twice still yields one item.
        if (const auto found = firstIndex.constFind(QUrl::fromLocalFile(entry.sourcePath)); found != firstIndex.cend()) {
            work << items.at(found.value());
            firstIndex.erase(found);
        }
    }
    const int count = int(work.size());
    qint64 totalBytes = 0;
    for (const FileItem &item : std::as_const(work))
        totalBytes += qMax<qint64>(0, item.size);
    const ProgressHandle handle = progress.begin(trashProgressMessage(count, uninstalling), count,
        totalBytes > 0 ? std::optional<qint64>(totalBytes) : std::nullopt);

    auto record = std::make_shared<TrashRecord>();
    qint64 completedBytes = 0;
    for (int i = 0; i < count; ++i) {
        const FileItem &item = work.at(i);
        const QUrl url = item.url();
        if (handle.isCancelled()) {
            QList<QUrl> rest;
            for (int j = i; j < count; ++j)
                rest << work.at(j).url();
            co_await journal.markPendingItemsSkipped(operation, rest);
            break;
        }
        progress.update(handle, i, count, item.name);

        // The place in the Trash is reserved and journaled before the item moves there.
        Trash::Reservation place;
        std::optional<QString> failure;
        try {
            place = co_await awaitDetached(trashReservationStep(url.toLocalFile()));
        } catch (const AppError &error) {
            failure = error.message();
        }
        const QUrl trashURL = QUrl::fromLocalFile(place.trashPath);
        if (!failure) {
            if (!co_await journal.markItemInProgress(operation, url, trashURL)) {
                co_await awaitDetached(trashReleaseStep(place));
                outcome.errorLines
                    << item.name + QCoreApplication::translate("TrashJob", ": recovery journal could not be updated");
                continue;
            }
            try {
                co_await awaitDetached(trashMoveStep(place, url.toLocalFile()));
            } catch (const AppError &error) {
                failure = error.message();
            }
        }
        if (failure) {
            co_await journal.setItemState(operation, url, RecoverableItemState::failed);
            outcome.errorLines << item.name + QStringLiteral(": ") + *failure;
            outcome.failedURLs << url;
        } else {
            record->pairs << TrashRecord::Pair { url, trashURL };
            co_await journal.markItemCompleted(operation, url, std::nullopt, trashURL);
            completedBytes += qMax<qint64>(0, item.size);
        }
        progress.update(handle, i + 1, count, item.name, int(record->pairs.size()), int(outcome.errorLines.size()),
            completedBytes);
    }

    const int done = int(record->pairs.size());
    quint64 undoStep = 0;
    if (done > 0) {
        undoStep = services.undo.registerFallible(uninstalling ? QCoreApplication::translate("TrashJob", "Uninstall App") : QCoreApplication::translate("TrashJob", "Delete"),
            recordAction(record, true, hooks.reportUndoProblem), recordAction(record, false, hooks.reportUndoProblem));
    }
    outcome.message = trashCompletionMessage(done, uninstalling);
    if (!outcome.failedURLs.isEmpty() && hooks.retry)
        progress.registerRetry(handle, retryAction(hooks.retry, outcome.failedURLs));
    progress.finish(handle, outcome.message, done, int(outcome.errorLines.size()), undoStep);
    co_await journal.finishOperation(operation);
    co_return outcome;
}
