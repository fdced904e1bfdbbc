#include "pane/PaneSearch.h"

#include "core/SuspiciousFileAssessment.h"
#include "platform/DownloadMark.h"
#include "platform/NativeNames.h"
#include "platform/SymbolicLinks.h"
#include "platform/UniqueFd.h"

#include <QByteArray>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace PaneSearch {
namespace {

    // The record getdents64 fills; glibc declares no type for it.
    struct LinuxDirent64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };

    constexpr int readChunkBytes = 64 * 1024;

    // One open folder of the walk: its entries, read whole when it was opened, and the next one to
    // examine. The descriptor stays open while the walk is inside, for the entries' own calls.
    struct Folder {
        UniqueFd descriptor;
        QByteArray records;
        qsizetype next = 0;
        QString path; // ends with "/"
        // The same folder with every link on its way resolved; only links among the results need it,
        // so the root's is computed on first use and the others follow from it (links are not entered).
        std::optional<QString> resolvedPath;
        int depth = 0;
    };

    // Reads every entry of the open folder; false when the read fails (the folder is passed over).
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
            if (count <= 0) {
                folder.records.resize(used);
                return count == 0;
            }
            folder.records.resize(used + count);
        }
    }

    std::optional<Folder> openFolder(int parent, const char *name, QString path, int depth)
    {
        // O_NOFOLLOW: a link that took a folder's name since the entry was read is not entered.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parent == AT_FDCWD ? 0 : O_NOFOLLOW);
        Folder folder { UniqueFd(::openat(parent, name, flags)), {}, 0, std::move(path), std::nullopt, depth };
        if (!folder.descriptor.isValid() || !readEntries(folder))
            return std::nullopt;
        return folder;
    }

    bool isSkipped(const char *name, bool includeHidden)
    {
        if (name[0] != '.')
            return false;
        const bool dotOrDotDot = name[1] == '\0' || (name[1] == '.' && name[2] == '\0');
        return dotOrDotDot || !includeHidden;
    }

    const QString &resolvedPathOf(std::vector<Folder> &folders, size_t index)
    {
        Folder &folder = folders[index];
        if (!folder.resolvedPath)
            folder.resolvedPath = SymbolicLinks::resolvedPath(folder.path.chopped(1)) + QLatin1Char('/');
        return *folder.resolvedPath;
    }

} // namespace

QList<FileItem> searchRecursively(const QString &root, const SearchCriteria &criteria, bool includeHidden,
    qsizetype limit, const std::function<bool()> &shouldStop)
{
    std::optional<QRegularExpression> pattern;
    if (criteria.contentRegex) {
        pattern = compilePattern(criteria.query);
        if (!pattern->isValid())
            return {};
    }
    const qsizetype cap = criteria.contentRegex ? contentVisitCap : visitCap;
    const QString rootPath = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    std::vector<Folder> folders;
    if (auto opened = openFolder(AT_FDCWD, NativeNames::encode(root).constData(), rootPath, 0))
        folders.push_back(std::move(*opened));

    QList<FileItem> results;
    qsizetype examined = 0;
    while (!folders.empty()) {
        Folder &folder = folders.back();
        if (folder.next >= folder.records.size()) {
            folders.pop_back();
            continue;
        }
        const auto *entry = reinterpret_cast<const LinuxDirent64 *>(folder.records.constData() + folder.next);
        folder.next += entry->d_reclen;
        const char *rawName = entry->d_name;
        if (isSkipped(rawName, includeHidden))
            continue;
        if (shouldStop && shouldStop())
            return {};
        if (examined == cap || results.size() >= limit)
            break;
        ++examined;

        const int descriptor = folder.descriptor.get();
        const QString name = NativeNames::decode(QByteArrayView(rawName));
        bool isFolder = entry->d_type == DT_DIR;
        std::optional<FileResourceValues> values;
        const auto readValues = [&] {
            struct stat info { };
            if (::fstatat(descriptor, rawName, &info, AT_SYMLINK_NOFOLLOW) == 0)
                values = FileResourceValues::fromStat(info);
        };
        if (entry->d_type == DT_UNKNOWN) {
            readValues();
            isFolder = values && values->isDirectory;
        }
        if (nameMatches(name, criteria)) {
            const QString path = folder.path + name;
            if (!values)
                readValues();
            SymbolicLinks::KnownFolder known;
            if (values && values->isSymbolicLink)
                known = { folder.path.chopped(1), resolvedPathOf(folders, folders.size() - 1).chopped(1) };
            FileItem item = FileItem::listed(path, name, values, known);
            if (itemMatches(item, criteria, pattern ? &*pattern : nullptr)) {
                if (mayBeSuspicious(item))
                    item.isDownloadedFromInternet = DownloadMark::isMarkedAt(descriptor, rawName, path);
                results.append(std::move(item));
            }
        }
        if (isFolder && folder.depth < walkDepthLimit) {
            const int depth = folder.depth + 1;
            std::optional<QString> resolved;
            if (folder.resolvedPath)
                resolved = *folder.resolvedPath + name + QLatin1Char('/');
            if (auto child = openFolder(descriptor, rawName, folder.path + name + QLatin1Char('/'), depth)) {
                child->resolvedPath = std::move(resolved);
                folders.push_back(std::move(*child)); // `folder` is no longer valid
            }
        }
    }
    return results;
}

} // namespace PaneSearch
