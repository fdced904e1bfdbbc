/*
 * Reads the descriptor's link under /proc/self/fd; readlink adds no terminator, so its returned
 * length bounds the string.
 */
#include "DescriptorPath.h"

#include <cstdio>
#include <unistd.h>

std::string pathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[4096];
    const ssize_t length = ::readlink(link, buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}
