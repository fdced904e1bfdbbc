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
    QCoro::Task<std::optional<SFTPEntryAttributes>> lookingAtUpload = lookAt(client, entry.path);
    const std::optional<SFTPEntryAttributes> upload = co_await std::move(lookingAtUpload);
    bool uploadStays = upload && SFTPUploadSidecars::stillOurs(entry, *upload);
    const bool complete = upload && SFTPUploadSidecars::stillComplete(entry, *upload);
    QCoro::Task<std::optional<SFTPEntryAttributes>> lookingAtBackup = lookAt(client, entry.backup);
    const std::optional<SFTPEntryAttributes> backup = co_await std::move(lookingAtBackup);
    bool backupStays = backup && SFTPUploadSidecars::stillTheBackup(entry, *backup);
    if (backupStays) {
        // The old file was moved aside: the name is free unless the new contents took it already.
        bool installed = false;
        if (complete) {
            QCoro::Task<bool> installing = tookName(client, entry.path, entry.target, renameObserver);
            installed = co_await std::move(installing);
        }
        if (installed) {
            uploadStays = false;
        } else {
            QCoro::Task<bool> restoring = tookName(client, entry.backup, entry.target, renameObserver);
            if (co_await std::move(restoring))
                backupStays = false;
            else if (upload)
                co_return; // not installed, yet another item holds the name: both copies may be needed
        }
    }
    // The name holds whole contents now: the new ones (the upload is gone), or the old file, never
    // moved or put back (the backup is gone).
    if (backupStays) {
        QCoro::Task<void> removing = removeHiddenCopy(client, entry.backup);
        co_await std::move(removing);
    }
    if (uploadStays) {
        QCoro::Task<void> removing = removeHiddenCopy(client, entry.path);
        co_await std::move(removing);
    }
}
