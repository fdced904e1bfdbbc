/*
 * Counts the living objects under one mutex: the first saves the limit in force, and the last
 * restores it.
 */
#include "platform/ImageAllocationLimit.h"

#include <QImageReader>

#include <mutex>

namespace {

std::mutex raisedLock;
int raisedCount = 0;
int limitFound = 0;

} // namespace

RaisedImageAllocationLimit::RaisedImageAllocationLimit(int megabytes)
{
    const std::lock_guard lock(raisedLock);
    if (raisedCount++ == 0)
        limitFound = QImageReader::allocationLimit();
    // A limit of 0 means none at all: nothing to raise.
    const int current = QImageReader::allocationLimit();
    // The limit only rises: if 256 is in force, asking for 512 sets 512, and a nested request for
    // 300 leaves it there.
    if (current != 0 && current < megabytes)
        QImageReader::setAllocationLimit(megabytes);
}

RaisedImageAllocationLimit::~RaisedImageAllocationLimit()
{
    const std::lock_guard lock(raisedLock);
    if (--raisedCount == 0)
        QImageReader::setAllocationLimit(limitFound);
}
