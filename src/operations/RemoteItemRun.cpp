/*
 * Runs one asynchronous step per name in sequence, keeping a tally that feeds both the progress
 * activity and the return value. The activity is begun before the loop and finished after it on
 * every outcome of the steps, cancelling included.
 */
#include "operations/RemoteItemRun.h"

#include "core/ProgressCenter.h"
#include "remote/SFTPConnectionError.h"

QCoro::Task<RemoteItemTally> runRemoteItems(ProgressCenter &progress, QString title, QStringList names,
    std::function<QCoro::Task<void>(int)> step, std::function<QString(int)> finishedMessage,
    std::function<quint64()> registerUndo)
{
    RemoteItemTally tally;
    const int count = int(names.size());
    const ProgressHandle handle = progress.begin(title, count, std::nullopt);
    for (int i = 0; i < count; ++i) {
        // Read between items only, so a step already running is completed and counted.
        if (handle.isCancelled()) {
            tally.cancelled = true;
            break;
        }
        const QString &name = names.at(i);
        progress.update(handle, i, count, name, tally.succeeded, int(tally.errorLines.size()));
        std::exception_ptr failure;
        try {
            QCoro::Task<void> running = step(i);
            co_await std::move(running);
        } catch (...) {
            // Catching everything keeps one item's exception from ending the loop and leaving the
            // activity unfinished.
            failure = std::current_exception();
        }
        if (failure)
            tally.errorLines << name + QStringLiteral(": ") + errorDescription(failure);
        else
            ++tally.succeeded;
        progress.update(handle, i + 1, count, name, tally.succeeded, int(tally.errorLines.size()));
    }
    // Runs after a cancel too, so the items done by then can still be undone; it must come before
    // finish, which takes the id.
    const quint64 undoStep = registerUndo ? registerUndo() : 0;
    progress.finish(handle, finishedMessage(tally.succeeded), tally.succeeded, int(tally.errorLines.size()), undoStep);
    co_return tally;
}
