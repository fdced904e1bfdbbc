#pragma once

#include <QString>

#include <functional>
#include <sys/stat.h>

// The local walk the compare and duplicate tools share: depth first over FolderWalk, every call
// through the folder's descriptor, a folder reported before what it holds. Links are never
// reported or followed (a final link of the root is); names beginning with "." and all below them
// are left out unless asked for. Blocks: run it off the GUI thread.
namespace LocalTreeWalk {

struct Visitor {
    // Every entry below the root that is not a link: `path` is its full path text.
    std::function<void(const QString &path, const struct stat &info)> entry;
    // A folder below the root that could not be opened or read, or an entry whose status could
    // not be read, with the errno; may throw to end the walk.
    std::function<void(const QString &path, int error)> unreadable;
    // Asked before each entry; the walk ends once it says no.
    std::function<bool()> keepGoing = {};
    // Names beginning with "." are walked as well.
    bool includeHidden = false;
};

// Throws AppError naming the root and the system's reason when the root cannot be opened.
void walk(const QString &root, const Visitor &visitor);

} // namespace LocalTreeWalk
