/*
 * Measures what lies below a set of folders, depth first, adding everything to one OperationScope
 * handed down by reference. The given folders themselves are not counted, and one that cannot be
 * opened adds nothing.
 */
#include "operations/OperationScope.h"

#include "platform/NativeNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Walks with openat/fstatat relative to each folder's descriptor: no path is rebuilt per entry.
void scanFolder(int folderFd, OperationScope &scope)
{
    // On success the stream owns the descriptor and closedir releases it; only after a failure
    // must it be closed by hand.
    DIR *dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries
        // Counted before the lookup, so an entry whose fstatat fails still counts but adds no
        // bytes.
        ++scope.itemCount;
        struct stat info { };
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            scope.totalBytes += info.st_size;
        } else if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes the open fail if a link has taken the folder's place since fstatat,
            // which keeps the walk inside the tree.
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                scanFolder(child, scope);
        }
    }
    ::closedir(dir);
}

} // namespace

bool isFolderNotLink(const QUrl &url)
{
    return isFolderNotLinkAt(url.toLocalFile());
}

bool isFolderNotLinkAt(const QString &path)
{
    struct stat info { };
    return ::lstat(NativeNames::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

OperationScope scanOperationScope(const QList<QUrl> &folders)
{
    OperationScope scope;
    for (const QUrl &folder : folders) {
        const int fd = ::open(
            NativeNames::encode(folder.toLocalFile()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            scanFolder(fd, scope);
    }
    return scope;
}
