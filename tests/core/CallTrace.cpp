// The calls are declared here by hand: this file must not see the C library's own declarations
// (their exception specifications differ from plain C++ ones), only dlsym.
#include "CallTrace.h"
#include "DescriptorPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/types.h>

// Defines functions under the C library's own names, so that the program's calls land here, go on
// to the real function and, once they have succeeded, are noted in a trace file. The wrappers turn
// descriptors and folder-relative paths into path text and hand it to one recorder, which filters
// it and appends a line. A shared flag, descriptor and mutex tie them together: between start and
// stop the calls are noted, and outside that span the wrappers only forward.
struct timespec;

extern "C" {
int open(const char *path, int flags, ...);
int close(int fd);
}

namespace {

constexpr int atCurrentFolder = -100; // AT_FDCWD

// Wrappers test this without the mutex, so an untraced call skips the path lookups.
std::atomic<bool> recording { false };
// Held while an entry is written and while stop closes the descriptor, so entries from several
// threads do not mix and none is written to a closed descriptor.
std::mutex traceMutex;
int traceFd = -1;

// RTLD_NEXT searches the objects loaded after this one. A plain lookup of the name could find the
// wrapper itself, which would then call itself without end.
template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void *, size_t);
// Shared by the write wrapper and the recorder, so trace entries go straight to the C library and
// are not traced themselves. The lookup is done once, on first use.
WriteFunction realWrite()
{
    static const auto real = next<WriteFunction>("write");
    return real;
}

// With folder 7 open on /tmp/x, "a.txt" becomes "/tmp/x/a.txt". A relative path against the
// current folder is returned as it stands, and a null one as empty; the recorder then drops both
// because neither starts with a slash.
std::string pathAt(int folder, const char *path)
{
    if (!path)
        return {};
    if (path[0] == '/' || folder == atCurrentFolder)
        return path;
    return pathOfDescriptor(folder) + '/' + path;
}

bool isFilePath(const std::string &path)
{
    // rfind with position 0 is a "starts with" test: /dev/null counts as a device, /dev/shm/a does
    // not.
    const bool device = path.rfind("/dev/", 0) == 0 && path.rfind("/dev/shm/", 0) != 0;
    return !path.empty() && path[0] == '/' && !device && path.rfind("/proc/", 0) != 0;
}

void record(const char *call, const std::string &path, const std::string &second = {}, const std::string &line = {})
{
    if (!recording.load() || !isFilePath(path))
        return;
    std::string entry = std::string(call) + '\t' + path;
    // An empty second path adds no tab, so a journal line directly follows the path and is the
    // third field for whoever splits the entry.
    if (!second.empty())
        entry += '\t' + second;
    if (!line.empty())
        entry += '\t' + line;
    entry += '\n';
    // The traced program may look at errno after its call, and writing the entry could change it.
    const int saved = errno;
    std::lock_guard<std::mutex> lock(traceMutex);
    // Checked again under the lock, because stop may have closed the trace since the flag was
    // read.
    if (traceFd >= 0)
        realWrite()(traceFd, entry.data(), entry.size());
    errno = saved;
}

bool endsWith(const std::string &text, const char *suffix)
{
    // The length is compared first, as the subtraction would wrap around for a text shorter than
    // the suffix.
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

namespace CallTrace {

void start(const char *path)
{
    traceFd = ::open(path, 01 | 0100 | 01000 | 02000000, 0600); // O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC
    // If the file cannot be opened, recording stays off and the calls are just forwarded.
    recording = traceFd >= 0;
}

void stop()
{
    // Lowered before taking the lock, so new calls stop recording while an entry already being
    // written is finished first.
    recording = false;
    std::lock_guard<std::mutex> lock(traceMutex);
    if (traceFd >= 0)
        ::close(traceFd);
    // A recorder that was waiting for the lock sees -1 and writes nothing, rather than using a
    // number that may by then belong to another file.
    traceFd = -1;
}

} // namespace CallTrace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    const ssize_t written = realWrite()(fd, data, size);
    if (recording.load() && fd != traceFd && written > 0) {
        const std::string path = pathOfDescriptor(fd);
        std::string line;
        if (endsWith(path, ".jsonl")) {
            // Only the bytes the call accepted are kept: if 10 of 30 were written, the trace shows
            // 10.
            line.assign(static_cast<const char *>(data), size_t(written));
            // Trailing newlines go first, so "a\nb\n" becomes two joined parts and not a third,
            // empty one.
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            // One write may carry several journal lines (a batch's); the trace keeps one line per
            // call, so they are joined by the record separator, which JSON text never holds raw.
            std::replace(line.begin(), line.end(), '\n', '\x1e');
        }
        record("write", path, {}, line);
    }
    return written;
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    const ssize_t written = real(fd, data, size, offset);
    // A positioned write is noted by path alone, without its text, even for a journal file.
    if (written > 0 && recording.load())
        record("write", pathOfDescriptor(fd));
    return written;
}

// The parameter and argument lists are passed with their parentheses, so one body fits each
// signature, and the name serves both as lookup key and as trace label. The path is resolved after
// the call, which works because these calls leave the descriptor open.
#define TRACED_DESCRIPTOR(name, parameters, arguments, fd)                                                             \
    extern "C" int name parameters                                                                                     \
    {                                                                                                                  \
        static const auto real = next<int(*) parameters>(#name);                                                       \
        const int value = real arguments;                                                                              \
        if (value == 0 && recording.load())                                                                            \
            record(#name, pathOfDescriptor(fd));                                                                       \
        return value;                                                                                                  \
    }

TRACED_DESCRIPTOR(fsync, (int fd), (fd), fd)
TRACED_DESCRIPTOR(fdatasync, (int fd), (fd), fd)
TRACED_DESCRIPTOR(syncfs, (int fd), (fd), fd)
TRACED_DESCRIPTOR(futimens, (int fd, const struct timespec *times), (fd, times), fd)

// Path calls record their path before they run (a removed or renamed path cannot be resolved
// afterwards), but only when they succeed.
#define TRACED_PATHS(name, parameters, arguments, first, second)                                                       \
    extern "C" int name parameters                                                                                     \
    {                                                                                                                  \
        static const auto real = next<int(*) parameters>(#name);                                                       \
        const bool on = recording.load();                                                                              \
        const std::string one = on ? first : std::string();                                                            \
        const std::string two = on ? second : std::string();                                                           \
        const int value = real arguments;                                                                              \
        if (value == 0 && on)                                                                                          \
            record(#name, one, two);                                                                                   \
        return value;                                                                                                  \
    }

TRACED_PATHS(
    rename, (const char *from, const char *to), (from, to), pathAt(atCurrentFolder, from), pathAt(atCurrentFolder, to))
TRACED_PATHS(renameat, (int fromFolder, const char *from, int toFolder, const char *to),
    (fromFolder, from, toFolder, to), pathAt(fromFolder, from), pathAt(toFolder, to))
TRACED_PATHS(renameat2, (int fromFolder, const char *from, int toFolder, const char *to, unsigned flags),
    (fromFolder, from, toFolder, to, flags), pathAt(fromFolder, from), pathAt(toFolder, to))
TRACED_PATHS(unlink, (const char *path), (path), pathAt(atCurrentFolder, path), std::string())
TRACED_PATHS(
    unlinkat, (int folder, const char *path, int flags), (folder, path, flags), pathAt(folder, path), std::string())
TRACED_PATHS(rmdir, (const char *path), (path), pathAt(atCurrentFolder, path), std::string())
TRACED_PATHS(mkdir, (const char *path, mode_t mode), (path, mode), pathAt(atCurrentFolder, path), std::string())
TRACED_PATHS(link, (const char *from, const char *to), (from, to), pathAt(atCurrentFolder, to), std::string())
TRACED_PATHS(
    symlink, (const char *target, const char *path), (target, path), pathAt(atCurrentFolder, path), std::string())
TRACED_PATHS(utimensat, (int folder, const char *path, const struct timespec *times, int flags),
    (folder, path, times, flags), pathAt(folder, path), std::string())

extern "C" ssize_t copy_file_range(int in, off_t *inOffset, int out, off_t *outOffset, size_t length, unsigned flags)
{
    static const auto real = next<ssize_t (*)(int, off_t *, int, off_t *, size_t, unsigned)>("copy_file_range");
    const ssize_t copied = real(in, inOffset, out, outOffset, length, flags);
    // Only the output file is noted, as the input is merely read. A result of 0, at the input's
    // end, changed nothing and leaves no entry.
    if (copied > 0 && recording.load())
        record("write", pathOfDescriptor(out));
    return copied;
}
