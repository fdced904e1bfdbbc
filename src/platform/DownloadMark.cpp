#include "platform/DownloadMark.h"

#include "platform/NativeNames.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

// getxattrat() came with Linux 6.13; its number is shared by x86-64 and the generic table.
#if !defined(__NR_getxattrat) && (defined(__x86_64__) || defined(__aarch64__))
#define __NR_getxattrat 464
#endif

namespace {

#ifdef __NR_getxattrat
// The kernel's struct xattr_args.
struct ExtendedAttributeArguments {
    std::uint64_t value = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
};

std::atomic<bool> kernelLacksGetxattrat = false;
#endif

} // namespace

namespace DownloadMark {

bool isMarked(const QString &path)
{
    if (path.isEmpty())
        return false;
    return ::getxattr(NativeNames::encode(path).constData(), attributeName, nullptr, 0) >= 0;
}

bool isMarkedAt(int folderDescriptor, const char *name, const QString &path)
{
#ifdef __NR_getxattrat
    if (!kernelLacksGetxattrat.load(std::memory_order_relaxed)) {
        ExtendedAttributeArguments arguments;
        const long result
            = ::syscall(__NR_getxattrat, folderDescriptor, name, 0U, attributeName, &arguments, sizeof arguments);
        if (result >= 0)
            return true;
        // A sandbox may refuse a call it does not know with EPERM, which reading an attribute
        // never gives otherwise.
        if (errno != ENOSYS && errno != EPERM)
            return false;
        kernelLacksGetxattrat.store(true, std::memory_order_relaxed);
    }
#else
    Q_UNUSED(folderDescriptor);
    Q_UNUSED(name);
#endif
    return isMarked(path);
}

} // namespace DownloadMark
