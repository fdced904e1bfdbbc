#include "platform/FolderMeasure.h"

#include "platform/MountTable.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

struct ListingCloser {
    void operator()(DIR *listing) const { closedir(listing); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

Listing openListing(int folder)
{
    DIR *listing = fdopendir(folder);
    if (!listing)
        close(folder);
    return Listing(listing);
}

// One folder of the walk. `path` is known only while mount points lie below the folder.
struct Level {
    Listing listing;
    QByteArray path;
};

QByteArray childPath(const QByteArray &folder, const char *name)
{
    return folder == "/" ? folder + name : folder + '/' + name;
}

bool holdsMountPoints(const QByteArray &folder, const QList<QByteArray> &mountPoints)
{
    const QByteArray prefix = folder == "/" ? folder : folder + '/';
    return std::any_of(
        mountPoints.cbegin(), mountPoints.cend(), [&](const QByteArray &point) { return point.startsWith(prefix); });
}

} // namespace

namespace FolderMeasure {

FolderSummary measureFolder(const QString &path, const std::function<bool()> &shouldStop)
{
    FolderSummary summary;
    const int root = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat rootInfo { };
    if (root < 0 || fstat(root, &rootInfo) != 0) {
        if (root >= 0)
            close(root);
        return summary;
    }
    // A mount point is found in the mount table, never by a stat of it: the stat of a hung
    // network mount would hold the walk for ever.
    const QByteArray rootPath = MountTable::pathOfOpenFolder(root);
    const QList<QByteArray> mountPoints
        = rootPath.isEmpty() ? QList<QByteArray>() : MountTable::read().mountPointsInside(rootPath);
    // Depth first with one open listing per level: descriptors grow with the depth of the tree,
    // never with the number of folders in it, and no path is built or resolved again (but below
    // a folder that holds mount points).
    std::vector<Level> levels;
    if (Listing listing = openListing(root))
        levels.push_back({ std::move(listing), holdsMountPoints(rootPath, mountPoints) ? rootPath : QByteArray() });
    while (!levels.empty()) {
        if (shouldStop && shouldStop())
            break;
        DIR *listing = levels.back().listing.get();
        const dirent *entry = readdir(listing);
        if (!entry) {
            levels.pop_back();
            continue;
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        ++summary.itemCount;
        QByteArray entryPath;
        if (!levels.back().path.isEmpty()) {
            entryPath = childPath(levels.back().path, entry->d_name);
            if (mountPoints.contains(entryPath))
                continue;
        }
        struct stat info { };
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode))
            summary.totalBytes += info.st_size;
        else if (S_ISDIR(info.st_mode) && info.st_dev == rootInfo.st_dev) {
            const int child = openat(dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                if (Listing opened = openListing(child)) {
                    const bool holds = !entryPath.isEmpty() && holdsMountPoints(entryPath, mountPoints);
                    levels.push_back({ std::move(opened), holds ? entryPath : QByteArray() });
                }
            }
        }
    }
    return summary;
}

std::optional<QDateTime> birthTime(const QString &path)
{
    struct statx info { };
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0
        || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(info.stx_btime.tv_sec) * 1000 + info.stx_btime.tv_nsec / 1000000, Qt::UTC);
}

} // namespace FolderMeasure
