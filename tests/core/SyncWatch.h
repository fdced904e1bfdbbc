#pragma once

#include <string>
#include <vector>

// The fsync and fdatasync calls of the test process, caught by defining them in the test program
// (they go on to the C library's own): which file each synced and whether the main thread made it.
// A hold stands for a stalled disk: a sync on another thread waits until it is let go; one on the
// main thread is only recorded, so a fault shows as a failure, not a hung test.
namespace SyncWatch {

struct Call {
    std::string path; // as the file system names the file at the sync
    bool onMainThread = false;
};

// Forgets earlier calls and records from now on; the calling thread is the main thread.
void start();
std::vector<Call> calls();

void hold();
void letGo();

} // namespace SyncWatch
