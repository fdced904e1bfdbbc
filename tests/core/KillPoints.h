#pragma once

// Kill points of the crash-test helper: while armed, every call the process makes that changes a
// file or makes it durable (write or pwrite to a file, fsync, fdatasync, syncfs, rename, renameat,
// renameat2, unlink, unlinkat, rmdir, mkdir, link, symlink, copy_file_range, futimens, utimensat)
// is counted once it has returned, and the call that reaches `killAt` is followed by SIGKILL. The calls are caught by
// defining them in the helper executable, so the product code runs unchanged; they go on to the C
// library's own.
namespace KillPoints {

// `killAt` 0: count only.
void arm(int killAt);
// Stops counting; gives how many points passed.
int disarm();

// Whether `fd` is a regular file (in a file of its own, which may see the C library's headers).
bool isRegularFile(int fd);

} // namespace KillPoints
