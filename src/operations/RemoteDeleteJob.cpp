#include "operations/RemoteDeleteJob.h"

#include "core/ProgressCenter.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>

QCoro::Task<RemoteDeleteOutcome> runRemoteDeleteJob(
    QList<FileItem> items, SFTPConnectionManager &connections, ProgressCenter &progress)
{
    RemoteDeleteOutcome outcome;
    const int count = int(items.size());
    const ProgressHandle handle = progress.begin(
        QCoreApplication::translate("RemoteDeleteJob", "Deleting %n remote item(s)…", nullptr, count), count,
        std::nullopt);
    for (int i = 0; i < count; ++i) {
        if (handle.isCancelled())
            break;
        const FileItem &item = items.at(i);
        progress.update(handle, i, count, item.name, outcome.deleted, int(outcome.errorLines.size()));
        std::exception_ptr failure;
        try {
            QCoro::Task<void> removing = connections.removeItem(item.url());
            co_await std::move(removing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            outcome.errorLines << item.name + QStringLiteral(": ") + errorDescription(failure);
        else
            ++outcome.deleted;
        progress.update(handle, i + 1, count, item.name, outcome.deleted, int(outcome.errorLines.size()));
    }
    progress.finish(handle,
        QCoreApplication::translate("RemoteDeleteJob", "Deleted %n remote item(s)", nullptr, outcome.deleted),
        outcome.deleted, int(outcome.errorLines.size()));
    co_return outcome;
}
