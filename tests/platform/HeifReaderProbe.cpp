// Reads one HEIF file's primary picture with the process's memory held to a bound, for the tests
// of hostile files: a reader that tries to take more dies instead of filling the machine.
//   platform_heif_probe FILE MEBIBYTES
// Prints "none", or "size WxH exif N" (N: bytes of the EXIF block), and exits 0; a process that
// passes the bound exits 3 (sanitizer builds) or dies of std::bad_alloc.
#include "platform/HeifPrimaryPicture.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, size_t), void (*freeHook)(const volatile void *));
size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers reserve terabytes of address space up front, so an address-space limit means
// nothing there: their allocator's own count is checked on every allocation instead.
size_t heapBound = 0;

void onAllocation(const volatile void *, size_t)
{
    if (__sanitizer_get_current_allocated_bytes() > heapBound)
        ::_exit(3);
}

void onRelease(const volatile void *)
{
}

void boundMemory(size_t bytes)
{
    heapBound = __sanitizer_get_current_allocated_bytes() + bytes;
    // Both hooks are needed: the call refuses a null one (and returns 0).
    if (__sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) == 0)
        std::exit(2);
}
#else
// The address space the process has now, plus `bytes`.
void boundMemory(size_t bytes)
{
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        std::exit(2);
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + bytes;
    const rlimit bound { limit, limit };
    if (::setrlimit(RLIMIT_AS, &bound) != 0)
        std::exit(2);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 2;
    boundMemory(size_t(std::strtoul(argv[2], nullptr, 10)) * 1024 * 1024);
    const std::optional<HeifPrimaryPicture> picture = readHeifPrimaryPicture(fd);
    if (!picture)
        std::printf("none\n");
    else
        std::printf("size %dx%d exif %lld\n", picture->size.width(), picture->size.height(),
            static_cast<long long>(picture->exifTiff.size()));
    return 0;
}
