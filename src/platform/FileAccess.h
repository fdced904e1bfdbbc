#pragma once

#include "platform/UniqueFd.h"

#include <QString>

#include <cstddef>

// Opening local files safely. Every function throws AppError with a translated text that names
// the file; nothing here ever blocks on something that is not a regular file.
namespace FileAccess {

// Opens `path` for blocking reads. Links are followed, and the object finally opened must be a
// regular file: a folder, a FIFO, a device or a socket is refused at once. The open itself is
// non-blocking (a FIFO without a writer would otherwise wait for ever), the type is checked with
// fstat on the opened descriptor (so a swapped path cannot slip past), and only then is the
// descriptor put back into blocking mode.
UniqueFd openForReading(const QString &path);

// A path that opens the very file `file` is open on (/proc/self/fd/N), for readers that take a
// path only: a name swapped after the check is never read through it.
QString pathOfOpenFile(const UniqueFd &file);

// Reads up to `size` bytes into `buffer` with one read(2), retried on EINTR. Returns the count,
// 0 at the end of the file. `path` only names the file in the error.
std::size_t readChunk(const UniqueFd &file, char *buffer, std::size_t size, const QString &path);

// Creates `path` as a new, empty file open for writing. O_EXCL|O_NOFOLLOW: an existing file or a
// link at `path` is never opened or followed, the call fails instead. The mode is 0600 inside the
// private temporary base (nobody else may read what the app keeps there) and 0666 less the
// umask elsewhere, as for any new file the user makes.
UniqueFd createExclusive(const QString &path);

// The permission bits createExclusive gives a new file at `path`: 0600 inside the private
// temporary base, userFileMode() elsewhere. For files made private first and opened up later.
unsigned newFileMode(const QString &path);

// The mode a new file of the user gets outside the private base: 0666 less the process umask (read
// from /proc/self/status, since umask(2) cannot be read without changing it; 022 when unknown).
// For files made privately and then handed over to the user's folders.
unsigned userFileMode();

// Copies everything from the offset of `from` on to the offset of `to`, both advanced by what was
// copied: copy_file_range where the kernel can, plain reads and writes where it cannot (across
// file systems on older kernels, some file systems). Gives 0, or the errno of the failure.
int copyRest(int from, int to);

// Whether the open files `a` and `b` hold the same bytes from `offset` to both their ends. Reads
// with pread, so neither offset moves; a read that fails counts as a difference.
bool sameFrom(int a, int b, qint64 offset = 0);

// Flushes the data and metadata of the open file to the disk (fsync).
void syncFile(const UniqueFd &file, const QString &path);

// Flushes the folder that holds `path`, so that a rename or removal in it survives a crash.
void syncParentFolder(const QString &path);

} // namespace FileAccess
