#include "platform/SourceRemoval.h"

#include "platform/AppError.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SourceRemoval {

FolderCheck checkFolder(const QString &folder)
{
    const QByteArray path = NativeNames::encode(folder);
    struct statvfs volume { };
    if (::statvfs(path.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0)
        return { EROFS, false };
    if (::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return { errno, false };
    struct stat info { };
    // In a sticky folder only an entry's owner, the folder's owner and root may remove it.
    const uid_t user = ::geteuid();
    const bool sticky = ::stat(path.constData(), &info) == 0 && (info.st_mode & S_ISVTX) != 0;
    return { 0, sticky && user != 0 && info.st_uid != user };
}

void require(const QString &path, const std::optional<FolderCheck> &folder)
{
    const QByteArray native = NativeNames::encode(path);
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0)
        return;
    const FolderCheck check = folder ? *folder : checkFolder(PathNames::parent(path));
    if (check.error != 0)
        throw AppError(systemErrorText(check.error));
    if (check.ownEntriesOnly && info.st_uid != ::geteuid())
        throw AppError(systemErrorText(EPERM));
    // A folder's entries go before the folder (and a rename into another folder changes its ".."):
    // the user must be allowed to change it.
    if (S_ISDIR(info.st_mode) && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        throw AppError(systemErrorText(errno));
}

} // namespace SourceRemoval
