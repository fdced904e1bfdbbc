// The calls are declared here by hand: this file must not see the C library's own declarations
// (their exception specifications differ from plain C++ ones), only dlsym.
#include "KillPoints.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <dlfcn.h>
#include <sys/types.h>

struct timespec;

namespace {

std::atomic<bool> armed { false };
std::atomic<int> killAt { 0 };
std::atomic<int> passed { 0 };

void pass()
{
    if (armed.load() && ++passed == killAt.load())
        std::raise(SIGKILL);
}

template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace KillPoints {

void arm(int at)
{
    passed = 0;
    killAt = at;
    armed = true;
}

int disarm()
{
    armed = false;
    return passed.load();
}

} // namespace KillPoints

// Each forwards to the C library's function, then counts; errno is left as the call set it.
#define KILL_POINT(result, name, parameters, arguments)                                                                \
    extern "C" result name parameters                                                                                  \
    {                                                                                                                  \
        static const auto real = next<result(*) parameters>(#name);                                                    \
        const result value = real arguments;                                                                           \
        pass();                                                                                                        \
        return value;                                                                                                  \
    }

namespace {

// Writes count only on regular files (a .trashinfo, a journal line, copied data), not on the
// pipes and event descriptors of the event loop: the points stay the same from run to run.
void passWriteTo(int fd)
{
    if (!armed.load())
        return;
    const int error = errno;
    const bool counts = KillPoints::isRegularFile(fd);
    errno = error;
    if (counts)
        pass();
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    const ssize_t value = real(fd, data, size);
    passWriteTo(fd);
    return value;
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    const ssize_t value = real(fd, data, size, offset);
    passWriteTo(fd);
    return value;
}

KILL_POINT(int, fsync, (int fd), (fd))
KILL_POINT(int, fdatasync, (int fd), (fd))
KILL_POINT(int, syncfs, (int fd), (fd))
KILL_POINT(int, rename, (const char *from, const char *to), (from, to))
KILL_POINT(
    int, renameat, (int fromFolder, const char *from, int toFolder, const char *to), (fromFolder, from, toFolder, to))
KILL_POINT(int, renameat2, (int fromFolder, const char *from, int toFolder, const char *to, unsigned flags),
    (fromFolder, from, toFolder, to, flags))
KILL_POINT(int, unlink, (const char *path), (path))
KILL_POINT(int, unlinkat, (int folder, const char *path, int flags), (folder, path, flags))
KILL_POINT(int, rmdir, (const char *path), (path))
KILL_POINT(int, mkdir, (const char *path, mode_t mode), (path, mode))
KILL_POINT(int, link, (const char *from, const char *to), (from, to))
KILL_POINT(int, symlink, (const char *target, const char *path), (target, path))
KILL_POINT(ssize_t, copy_file_range,
    (int in, off_t *inOffset, int out, off_t *outOffset, size_t length, unsigned flags),
    (in, inOffset, out, outOffset, length, flags))
KILL_POINT(int, futimens, (int fd, const struct timespec *times), (fd, times))
KILL_POINT(int, utimensat, (int folder, const char *path, const struct timespec *times, int flags),
    (folder, path, times, flags))
