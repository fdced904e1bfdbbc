#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

// A walk over a local folder tree that spreads its subtrees over the parallel-work pool, built on
// FolderWalk (entries read whole, every call through the folder's descriptor). Each worker reports
// to a visitor of its own, so a visitor keeps its tables without locks and the caller merges them
// once the walk has ended. Links are reported as nothing and never followed.
namespace ParallelFolderWalk {

struct Options {
    // Entries whose names begin with "." and everything below them are left out when false.
    bool includeHidden = true;
    // Folders on another file system than the root (another st_dev), and mount points, are
    // neither reported nor entered. The mount table names the mount points, read once when the
    // walk starts: a bind mount shares its file system's device.
    bool stayOnDevice = false;
    // Asked before each entry; once it says no, every worker stops at its next entry.
    std::function<bool()> keepGoing = {};
    // Entries that are neither folders nor links (pipes, sockets, devices) go to `file` as well.
    bool everyKind = false;
    // Paths are given below the root ("a/b"), without the root's own text.
    bool relativePaths = false;
};

class Visitor {
public:
    virtual ~Visitor() = default;
    // A folder below the root, `path` without a final "/". On the same visitor the regular files
    // directly inside it follow at once, before any other folder: a visitor may keep a pointer to
    // the folder's totals until its next `folder`. The root itself is never reported; its files
    // come before any folder of the visitor that walks it.
    virtual void folder(const QString &path, const struct stat &info) = 0;
    // A regular file (any entry but a folder or link with `everyKind`); `folderPath` ends with "/"
    // (or is empty for the root with `relativePaths`) and `name` is the entry's name as its bytes.
    virtual void file(const QString &folderPath, const char *name, const struct stat &info) = 0;
    // A folder that could not be opened or read (after its `folder`), or an entry whose status
    // could not be read, with the errno. `path` is the item's path text.
    virtual void unreadable(const QString &path, int error) = 0;
};

// Walks `root` (a path text of a folder; a final link is followed) with one visitor per worker,
// made by `newVisitor` on the calling thread, and returns them once every worker has ended. A root
// that cannot be opened is reported unreadable. Whether `keepGoing` stopped it is for the caller
// to ask again. Blocks: run it off the GUI thread.
std::vector<std::unique_ptr<Visitor>> walk(
    const QString &root, const Options &options, const std::function<std::unique_ptr<Visitor>()> &newVisitor);

} // namespace ParallelFolderWalk
