/*
 * Walks a local folder tree and collects the entries that match the criteria. A stack of open
 * folders stands in for recursion: the loop reads from the topmost one, pushes each subfolder it
 * enters and pops a folder when its entries run out. For each entry the name is tested first, then
 * metadata and contents are read as far as they are needed. Entries are opened relative to their
 * folder's descriptor, not by full path. The paths in the stack end with a slash, which the code
 * relies on when it appends names or chops the last character.
 */
#include "pane/search/PaneSearch.h"

#include "core/SuspiciousFileAssessment.h"
#include "platform/DownloadMark.h"
#include "platform/FolderWalk.h"
#include "platform/NativeNames.h"
#include "platform/SymbolicLinks.h"
#include "platform/UniqueFd.h"

#include <QByteArray>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace PaneSearch {
namespace {

    // A folder of the walk, with the same folder's path with every link on its way resolved: only
    // links among the results need it, so the root's is computed on first use and the others follow
    // from it (links are not entered).
    struct Folder {
        FolderWalk::Folder walk;
        std::optional<QString> resolvedPath;
    };

    std::optional<Folder> openFolder(int parent, const char *name, QString path, int depth)
    {
        if (auto walk = FolderWalk::open(parent, name, std::move(path), depth))
            return Folder { std::move(*walk), std::nullopt };
        return std::nullopt;
    }

    const QString &resolvedPathOf(std::vector<Folder> &folders, size_t index)
    {
        // If the walk path is /home/a/ and /home/a is a link to /data/a, this stores /data/a/. The
        // returned reference points into the vector and must not be used after a folder is pushed
        // or popped.
        Folder &folder = folders[index];
        if (!folder.resolvedPath)
            folder.resolvedPath = SymbolicLinks::resolvedPath(folder.walk.path.chopped(1)) + QLatin1Char('/');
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
    // A root that cannot be opened leaves the stack empty, so the loop does not run and the result
    // is empty.
    if (auto opened = openFolder(AT_FDCWD, NativeNames::encode(root).constData(), rootPath, 0))
        folders.push_back(std::move(*opened));

    QList<FileItem> results;
    qsizetype examined = 0;
    while (!folders.empty()) {
        Folder &folder = folders.back();
        const dirent64 *entry = FolderWalk::nextEntry(folder.walk);
        if (!entry) {
            // The parent is on top again and goes on after the subfolder's entry, as its own read
            // position was kept.
            folders.pop_back();
            continue;
        }
        const char *rawName = entry->d_name;
        if (rawName[0] == '.' && !includeHidden)
            continue;
        if (shouldStop && shouldStop())
            return {};
        // Both limits end the walk but keep the results, unlike a stop. Hidden entries passed over
        // above do not count towards the cap.
        if (examined == cap || results.size() >= limit)
            break;
        ++examined;

        const int descriptor = folder.walk.descriptor.get();
        const QString name = NativeNames::decode(QByteArrayView(rawName));
        bool isFolder = entry->d_type == DT_DIR;
        std::optional<FileResourceValues> values;
        // A content search opens a regular file once and reads both its metadata and its sample
        // from that descriptor, instead of a stat by name and an open by path.
        UniqueFd file;
        const auto readValues = [&] {
            struct stat info { };
            // Needs both a pattern and a known regular file. For a type the file system does not
            // tell, metadata is read by name and contentMatches opens the file later.
            if (pattern && entry->d_type == DT_REG) {
                // The entry may have been replaced since it was listed. O_NONBLOCK keeps a FIFO
                // from blocking the open, O_NOFOLLOW refuses a link, and the check after fstat
                // confirms a regular file.
                file = UniqueFd(
                    ::openat(descriptor, rawName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
                if (file.isValid() && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
                    values = FileResourceValues::fromStat(info);
                    return;
                }
                // Drops the descriptor, so that the content test below does not take it for the
                // item's open file.
                file = UniqueFd();
            }
            if (::fstatat(descriptor, rawName, &info, AT_SYMLINK_NOFOLLOW) == 0)
                values = FileResourceValues::fromStat(info);
        };
        // Some file systems do not tell the type while listing. Metadata must then be read even if
        // the name fails, or subfolders would not be recognised and entered.
        if (entry->d_type == DT_UNKNOWN) {
            readValues();
            isFolder = values && values->isDirectory;
        }
        if (nameMatches(name, criteria)) {
            if (!values)
                readValues();
            SymbolicLinks::KnownFolder known;
            // Only a link needs its folder's resolved path, so a walk that meets no matching link
            // never resolves one.
            if (values && values->isSymbolicLink)
                known = { folder.walk.path.chopped(1), resolvedPathOf(folders, folders.size() - 1).chopped(1) };
            // The results of one folder share its text.
            FileItem item = FileItem::inFolder(folder.walk.path, name, values, known);
            bool matches = metadataMatches(item, criteria);
            if (matches && pattern)
                matches = file.isValid() ? openFileContentMatches(file.get(), item, *pattern)
                                         : contentMatches(item, *pattern);
            if (matches) {
                // The mark is looked up for matches alone, and among them just for those that may
                // be suspicious, which saves a file access for the rest.
                if (mayBeSuspicious(item))
                    item.isDownloadedFromInternet = DownloadMark::isMarkedAt(descriptor, rawName, item.location());
                results.append(std::move(item));
            }
        }
        // A folder is entered whether or not it matched itself. Links do not count as folders
        // here. A folder at depth 255 still opens its children at 256, whose own subfolders are
        // not entered.
        if (isFolder && folder.walk.depth < walkDepthLimit) {
            const int depth = folder.walk.depth + 1;
            std::optional<QString> resolved;
            // Below a resolved /data/a/ the folder b becomes /data/a/b/ without another look at
            // the disk. This holds because links are not entered. If the parent was not resolved,
            // the child stays empty and is resolved on first use.
            if (folder.resolvedPath)
                resolved = *folder.resolvedPath + name + QLatin1Char('/');
            if (auto child = openFolder(descriptor, rawName, folder.walk.path + name + QLatin1Char('/'), depth)) {
                child->resolvedPath = std::move(resolved);
                folders.push_back(std::move(*child)); // `folder` is no longer valid
            }
        }
    }
    return results;
}

} // namespace PaneSearch
