#pragma once

#include <QtGlobal>

#include <functional>

// Small files that must reach the disk in the order they were changed in (the session, then the
// settings that say the session is whole), written off the calling thread: a sync of a stalled
// disk must never hold the window. One thread of their own runs the writes one after another.
namespace OrderedWrites {

// Runs `write` on the writes' thread after every write posted before it. Gives the write's
// number: each post's is one more than the one before.
quint64 post(std::function<void()> write);
// The number of the write posted last (0: none yet). A writer that gathers changes into one
// write adds to it only while nothing else was posted after it, so its changes keep their place.
quint64 lastPosted();

// Blocks until every write posted so far has run: at the end of the application (the
// application's own end waits too) and wherever a file must be on the disk before going on.
void waitForAll();

} // namespace OrderedWrites
