#include "operations/FolderTreeScan.h"

#include "core/SFTPAddress.h"
#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/LocalTreeWalk.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

#include <sys/stat.h>

namespace {

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Folders listed by one call: their requests are in flight together, and a stop is noticed
// between calls.
constexpr qsizetype foldersPerCall = 256;

} // namespace

namespace FolderTreeScan {

TreeScan scanLocal(const QString &root, Unreadable unreadable)
{
    TreeScan scan;
    const QString base = withTrailingSlash(root);
    LocalTreeWalk::Visitor visitor;
    visitor.entry = [&](const QString &path, const struct stat &info) {
        const QString relative = path.mid(base.size());
        if (relative.isEmpty())
            return;
        const bool isFolder = S_ISDIR(info.st_mode);
        const qint64 milliseconds = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
        scan.insert(relative,
            { QUrl::fromLocalFile(path), isFolder, isFolder ? 0 : qint64(info.st_size),
                QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC) });
    };
    visitor.unreadable = [unreadable](const QString &path, int error) {
        if (unreadable == Unreadable::fail)
            throw AppError(NativeNames::displayed(path) + QStringLiteral(": ") + systemErrorText(error));
    };
    try {
        LocalTreeWalk::walk(root, visitor);
    } catch (const AppError &) {
        if (unreadable == Unreadable::fail)
            throw;
    }
    return scan;
}

QCoro::Task<TreeScan> scanRemote(SFTPConnectionManager &manager, QUrl folder, std::shared_ptr<std::atomic<bool>> stop)
{
    // Level by level, so that the folders of a level are listed together rather than one round
    // trip after another.
    TreeScan scan;
    QList<QUrl> level { folder };
    QStringList prefixes { QString() };
    while (!level.isEmpty()) {
        QList<QUrl> below;
        QStringList belowPrefixes;
        for (qsizetype first = 0; first < level.size(); first += foldersPerCall) {
            if (stop && stop->load())
                throw CancelledError();
            QCoro::Task<QList<QList<SFTPRemoteItem>>> listing
                = manager.listDirectories(level.mid(first, foldersPerCall), false);
            const QList<QList<SFTPRemoteItem>> listings = co_await std::move(listing);
            for (qsizetype index = 0; index < listings.size(); ++index) {
                const QString &prefix = prefixes[first + index];
                for (const SFTPRemoteItem &item : listings[index]) {
                    if (item.isSymbolicLink || !PathNames::isSingleComponent(item.name))
                        continue;
                    const QString key = prefix.isEmpty() ? item.name : prefix + QLatin1Char('/') + item.name;
                    scan.insert(key, { item.url, item.isDirectory, item.size, item.modificationDate });
                    if (item.isDirectory) {
                        below << item.url;
                        belowPrefixes << key;
                    }
                }
            }
        }
        level = std::move(below);
        prefixes = std::move(belowPrefixes);
    }
    if (stop && stop->load())
        throw CancelledError();
    co_return scan;
}

QUrl appended(const QUrl &folder, const QString &relativePath)
{
    if (folder.isLocalFile())
        return QUrl::fromLocalFile(withTrailingSlash(folder.toLocalFile()) + relativePath);
    return SFTPAddress::withServerPath(
        folder, withTrailingSlash(SFTPAddress::absolutePath(SFTPAddress::serverPath(folder))) + relativePath);
}

} // namespace FolderTreeScan
