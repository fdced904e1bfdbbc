#include "sftp_tools/SFTPFolderCompare.h"

#include "core/FileDigests.h"
#include "operations/FolderTreeScan.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

using State = SFTPFolderSyncState;

// What a verdict reads of one side's item.
struct Stamp {
    bool isDirectory = false;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since 1970
};

struct LocalItem {
    QString relativePath;
    Stamp stamp;
};

// The local tree keyed and ordered while the server is still listing, so that only the server's
// side is left once its last answer is in.
struct LocalSide {
    std::vector<LocalItem> items;
    QHash<QString, qsizetype> byKey; // NFC form of the path -> index in items
    std::optional<LocalizedOrder::ParallelSortKeys> keys;
    std::vector<qsizetype> order; // indexes of items in file-manager order
};

// The entries in list order, each with its verdict from sizes and times, and the indexes of the
// equal-size files, whose verdict the digests give instead when verification is on.
struct Paired {
    QList<SFTPFolderSyncEntry> entries;
    std::vector<qsizetype> equalSizes;
};

// Dates a server did not send count as the first day of year 1, so they never match a real one.
qint64 millisecondsOf(const QDateTime &date)
{
    static const qint64 none = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return date.isValid() ? date.toMSecsSinceEpoch() : none;
}

Stamp stampOf(const TreeScanEntry &remote)
{
    return { remote.isDirectory, remote.size, millisecondsOf(remote.modificationDate) };
}

// Equal-size files are judged by their times here.
State verdict(const Stamp &local, const Stamp &remote)
{
    if (local.isDirectory != remote.isDirectory)
        return State::typeConflict;
    if (local.isDirectory)
        return State::folder;
    if (local.size != remote.size)
        return State::changed;
    return qAbs(local.modified - remote.modified) < SFTPFolderCompare::sameTimeToleranceMilliseconds ? State::same
                                                                                                     : State::changed;
}

// Ties between paths that collate alike go to their code units: a total order.
bool ordersBefore(const char *keyA, const QString &a, const char *keyB, const QString &b)
{
    const int byKey = LocalizedOrder::SortKeyTable::compareKeys(keyA, keyB);
    return byKey != 0 ? byKey < 0 : a < b;
}

std::shared_ptr<const LocalSide> scanLocalSide(const QString &root)
{
    std::vector<std::unique_ptr<std::vector<LocalItem>>> parts;
    FolderTreeScan::walkLocal(root, FolderTreeScan::Unreadable::passOver, [&] {
        auto *part = parts.emplace_back(std::make_unique<std::vector<LocalItem>>()).get();
        return [part](const QString &relative, const struct stat &info) {
            const bool isFolder = S_ISDIR(info.st_mode);
            const qint64 milliseconds = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
            part->push_back({ relative, { isFolder, isFolder ? 0 : qint64(info.st_size), milliseconds } });
        };
    });
    auto side = std::make_shared<LocalSide>();
    std::size_t count = 0;
    for (const auto &part : parts)
        count += part->size();
    side->items.reserve(count);
    for (const auto &part : parts)
        std::move(part->begin(), part->end(), std::back_inserter(side->items));
    const auto &items = side->items;
    side->byKey.reserve(qsizetype(items.size()));
    for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
        side->byKey.insert(items[i].relativePath.normalized(QString::NormalizationForm_C), i);
    side->keys.emplace(
        qsizetype(items.size()), [&items](qsizetype i) -> const QString & { return items[i].relativePath; });
    side->order.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        side->order[i] = qsizetype(i);
    const LocalizedOrder::ParallelSortKeys &keys = *side->keys;
    std::sort(side->order.begin(), side->order.end(), [&](qsizetype a, qsizetype b) {
        return ordersBefore(keys.key(a), items[a].relativePath, keys.key(b), items[b].relativePath);
    });
    return side;
}

std::function<std::shared_ptr<const LocalSide>()> localSideAction(QString root)
{
    return [root] { return scanLocalSide(root); };
}

// Matches the server's items to the local ones and lays the entries out in list order.
Paired pair(const LocalSide &local, const TreeScan &remote, const std::atomic<bool> *stop)
{
    // The server's item of each local one, with its spelling of the path.
    std::vector<std::pair<const QString *, const TreeScanEntry *>> remoteOf(local.items.size());
    // Server paths with no local match, by NFC form: the first spelling met names the entry.
    QList<QString> onlyPaths;
    std::vector<const TreeScanEntry *> onlyItems;
    QHash<QString, qsizetype> onlyByKey;
    for (auto entry = remote.cbegin(); entry != remote.cend(); ++entry) {
        const QString key = entry.key().normalized(QString::NormalizationForm_C);
        if (const auto found = local.byKey.constFind(key); found != local.byKey.cend()) {
            remoteOf[std::size_t(*found)] = { &entry.key(), &entry.value() };
        } else if (const auto seen = onlyByKey.constFind(key); seen != onlyByKey.cend()) {
            onlyItems[std::size_t(*seen)] = &entry.value();
        } else {
            onlyByKey.insert(key, onlyPaths.size());
            onlyPaths.append(entry.key());
            onlyItems.push_back(&entry.value());
        }
    }
    if (stop && stop->load())
        throw CancelledError();
    LocalizedOrder::SortKeyTable onlyKeys;
    onlyKeys.reserve(onlyPaths.size(), 32);
    for (const QString &path : std::as_const(onlyPaths))
        onlyKeys.append(path);
    std::vector<qsizetype> onlyOrder(std::size_t(onlyPaths.size()));
    for (std::size_t i = 0; i < onlyOrder.size(); ++i)
        onlyOrder[i] = qsizetype(i);
    std::sort(onlyOrder.begin(), onlyOrder.end(), [&](qsizetype a, qsizetype b) {
        return ordersBefore(onlyKeys.key(a), onlyPaths[a], onlyKeys.key(b), onlyPaths[b]);
    });

    Paired paired;
    paired.entries.reserve(qsizetype(local.order.size() + onlyOrder.size()));
    const auto appendLocal = [&](qsizetype index) {
        const LocalItem &item = local.items[std::size_t(index)];
        const auto [otherPath, other] = remoteOf[std::size_t(index)];
        SFTPFolderSyncEntry entry;
        entry.localPath = item.relativePath;
        entry.isDirectory = item.stamp.isDirectory;
        if (other) {
            const Stamp remoteStamp = stampOf(*other);
            // One text for both sides where they spell the path alike.
            entry.remotePath = *otherPath == item.relativePath ? item.relativePath : *otherPath;
            entry.state = verdict(item.stamp, remoteStamp);
            if (!item.stamp.isDirectory && !remoteStamp.isDirectory && item.stamp.size == remoteStamp.size)
                paired.equalSizes.push_back(paired.entries.size());
        } else {
            entry.state = State::localOnly;
        }
        paired.entries.append(std::move(entry));
    };
    const auto appendRemoteOnly = [&](qsizetype index) {
        SFTPFolderSyncEntry entry;
        entry.remotePath = onlyPaths[index];
        entry.state = State::remoteOnly;
        entry.isDirectory = onlyItems[std::size_t(index)]->isDirectory;
        paired.entries.append(std::move(entry));
    };
    // Both sides are ordered already: one merge.
    auto localNext = local.order.cbegin();
    auto onlyNext = onlyOrder.cbegin();
    while (localNext != local.order.cend() || onlyNext != onlyOrder.cend()) {
        if (onlyNext == onlyOrder.cend()
            || (localNext != local.order.cend()
                && ordersBefore(local.keys->key(*localNext), local.items[std::size_t(*localNext)].relativePath,
                    onlyKeys.key(*onlyNext), onlyPaths[*onlyNext])))
            appendLocal(*localNext++);
        else
            appendRemoteOnly(*onlyNext++);
    }
    return paired;
}

std::function<Paired()> pairAction(
    std::shared_ptr<const LocalSide> local, TreeScan remote, std::shared_ptr<std::atomic<bool>> stop)
{
    return [local = std::move(local), remote = std::move(remote), stop = std::move(stop)] {
        return pair(*local, remote, stop.get());
    };
}

std::function<QString()> sha256Action(QUrl file)
{
    return [file] { return sha256HexDigest(file); };
}

std::function<void()> removeFolderQuietlyAction(QString folder)
{
    return [folder] { QDir(folder).removeRecursively(); };
}

} // namespace

namespace SFTPFolderCompare {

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
    QCoro::Task<std::shared_ptr<const LocalSide>> localScan = awaitDetached(localSideAction(localFolder.toLocalFile()));
    QCoro::Task<TreeScan> remoteScan = FolderTreeScan::scanRemote(manager, remoteFolder, options.stop);
    std::shared_ptr<const LocalSide> local = co_await std::move(localScan);
    TreeScan remote = co_await std::move(remoteScan);
    Paired paired = co_await awaitDetached(pairAction(std::move(local), std::move(remote), options.stop));
    // One pair at a time in list order; whether to verify is read before each, so that a change
    // during a compare reaches the pairs not yet done.
    for (const qsizetype index : paired.equalSizes) {
        if (options.stop && options.stop->load())
            throw CancelledError();
        if (!options.verifyWithHash || !options.verifyWithHash())
            continue;
        SFTPFolderSyncEntry &entry = paired.entries[index];
        if (options.status)
            options.status(QStringLiteral("Verifying ") + entry.relativePath() + QChar(0x2026));
        QCoro::Task<bool> checking
            = sameContents(manager, *entry.localURL(localFolder), *entry.remoteURL(remoteFolder));
        entry.state = co_await std::move(checking) ? State::same : State::changed;
    }
    if (options.stop && options.stop->load())
        throw CancelledError();
    co_return std::move(paired.entries);
}

} // namespace SFTPFolderCompare
