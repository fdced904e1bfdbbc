/*
 * Walks a folder tree with an explicit stack of open folders instead of recursion. Each round
 * takes the next entry of the top folder, filters it, reads its status and reports it; a folder is
 * then pushed, so its contents come before its remaining siblings. Failures below the root go to
 * the visitor, and the walk carries on unless that call throws.
 */
#include "platform/LocalTreeWalk.h"

#include "platform/AppError.h"
#include "platform/FolderWalk.h"
#include "platform/NativeNames.h"

#include <cerrno>
#include <fcntl.h>
#include <vector>

namespace LocalTreeWalk {

void walk(const QString &root, const Visitor &visitor)
{
    // "/" keeps its single slash, so entries become "/etc" and not "//etc".
    const QString rootPath = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    std::vector<FolderWalk::Folder> folders;
    auto opened = FolderWalk::open(AT_FDCWD, NativeNames::encode(root).constData(), rootPath, 0);
    if (!opened) {
        const int error = errno;
        throw AppError(NativeNames::displayed(root) + QStringLiteral(": ") + systemErrorText(error));
    }
    folders.push_back(std::move(*opened));
    while (!folders.empty()) {
        // Valid only until the stack changes, so it is taken anew each round.
        FolderWalk::Folder &folder = folders.back();
        const dirent64 *record = FolderWalk::nextEntry(folder);
        if (!record) {
            folders.pop_back();
            continue;
        }
        // File systems may leave the type unknown; links among those are caught by the status
        // check below.
        if ((record->d_name[0] == '.' && !visitor.includeHidden) || record->d_type == DT_LNK)
            continue;
        if (visitor.keepGoing && !visitor.keepGoing())
            return;
        const QString path = folder.path + NativeNames::decode(QByteArrayView(record->d_name));
        struct stat info { };
        if (::fstatat(folder.descriptor.get(), record->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            visitor.unreadable(path, error);
            continue;
        }
        if (S_ISLNK(info.st_mode))
            continue;
        visitor.entry(path, info);
        if (!S_ISDIR(info.st_mode))
            continue;
        const int depth = folder.depth + 1;
        // FolderWalk opens below the root without following links, so a folder swapped for a
        // link since its status was read fails here instead of leading elsewhere.
        auto child = FolderWalk::open(folder.descriptor.get(), record->d_name, path + QLatin1Char('/'), depth);
        // Taken before the push or the callback can change errno; it has meaning only when the
        // open failed.
        const int error = errno;
        if (child)
            folders.push_back(std::move(*child));
        else
            visitor.unreadable(path, error);
    }
}

} // namespace LocalTreeWalk
