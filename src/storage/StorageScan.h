#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One file or folder of a scan's largest lists.
struct StorageScanItem {
    QUrl url;
    qint64 logicalBytes = 0;
    qint64 allocatedBytes = 0;
    bool isDirectory = false;

    QString id() const { return url.path(); }
    // What stands for the item's size: allocated space, or the logical size where none is reported.
    qint64 effectiveBytes() const { return allocatedBytes > 0 ? allocatedBytes : logicalBytes; }
    bool operator==(const StorageScanItem &) const = default;
};

// The files of one extension (".jpg") or of none ("No Extension").
struct StorageCategory {
    QString name;
    qint64 bytes = 0;
    qint64 fileCount = 0;

    bool operator==(const StorageCategory &) const = default;
};

// Where the space of one folder tree goes.
struct StorageScanResult {
    QUrl rootURL;
    qint64 logicalBytes = 0;
    qint64 allocatedBytes = 0;
    qint64 fileCount = 0;
    // Folders below the root; the root is not one of them.
    qint64 folderCount = 0;
    // Folders that could not be read and entries whose status could not be read.
    qint64 skippedCount = 0;
    std::optional<qint64> volumeTotalBytes;
    std::optional<qint64> volumeAvailableBytes;
    // Largest first, at most `listLimit` each; a folder's sizes hold everything below it.
    QList<StorageScanItem> largestFolders;
    QList<StorageScanItem> largestFiles;
    // Every extension met, largest first.
    QList<StorageCategory> categories;

    qint64 effectiveBytes() const { return allocatedBytes > 0 ? allocatedBytes : logicalBytes; }
};

namespace StorageScan {

inline constexpr qsizetype listLimit = 500;

// Measures the local folder `path` and everything below it: st_size is the logical size,
// st_blocks × 512 the allocated one, and a file (a device and inode) met again under another
// path, a hard link or a bind mount, adds nothing. Links are never followed; hidden entries are
// left out unless `includeHidden`; folders on another file system and mount points (a bind mount
// too) are left out with `stayOnVolume`. Throws AppError when `path` is no folder,
// CancelledError once `keepGoing` says no (asked before each entry). Blocks: run it off the GUI
// thread.
StorageScanResult scanFolder(
    const QString &path, bool includeHidden, bool stayOnVolume, const std::function<bool()> &keepGoing = {});

} // namespace StorageScan
