/*
 * Opening a folder reads its raw getdents64 records into one buffer; nextEntry then steps through
 * that buffer without a system call. The `next` offset marks the first record not yet looked at.
 * To descend, a folder's descriptor serves as the parent of the next open.
 */
#include "platform/FolderWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FolderWalk {
namespace {

    constexpr int readChunkBytes = 64 * 1024;

    bool readEntries(Folder &folder)
    {
        for (;;) {
            const qsizetype used = folder.records.size();
            folder.records.resize(used + readChunkBytes);
            const long count
                = ::syscall(SYS_getdents64, folder.descriptor.get(), folder.records.data() + used, readChunkBytes);
            if (count < 0 && errno == EINTR) {
                folder.records.resize(used);
                continue;
            }
            // Zero is the end of the folder; a negative count fails the whole read, even after
            // earlier chunks arrived.
            if (count <= 0) {
                folder.records.resize(used);
                return count == 0;
            }
            folder.records.resize(used + count);
        }
    }

    bool isDotOrDotDot(const char *name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

} // namespace

std::optional<Folder> open(int parent, const char *name, QString path, int depth)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parent == AT_FDCWD ? 0 : O_NOFOLLOW);
    Folder folder { UniqueFd(::openat(parent, name, flags)), {}, 0, std::move(path), depth };
    if (!folder.descriptor.isValid() || !readEntries(folder))
        return std::nullopt;
    return folder;
}

// The result points into `records`, so it holds only while that buffer is neither changed nor
// freed.
const dirent64 *nextEntry(Folder &folder)
{
    while (folder.next < folder.records.size()) {
        const auto *entry = reinterpret_cast<const dirent64 *>(folder.records.constData() + folder.next);
        folder.next += entry->d_reclen;
        if (!isDotOrDotDot(entry->d_name))
            return entry;
    }
    return nullptr;
}

} // namespace FolderWalk
