#pragma once

#include "core/FileItem.h"

#include <QList>

#include <atomic>
#include <functional>

// What a listing tells of itself while it runs, so that a large folder can be shown before it is
// read whole. Shared between the threads that read, which call and write it, and the caller,
// which may read `entriesRead` at any time.
struct ListingProgress {
    // When both are set: once at most, the first `firstCount` entries in the place's own order,
    // built as the listing builds them, while the folder holds more. Called on a reading thread
    // before the listing returns; the listing then holds the same records first.
    qsizetype firstCount = 0;
    std::function<void(QList<FileItem>)> firstEntries;
    // Entries built so far; rises in steps of a few hundred.
    std::atomic<qsizetype> entriesRead = 0;
};
