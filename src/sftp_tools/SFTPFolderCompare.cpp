#include "sftp_tools/SFTPFolderCompare.h"

#include "core/FileDigests.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

struct ComparedPath {
    QString relativePath;
    const TreeScanEntry *local = nullptr;
    const TreeScanEntry *remote = nullptr;
};

std::function<TreeScan()> localTreeAction(QString root)
{
    return [root] { return FolderTreeScan::scanLocal(root, FolderTreeScan::Unreadable::passOver); };
}

std::function<QString()> sha256Action(QUrl file)
{
    return [file] { return sha256HexDigest(file); };
}

std::function<void()> removeFolderQuietlyAction(QString folder)
{
    return [folder] { QDir(folder).removeRecursively(); };
}

std::function<QCoro::Task<bool>(QUrl, QUrl)> contentVerifier(SFTPConnectionManager *manager)
{
    return [manager](QUrl local, QUrl remote) { return SFTPFolderCompare::sameContents(*manager, local, remote); };
}

} // namespace

namespace SFTPFolderCompare {

std::optional<SFTPFolderSyncState> verdict(const TreeScanEntry *local, const TreeScanEntry *remote, bool verifyWithHash)
{
    using State = SFTPFolderSyncState;
    if (!remote)
        return State::localOnly;
    if (!local)
        return State::remoteOnly;
    if (local->isDirectory != remote->isDirectory)
        return State::typeConflict;
    if (local->isDirectory)
        return State::folder;
    if (local->size != remote->size)
        return State::changed;
    if (verifyWithHash)
        return std::nullopt;
    const QDateTime none = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime localDate = local->modificationDate.isValid() ? local->modificationDate : none;
    const QDateTime remoteDate = remote->modificationDate.isValid() ? remote->modificationDate : none;
    return qAbs(localDate.msecsTo(remoteDate)) < sameTimeToleranceMilliseconds ? State::same : State::changed;
}

QCoro::Task<QList<SFTPFolderSyncEntry>> classify(
    TreeScan local, TreeScan remote, Options options, std::function<QCoro::Task<bool>(QUrl local, QUrl remote)> verify)
{
    // Both sides keyed by their NFC form; the local side's spelling names the entry.
    QHash<QString, qsizetype> byKey;
    QList<ComparedPath> paths;
    paths.reserve(local.size() + remote.size());
    for (auto entry = local.cbegin(); entry != local.cend(); ++entry) {
        byKey.insert(entry.key().normalized(QString::NormalizationForm_C), paths.size());
        paths.append({ entry.key(), &entry.value(), nullptr });
    }
    for (auto entry = remote.cbegin(); entry != remote.cend(); ++entry) {
        const QString key = entry.key().normalized(QString::NormalizationForm_C);
        if (const auto found = byKey.constFind(key); found != byKey.cend()) {
            paths[*found].remote = &entry.value();
        } else {
            byKey.insert(key, paths.size());
            paths.append({ entry.key(), nullptr, &entry.value() });
        }
    }
    QList<QString> names;
    names.reserve(paths.size());
    for (const ComparedPath &path : std::as_const(paths))
        names.append(path.relativePath);
    QList<SFTPFolderSyncEntry> entries;
    entries.reserve(paths.size());
    for (qsizetype index : LocalizedOrder::sortedOrder(names)) {
        if (options.stop && options.stop->load())
            throw CancelledError();
        const ComparedPath &path = paths[index];
        const bool verifying = options.verifyWithHash && options.verifyWithHash();
        std::optional<SFTPFolderSyncState> state = verdict(path.local, path.remote, verifying);
        if (!state) {
            if (options.status)
                options.status(QStringLiteral("Verifying ") + path.relativePath + QChar(0x2026));
            QCoro::Task<bool> checking = verify(path.local->url, path.remote->url);
            state = co_await std::move(checking) ? SFTPFolderSyncState::same : SFTPFolderSyncState::changed;
        }
        SFTPFolderSyncEntry entry;
        entry.relativePath = path.relativePath;
        if (path.local)
            entry.localURL = path.local->url;
        if (path.remote)
            entry.remoteURL = path.remote->url;
        entry.state = *state;
        entry.isDirectory = *state == SFTPFolderSyncState::remoteOnly ? path.remote->isDirectory
            : *state == SFTPFolderSyncState::folder                   ? true
                                                                      : path.local->isDirectory;
        entries.append(std::move(entry));
    }
    co_return entries;
}

QCoro::Task<bool> sameContents(SFTPConnectionManager &manager, QUrl local, QUrl remote)
{
    const QString localDigest = co_await awaitDetached(sha256Action(local));
    QCoro::Task<QUrl> fetching = manager.downloadToTemporaryLocation(remote);
    const QUrl copy = co_await std::move(fetching);
    std::exception_ptr failure;
    QString remoteDigest;
    try {
        remoteDigest = co_await awaitDetached(sha256Action(copy));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await awaitDetached(removeFolderQuietlyAction(QFileInfo(copy.toLocalFile()).path()));
    if (failure)
        std::rethrow_exception(failure);
    co_return localDigest == remoteDigest;
}

QCoro::Task<QList<SFTPFolderSyncEntry>> compare(
    SFTPConnectionManager &manager, QUrl remoteFolder, QUrl localFolder, Options options)
{
    // Both scans start before either is awaited.
    QCoro::Task<TreeScan> localScan = awaitDetached(localTreeAction(localFolder.toLocalFile()));
    QCoro::Task<TreeScan> remoteScan = FolderTreeScan::scanRemote(manager, remoteFolder, options.stop);
    TreeScan local = co_await std::move(localScan);
    TreeScan remote = co_await std::move(remoteScan);
    QCoro::Task<QList<SFTPFolderSyncEntry>> classifying
        = classify(std::move(local), std::move(remote), options, contentVerifier(&manager));
    co_return co_await std::move(classifying);
}

} // namespace SFTPFolderCompare
