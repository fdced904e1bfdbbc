#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <optional>

// A depth-first walk over open folder descriptors. Each folder's entries are read whole, with their
// d_type, when it is opened, so most entries need no call of their own, and the calls an entry does
// need (fstatat, readlinkat, openat) go through its folder's descriptor, never a path.
namespace FolderWalk {

struct Folder {
    UniqueFd descriptor;
    QByteArray records;
    qsizetype next = 0;
    QString path; // ends with "/"
    int depth = 0;
};

// Opens `name` in the folder `parent` (AT_FDCWD for a path) and reads its entries. Inside the walk
// a link that took a folder's name since its entry was read is not entered (O_NOFOLLOW). Null, with
// errno set, when the folder cannot be opened or read.
std::optional<Folder> open(int parent, const char *name, QString path, int depth);

// The next entry of `folder` other than "." and "..", or null at its end.
const dirent64 *nextEntry(Folder &folder);

} // namespace FolderWalk
