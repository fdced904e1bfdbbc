#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>

class SFTPConnectionManager;

// One item found below a scanned server folder.
struct TreeScanEntry {
    QUrl url;
    bool isDirectory = false;
    qint64 size = 0;
    QDateTime modificationDate; // UTC, whole seconds; invalid when none
};

// The items below a folder by relative path ("Photos/2024/a.jpg": no slash at either end).
using TreeScan = QHash<QString, TreeScanEntry>;

// The folder walks the compare tools share, local and on an SFTP server. Both leave out names
// beginning with "." and links (a server link to a folder is not entered); the server walk goes
// level by level.
namespace FolderTreeScan {

enum class Unreadable {
    fail, // an unreadable folder or entry ends the scan with AppError naming it
    passOver, // it is left out and the walk goes on
};

// Every item below `root` with its relative path and status. The tree is walked by several threads at
// once; `newVisit` is called on the calling thread once per thread, and each visit it returns is
// called from that thread only, so it may fill a table of its own without locks. Blocks and throws
// AppError naming the root when it cannot be opened and `unreadable` is fail (with fail, the first
// unreadable item met, after every thread has stopped); with passOver such a root has no items.
using EntryVisit = std::function<void(const QString &relativePath, const struct stat &info)>;
void walkLocal(const QString &root, Unreadable unreadable, const std::function<EntryVisit()> &newVisit);

// Lists the folders of a level together through `manager`, throwing the first listing failure, or
// CancelledError once `stop` is raised. Names a local disk could not take as one component (see
// PathNames::isSingleComponent) are left out with what they hold.
QCoro::Task<TreeScan> scanRemote(
    SFTPConnectionManager &manager, QUrl folder, std::shared_ptr<std::atomic<bool>> stop = {});

// `relativePath` below `folder`, local or on a server.
QUrl appended(const QUrl &folder, const QString &relativePath);

} // namespace FolderTreeScan
