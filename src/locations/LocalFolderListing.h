#pragma once

#include "core/FileItem.h"
#include "locations/ListingProgress.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One level of a local folder read into `FileItem`s, in the order the file system returns the
// entries. Exactly one of the two carries information: the items, or the error text of a
// folder that could not be read (then no items).
struct LocalFolderListing {
    QList<FileItem> items;
    std::optional<QString> errorText;
    // Only from `readHead`: whether the folder holds entries beyond `items`, and how many entries
    // were taken from it (the ones kept, the one that showed there are more, and skipped hidden ones).
    bool hasMore = false;
    qsizetype entriesRead = 0;

    // Reads `folder` (an absolute path). Hidden entries (names beginning with ".") are left out
    // unless `includeHidden`. Blocking: the names are read first, then each entry costs one
    // fstatat and one extended-attribute probe (both from the open folder where the kernel allows)
    // and, for links, the link's resolution; those calls run in parallel on the parallel-work pool
    // (see ParallelWork.h), which any thread may wait on. Names are decoded as UTF-8 with a
    // leading byte-order mark kept; a name that is not UTF-8 keeps its bytes in the item's path
    // (see platform/NativeNames.h), so every item names its file. Run it off the GUI thread.
    // `shouldStop` is asked before each
    // few hundred entries, possibly from several threads at once; once it answers true the read
    // ends early with no items. `progress`, when given, counts the entries built and receives the
    // first entries of a folder that holds more than it asks for, built before the rest of the
    // names are read (see ListingProgress.h).
    static LocalFolderListing read(const QString &folder, bool includeHidden,
        const std::function<bool()> &shouldStop = {}, ListingProgress *progress = nullptr);

    // The first `limit` entries that the file system enumerates, built as `read` builds them,
    // and whether there are more: the folder is read in small pieces and no further than the
    // entry after the last one kept, so a folder of any size costs the same. Blocking.
    static LocalFolderListing readHead(const QString &folder, bool includeHidden, qsizetype limit);
};
