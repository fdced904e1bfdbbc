/*
 * Measures a folder tree with a parallel walk and merges the tallies into one result. scanFolder
 * gives the walk a factory for ScanVisitor objects; each keeps its own sums, and they share only
 * the SharedInodes set that decides whether a file counts. After the walk the tallies are added
 * together, folder sums are passed up to their parents, the lists are sorted and cut, and the
 * volume's figures are read. Cancellation is checked before and after the walk, so a cancelled
 * scan throws instead of returning partial sums.
 */
#include "storage/StorageScan.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/NativeNames.h"
#include "platform/ParallelFolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <sys/statvfs.h>
#include <unordered_map>

namespace {

// Gives the free functions below a tr() whose translation context is "StorageScan"; another
// context name would miss the existing translations.
struct StorageScanText {
    Q_DECLARE_TR_FUNCTIONS(StorageScan)
};

// During the walk this holds only the files directly in a folder; largestFolders later adds the
// subfolders.
struct Sums {
    qint64 logical = 0;
    qint64 allocated = 0;
};

// The bytes here are effective sizes: the allocated size, or the logical one where no blocks are
// reported.
struct ExtensionSums {
    qint64 bytes = 0;
    qint64 files = 0;
};

// The files met so far, by device and inode, over all workers: the first name met counts. Split
// in shards by inode, so that the workers seldom wait for each other.
class SharedInodes {
public:
    // Answers true to exactly one caller for each device and inode, even when two workers ask at
    // once, because the insert and both size readings happen under one lock.
    bool isFirstMeeting(dev_t device, ino_t inode)
    {
        // The shard depends on the inode alone (inode 130 goes to shard 2), so the same file
        // always reaches the same lock and set. Equal inodes of different devices share a shard
        // but stay apart by the pair stored.
        Shard &shard = m_shards[std::size_t(inode) % shardCount];
        std::lock_guard lock(shard.mutex);
        const qsizetype before = shard.met.size();
        shard.met.insert({ quint64(device), quint64(inode) });
        return shard.met.size() > before;
    }

private:
    static constexpr std::size_t shardCount = 64;
    struct Shard {
        std::mutex mutex;
        QSet<std::pair<quint64, quint64>> met;
    };
    std::array<Shard, shardCount> m_shards;
};

// The extension bytes of `name` as PathNames::extension reads a name, ASCII lower-cased.
QByteArray extensionKey(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    // "a.tar.gz" gives "gz"; "README", ".bashrc" and "name." give an empty key, which scanFolder
    // turns into the "No Extension" category.
    if (!dot || dot == name || dot[1] == '\0')
        return {};
    return QByteArray(dot + 1).toLower();
}

// The tallies have no lock, so one visitor must not be called from two threads at once; scanFolder
// reads them after the walk has returned.
class ScanVisitor : public ParallelFolderWalk::Visitor {
public:
    ScanVisitor(SharedInodes &inodes, bool keysEveryFile)
        : m_inodes(inodes)
        , m_keysEveryFile(keysEveryFile)
    {
    }

    void folder(const QString &path, const struct stat &) override
    {
        ++folderCount;
        // The entry is created even if no file follows, so an empty folder is listed too and can
        // receive the sums of its subfolders.
        m_current = &folders[path];
    }

    void file(const QString &folderPath, const char *name, const struct stat &info) override
    {
        // This comes before any tally so that a repeated file adds nothing. With m_keysEveryFile
        // off, a file of one link skips the shared set and its lock.
        if ((m_keysEveryFile || info.st_nlink > 1) && !m_inodes.isFirstMeeting(info.st_dev, info.st_ino))
            return;
        const qint64 logical = info.st_size;
        const qint64 allocated = qint64(info.st_blocks) * 512;
        // A 10-byte file with 8 blocks has 10 logical and 4096 allocated bytes and counts as 4096;
        // one with no blocks counts as 10.
        const qint64 effective = allocated > 0 ? allocated : logical;
        ++fileCount;
        total.logical += logical;
        total.allocated += allocated;
        // Null until the first folder() call; files met before it count in the totals but in no
        // folder's sums.
        if (m_current) {
            m_current->logical += logical;
            m_current->allocated += allocated;
        }
        ExtensionSums &extension = extensions[extensionKey(name)];
        extension.bytes += effective;
        ++extension.files;
        // The list may grow to twice the limit before it is cut, so sorting happens once per
        // several hundred additions instead of at each file. Once it holds 500, only files larger
        // than m_smallestKept enter.
        if (largestFiles.size() < StorageScan::listLimit || effective > m_smallestKept) {
            // The name is appended without a separator, so folderPath has to end in a slash,
            // unlike the paths given to folder().
            largestFiles.append({ QUrl::fromLocalFile(folderPath + NativeNames::decode(QByteArrayView(name))), logical,
                allocated, false });
            if (largestFiles.size() >= 2 * StorageScan::listLimit)
                cutLargestFiles();
        }
    }

    void unreadable(const QString &, int) override { ++skippedCount; }

    void cutLargestFiles()
    {
        std::stable_sort(largestFiles.begin(), largestFiles.end(),
            [](const auto &a, const auto &b) { return a.effectiveBytes() > b.effectiveBytes(); });
        if (largestFiles.size() > StorageScan::listLimit)
            largestFiles.resize(StorageScan::listLimit);
        // With 500 files of at least this size kept, a file that is no larger cannot push one of
        // them out. A shorter list sets no threshold.
        if (largestFiles.size() == StorageScan::listLimit)
            m_smallestKept = largestFiles.back().effectiveBytes();
    }

    // Node-based, so that the current folder's totals stay where they are as others are added.
    std::unordered_map<QString, Sums> folders;
    QHash<QByteArray, ExtensionSums> extensions;
    QList<StorageScanItem> largestFiles;
    Sums total;
    qint64 fileCount = 0;
    qint64 folderCount = 0;
    qint64 skippedCount = 0;

private:
    SharedInodes &m_inodes;
    bool m_keysEveryFile;
    Sums *m_current = nullptr;
    qint64 m_smallestKept = 0;
};

// Largest first; equal sizes by name, so that the workers' order never shows (a folder before its
// subfolders of the same size).
template<typename Item, typename Size, typename Name> void sortLargestFirst(QList<Item> &items, Size size, Name name)
{
    std::sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        const qint64 first = size(a);
        const qint64 second = size(b);
        return first != second ? first > second : name(a) < name(b);
    });
}

qint64 scanItemSize(const StorageScanItem &item)
{
    return item.effectiveBytes();
}

QString scanItemPath(const StorageScanItem &item)
{
    return item.url.path();
}

// A finished folder's sums go to its parent, deepest first, up to the folders just below the root.
QList<StorageScanItem> largestFolders(std::unordered_map<QString, Sums> &folders, const QString &rootPrefix)
{
    // Holds pointers into the map, so nothing may be erased from it while they are in use.
    std::vector<std::pair<const QString *, Sums *>> deepestFirst;
    deepestFirst.reserve(folders.size());
    for (auto &[path, sums] : folders)
        deepestFirst.push_back({ &path, &sums });
    // The number of slashes is the depth: "/r/a/b" comes before "/r/a", so a folder has received
    // all its subfolders' sums before it passes its own on.
    std::sort(deepestFirst.begin(), deepestFirst.end(), [](const auto &a, const auto &b) {
        return a.first->count(QLatin1Char('/')) > b.first->count(QLatin1Char('/'));
    });
    for (const auto &[path, sums] : deepestFirst) {
        const qsizetype cut = path->lastIndexOf(QLatin1Char('/'));
        // For the root "/home/u" the prefix has 8 characters: "/home/u/a" has its last slash at 7
        // and stops here, while "/home/u/a/b" has it at 9 and adds to "/home/u/a".
        if (cut < rootPrefix.size())
            continue; // directly below the root
        const auto parent = folders.find(path->left(cut));
        if (parent == folders.end())
            continue;
        parent->second.logical += sums->logical;
        parent->second.allocated += sums->allocated;
    }
    QList<StorageScanItem> items;
    items.reserve(qsizetype(folders.size()));
    for (const auto &[path, sums] : folders)
        items.append({ QUrl::fromLocalFile(path), sums.logical, sums.allocated, true });
    sortLargestFirst(items, scanItemSize, scanItemPath);
    if (items.size() > StorageScan::listLimit)
        items.resize(StorageScan::listLimit);
    return items;
}

void readVolume(const QString &path, StorageScanResult &result)
{
    struct statvfs volume { };
    // A failure leaves both volume figures unset and the scan still succeeds.
    if (::statvfs(NativeNames::encode(path).constData(), &volume) != 0)
        return;
    result.volumeTotalBytes = qint64(volume.f_blocks) * qint64(volume.f_frsize);
    // f_bavail leaves out blocks reserved for privileged users, so total minus available can
    // exceed what files occupy.
    result.volumeAvailableBytes = qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

} // namespace

namespace StorageScan {

StorageScanResult scanFolder(
    const QString &path, bool includeHidden, bool stayOnVolume, const std::function<bool()> &keepGoing)
{
    const auto cancelled = [&] { return keepGoing && !keepGoing(); };
    if (cancelled())
        throw CancelledError();
    // Removes a trailing slash, so that the prefix built for largestFolders ends in exactly one.
    const QString root = QDir::cleanPath(path);
    struct stat rootInfo { };
    // stat follows links, so a root that is itself a link to a folder is accepted.
    if (::stat(NativeNames::encode(root).constData(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode))
        throw AppError(StorageScanText::tr("The folder could not be opened because it does not exist."));

    // Declared before the visitors, which hold a reference to it, and so destroyed after them.
    SharedInodes inodes;
    const ParallelFolderWalk::Options options { includeHidden, stayOnVolume, keepGoing };
    // A walk that enters no mount point meets a file of one link once; one that crosses them may
    // meet it again through a bind mount. Keying every file costs about a third more time.
    const bool keysEveryFile = !stayOnVolume;
    std::vector<std::unique_ptr<ParallelFolderWalk::Visitor>> visitors
        = ParallelFolderWalk::walk(root, options, [&] { return std::make_unique<ScanVisitor>(inodes, keysEveryFile); });
    if (cancelled())
        throw CancelledError();

    StorageScanResult result;
    result.rootURL = QUrl::fromLocalFile(root);
    std::unordered_map<QString, Sums> folders;
    QHash<QString, ExtensionSums> categories;
    for (const auto &visitor : visitors) {
        auto &scan = static_cast<ScanVisitor &>(*visitor);
        result.logicalBytes += scan.total.logical;
        result.allocatedBytes += scan.total.allocated;
        result.fileCount += scan.fileCount;
        result.folderCount += scan.folderCount;
        result.skippedCount += scan.skippedCount;
        // Moves the map nodes without copying. A path already present would stay behind in the
        // visitor's map, so this relies on each folder being reported to one visitor only.
        folders.merge(scan.folders);
        for (auto extension = scan.extensions.cbegin(); extension != scan.extensions.cend(); ++extension) {
            const QString name = extension.key().isEmpty()
                ? StorageScanText::tr("No Extension")
                : QLatin1Char('.') + NativeNames::displayed(NativeNames::decode(extension.key())).toLower();
            // Keys were lower-cased in ASCII only; the toLower above also folds letters such as
            // "É", so different keys can meet in one category and must be added up.
            ExtensionSums &sums = categories[name];
            sums.bytes += extension->bytes;
            sums.files += extension->files;
        }
        result.largestFiles += scan.largestFiles;
    }
    // A file among the 500 largest overall is also among the 500 largest of its visitor, so the
    // joined lists are enough to choose from.
    sortLargestFirst(result.largestFiles, scanItemSize, scanItemPath);
    if (result.largestFiles.size() > listLimit)
        result.largestFiles.resize(listLimit);
    result.largestFolders = largestFolders(folders, root == QLatin1String("/") ? root : root + QLatin1Char('/'));
    for (auto category = categories.cbegin(); category != categories.cend(); ++category)
        result.categories.append({ category.key(), category->bytes, category->files });
    sortLargestFirst(
        result.categories, [](const StorageCategory &category) { return category.bytes; },
        [](const StorageCategory &category) { return category.name; });
    readVolume(root, result);
    return result;
}

} // namespace StorageScan
