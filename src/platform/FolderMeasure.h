#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// What a folder holds below it: every entry counted once, and the sizes of its regular files.
struct FolderSummary {
    qint64 itemCount = 0;
    qint64 totalBytes = 0;

    bool operator==(const FolderSummary &) const = default;
};

namespace FolderMeasure {

// Walks the local folder `path` (a final link is followed) and everything below it. Hidden entries
// (names beginning with ".") and all below them are left out; links are counted, never followed.
// The walk stays on the folder's own file system, as `du -x` does: a mount point inside (found in
// the mount table, a bind mount too) is counted as an entry but neither read nor entered, so "/"
// never walks /proc or another disk, and a hung network mount inside does not hold the walk.
// Folders that cannot be read count as entries with nothing below them; an unreadable `path` gives
// 0 and 0. `shouldStop` is asked before every entry; once it answers true the walk ends with what
// it counted so far. Blocks for as long as the tree takes to walk: run it on the thread pool.
FolderSummary measureFolder(const QString &path, const std::function<bool()> &shouldStop = {});

// The birth time of the local entry at `path` itself (a final link is not followed), from statx;
// none when the file system does not record one or the entry cannot be read.
std::optional<QDateTime> birthTime(const QString &path);

} // namespace FolderMeasure
