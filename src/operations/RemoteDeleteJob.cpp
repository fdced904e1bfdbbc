/*
 * Deletes remote items by handing runRemoteItems a step that removes the item at a given index.
 * That loop does the progress, cancelling and error lines; this code supplies the texts and
 * reduces the tally to a count and the lines.
 */
#include "operations/RemoteDeleteJob.h"

#include "operations/RemoteItemRun.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

namespace {

// Built outside the coroutine (see DetachedTask.h on lambda captures).
std::function<QCoro::Task<void>(int)> removeStep(QList<FileItem> items, SFTPConnectionManager &connections)
{
    // The list is captured by value since the step outlives this call; the connection manager is
    // only referenced and must outlive the job.
    return [items, &connections](int i) { return connections.removeItem(items.at(i).url()); };
}

QString deletedMessage(int deleted)
{
    return QCoreApplication::translate("RemoteDeleteJob", "Deleted %n remote item(s)", nullptr, deleted);
}

} // namespace

QCoro::Task<RemoteDeleteOutcome> runRemoteDeleteJob(
    QList<FileItem> items, SFTPConnectionManager &connections, ProgressCenter &progress)
{
    QStringList names;
    // Names keep the order of the items, because the loop uses one index for both the name and the
    // step.
    for (const FileItem &item : std::as_const(items))
        names << item.name;
    QCoro::Task<RemoteItemTally> running = runRemoteItems(progress,
        QCoreApplication::translate("RemoteDeleteJob", "Deleting %n remote item(s)…", nullptr, int(items.size())),
        names, removeStep(items, connections), deletedMessage);
    const RemoteItemTally tally = co_await std::move(running);
    co_return RemoteDeleteOutcome { tally.succeeded, tally.errorLines };
}
