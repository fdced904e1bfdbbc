#pragma once

// A record of the calls a process makes that change files or make them durable, in the order they
// returned: one line per call, "<call>\t<path>[\t<second path>]" with the paths as the file system
// names them (a descriptor is named by its path). A write, pwrite or copy_file_range is a "write"
// naming the file it wrote; a write to a file whose name ends in ".jsonl" (the operation journal)
// adds the written line as a third field (the lines of a write that holds several joined by the
// record separator, 0x1E). Calls on pipes, sockets, devices (/dev but for /dev/shm) and /proc are
// left out. The calls are caught by defining them in the program that records (a helper, or a
// test program of its own), as the crash test's kill points are; they go on to the C library's own.
namespace CallTrace {

// Starts recording into a new file at `path`.
void start(const char *path);
void stop();

} // namespace CallTrace
