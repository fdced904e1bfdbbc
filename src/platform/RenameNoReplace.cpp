#include "platform/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool refusesTheFlag(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool refusesHardLinks(int error)
{
    // EPERM is also what a folder gets.
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

int renameNoReplace(const char *from, const char *to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL also answers a folder moved into itself; the forms below refuse that the same way
    // (a folder has no hard links, and rename checks it as renameat2 does), so it is never done.
    if (!refusesTheFlag(errno))
        return -1;
    // The link fails with EEXIST when the name is taken. A crash between the two calls leaves
    // both names, never neither.
    if (::linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0) {
        if (::unlink(from) == 0)
            return 0;
        const int error = errno;
        ::unlink(to);
        errno = error;
        return -1;
    }
    if (!refusesHardLinks(errno))
        return -1;
    struct stat existing { };
    if (::lstat(to, &existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    // An entry made at `to` since the lstat is replaced: these file systems offer no call that
    // closes the gap.
    return ::rename(from, to);
}
