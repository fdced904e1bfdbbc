// libFuzzer's entry for the HEIF item reader: every input is a file the reader opens, read through
// a memory file so nothing reaches the disk. Built only with -DCORVALENT_FUZZ=ON and clang (see
// README.md).
#include "platform/HeifPrimaryPicture.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = ::memfd_create("heif", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t got = ::write(fd, data + written, size - written);
        if (got <= 0)
            break;
        written += size_t(got);
    }
    if (written == size)
        readHeifPrimaryPicture(fd);
    ::close(fd);
    return 0;
}
