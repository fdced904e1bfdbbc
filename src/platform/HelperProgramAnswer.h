#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// The helper programs' side of a run (HelperProgram.h): what they write to their standard output
// is the answer their parent reads.
namespace HelperProgram {

// Writes all of `data`; false when the parent no longer reads.
inline bool writeAnswer(const void *data, std::size_t length)
{
    const char *bytes = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= std::size_t(written);
    }
    return true;
}

} // namespace HelperProgram
