// libFuzzer's entry for the HEIF item reader and its EXIF orientation reader: every input is a file
// the reader opens, read through a memory file so nothing reaches the disk. Built only with
// -DCORVALENT_FUZZ=ON and clang (see README.md).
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
    if (written == size) {
        if (const std::optional<HeifPrimaryPicture> picture = readHeifPrimaryPicture(fd))
            picture->orientationAfterTransformations();
    }
    ::close(fd);
    // The input as an EXIF block too: the orientation reader gets every shape of directory.
    tiffOrientation(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
