#pragma once

#include "storage/DuplicateGroup.h"

#include <QList>
#include <QString>

#include <stop_token>

// Finds the regular files below a local folder that share their content: by size first, then by
// the SHA-256 of their first 64 KiB; of the files still alike, the first is read on and digested
// whole while the others are read beside it and compared byte for byte, so a set of copies costs
// one digest and one read of each file (a file that differs is digested whole on its own, so that
// it can still pair with another). Empty files, links, and names beginning with "." with all below
// them are left out; a folder that cannot be read is passed over. A file (a device and inode) is
// read once, with several hard links listed under each, but never under more paths than it has
// links: a name met again through a bind mount is the same name. A file that grows while the walk
// meets its names keeps the size it was first met with. Several files are read at once,
// in 1 MiB reads. Blocks: run it off the GUI thread.
namespace DuplicateScan {

inline constexpr qint64 startBytes = 64 * 1024;

// The groups, largest reclaimable bytes first. Throws AppError when the folder cannot be opened or
// a candidate cannot be read (nothing partial is returned), CancelledError once `stop` is
// requested (seen before each entry of the walk and each read).
QList<DuplicateGroup> findDuplicates(const QString &folder, std::stop_token stop = {});

} // namespace DuplicateScan
