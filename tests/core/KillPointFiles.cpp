/*
 * Asks fstat for the descriptor's type; a failed fstat counts as not regular.
 */
#include "KillPoints.h"

#include <sys/stat.h>

bool KillPoints::isRegularFile(int fd)
{
    struct stat info { };
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}
