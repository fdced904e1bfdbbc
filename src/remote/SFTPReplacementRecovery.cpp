#include "remote/SFTPReplacementRecovery.h"

#include "remote/SSHConnection.h"

#include <QCoroFuture>

#include <optional>

namespace {

// What lstat shows at `path`; none when nothing is there. Throws only when the connection failed.
QCoro::Task<std::optional<SFTPEntryAttributes>> lookAt(std::shared_ptr<SSHConnection> client, QString path)
{
    QFuture<SFTPEntryAttributes> reading = client->attributes(path, false);
    try {
        co_return co_await reading;
    } catch (...) {
        if (!client->isAlive())
            throw;
    }
    co_return std::nullopt;
}

// Whether `from` took the name `to`: OpenSSH's rename never takes a name that another item has.
QCoro::Task<bool> tookName(std::shared_ptr<SSHConnection> client, QString from, QString to,
    std::function<void(const QString &, const QString &)> renameObserver)
{
    if (renameObserver)
        renameObserver(from, to);
    QFuture<bool> renaming = client->rename(from, to);
    try {
        co_await renaming;
        co_return true;
    } catch (...) {
        if (!client->isAlive())
            throw;
    }
    co_return false;
}

QCoro::Task<void> removeHiddenCopy(std::shared_ptr<SSHConnection> client, QString path)
{
    QFuture<bool> removing = client->removeFile(path);
    try {
        co_await removing;
    } catch (...) {
        // Gone already, or not ours to remove: either way nothing is left to do.
        if (!client->isAlive())
            throw;
    }
}

} // namespace

QCoro::Task<void> settleReplacement(SFTPUploadSidecars::Entry entry, std::shared_ptr<SSHConnection> client,
    std::function<void(const QString &, const QString &)> renameObserver)
{
    const std::optional<SFTPEntryAttributes> upload = co_await lookAt(client, entry.path);
    bool uploadStays = upload && SFTPUploadSidecars::stillOurs(entry, *upload);
    const bool complete = upload && SFTPUploadSidecars::stillComplete(entry, *upload);
    const std::optional<SFTPEntryAttributes> backup = co_await lookAt(client, entry.backup);
    bool backupStays = backup && SFTPUploadSidecars::stillTheBackup(entry, *backup);
    if (backupStays) {
        // The old file was moved aside: the name is free unless the new contents took it already.
        if (complete && co_await tookName(client, entry.path, entry.target, renameObserver))
            uploadStays = false;
        else if (co_await tookName(client, entry.backup, entry.target, renameObserver))
            backupStays = false;
        else if (upload)
            co_return; // not installed, yet another item holds the name: both copies may be needed
    }
    // The name holds whole contents now: the new ones (the upload is gone), or the old file, never
    // moved or put back (the backup is gone).
    if (backupStays)
        co_await removeHiddenCopy(client, entry.backup);
    if (uploadStays)
        co_await removeHiddenCopy(client, entry.path);
}
