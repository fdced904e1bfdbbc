#include "operations/ArchiveChecks.h"

#include "core/ArchiveEntryPaths.h"
#include "operations/ArchiveTools.h"
#include "operations/OperationErrors.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "platform/FolderWalk.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

struct ArchiveChecks {
    Q_DECLARE_TR_FUNCTIONS(ArchiveChecks)
};

// The disk an entry takes is counted in whole blocks of this size, at least one per entry: the
// smallest block of the usual Linux file systems (and tmpfs's page). Counting bytes, 20,000 tiny
// files would look like 20 kB and fill 80 MB.
constexpr qint64 diskBlock = 4096;

// The disk that the entries of `bsdtar --numeric-owner -tvf` take.
std::optional<qint64> sumOfSizes(const ArchiveListing &listing)
{
    if (listing.status != 0)
        return std::nullopt;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 total = 0;
    for (const QString &line : splitLines(listing.text)) {
        const std::optional<qint64> size = listedEntrySize(line);
        if (!size)
            continue;
        const qint64 blocks = *size > diskBlock ? *size / diskBlock + (*size % diskBlock != 0) : 1;
        const qint64 taken = blocks > largest / diskBlock ? largest : blocks * diskBlock;
        total = taken > largest - total ? largest : total + taken;
    }
    return total;
}

// Where the links of an unpacked tree lead, worked out inside the tree: each target is followed
// component by component from the link's folder, a link met on the way by its own resolution
// (resolved first when the walk has not reached it yet), so a chain of links each harmless on its
// own ("r" to ".", "q" to "r/..") cannot lead out of the root. Entries are looked up relative to
// the root's descriptor along paths already free of links.
class LinkResolver {
public:
    enum class Kind { inside, outside, dead };
    struct Resolution {
        Kind kind = Kind::dead;
        QByteArrayList components; // below the root, when inside
    };

    LinkResolver(int root, QByteArray rootPath)
        : m_root(root)
        , m_rootPath(std::move(rootPath))
    {
    }

    // The link at `components` (below the root, its name last).
    Resolution resolve(const QByteArrayList &components)
    {
        const QByteArray key = components.join('/');
        if (const auto known = m_resolved.constFind(key); known != m_resolved.constEnd())
            return *known;
        // A loop leads nowhere. A chain longer than the system follows is of no use to an archive
        // and would take the check as deep: it counts as leading out.
        if (m_resolving.contains(key))
            return {};
        if (m_resolving.size() >= maximumChain)
            return { Kind::outside, {} };
        const std::optional<QByteArray> target = readTarget(key);
        if (!target)
            throw AppError(systemErrorText(errno));
        m_resolving.insert(key);
        Resolution result;
        try {
            result = follow(*target, components.mid(0, components.size() - 1));
        } catch (...) {
            m_resolving.remove(key);
            throw;
        }
        m_resolving.remove(key);
        m_resolved.insert(key, result);
        return result;
    }

private:
    static constexpr qsizetype maximumChain = 40;

    std::optional<QByteArray> readTarget(const QByteArray &relative) const
    {
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlinkat(m_root, relative.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return std::nullopt;
        target.truncate(length);
        return target;
    }

    Resolution follow(const QByteArray &target, QByteArrayList current)
    {
        QByteArray rest = target;
        if (target.startsWith('/')) {
            // An absolute target names the root by its own path, as written, or lies outside.
            if (target != m_rootPath && !target.startsWith(m_rootPath + '/'))
                return { Kind::outside, {} };
            rest = target.mid(m_rootPath.size());
            current.clear();
        }
        bool exists = true;
        for (const QByteArray &part : rest.split('/')) {
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..") {
                if (current.isEmpty())
                    return { Kind::outside, {} };
                current.removeLast();
                continue;
            }
            current.append(part);
            if (!exists)
                continue;
            struct stat info { };
            if (::fstatat(m_root, current.join('/').constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                // What is missing is read as written: the system would refuse to go further.
                exists = false;
                continue;
            }
            if (!S_ISLNK(info.st_mode))
                continue;
            const Resolution through = resolve(current);
            if (through.kind != Kind::inside)
                return through;
            current = through.components;
        }
        return { Kind::inside, current };
    }

    int m_root;
    QByteArray m_rootPath;
    QHash<QByteArray, Resolution> m_resolved;
    QSet<QByteArray> m_resolving;
};

} // namespace

QString unreadableListingText()
{
    return ArchiveChecks::tr("the archive listing could not be read");
}

bool ArchiveExamination::unreadable() const
{
    return unsafeEntries.size() == 1 && unsafeEntries.first() == unreadableListingText();
}

QString unreadableArchiveText()
{
    return ArchiveChecks::tr("the archive could not be read; it may be damaged or in a format that cannot be read");
}

QStringList unsafeEntriesOfListing(int status, const QString &text)
{
    if (status != 0)
        return { unreadableListingText() };
    return unsafeTarListedEntries(splitLines(text));
}

ArchiveExamination examineArchive(const QString &archivePath, const std::function<bool()> &keepGoing)
{
    const QString tool = QString::fromLatin1(bsdtarToolPath);
    const ArchiveExamination unreadable { { unreadableListingText() }, std::nullopt };
    try {
        ToolOutputReader sizes(tool, { QStringLiteral("--numeric-owner"), QStringLiteral("-tvf"), archivePath });
        ToolOutputReader namesReader(tool, { QStringLiteral("-tf"), archivePath });
        if (!keepGoing) {
            const ArchiveListing names = namesReader.finish();
            return { unsafeEntriesOfListing(names.status, names.text), sumOfSizes(sizes.finish()) };
        }
        // The readers kill what still runs when they go.
        const std::optional<ArchiveListing> names = namesReader.finish(keepGoing);
        const std::optional<ArchiveListing> sizesListing = names ? sizes.finish(keepGoing) : std::nullopt;
        if (!sizesListing)
            return unreadable;
        return { unsafeEntriesOfListing(names->status, names->text), sumOfSizes(*sizesListing) };
    } catch (const AppError &) {
        return unreadable;
    }
}

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<ArchiveExamination()> examination(const QUrl &archive, std::function<bool()> keepGoing)
{
    return [path = archive.toLocalFile(), keepGoing = std::move(keepGoing)] { return examineArchive(path, keepGoing); };
}

std::function<QStringList()> namesCheck(const QUrl &archive)
{
    return [path = archive.toLocalFile()] {
        try {
            const ArchiveListing names
                = readToolOutput(QString::fromLatin1(bsdtarToolPath), { QStringLiteral("-tf"), path });
            return unsafeEntriesOfListing(names.status, names.text);
        } catch (const AppError &) {
            return QStringList { unreadableListingText() };
        }
    };
}

} // namespace

QCoro::Task<QStringList> archiveUnsafeEntries(QUrl archive)
{
    co_return co_await awaitDetached(namesCheck(archive));
}

QCoro::Task<ArchiveExamination> examineArchiveDetached(QUrl archive, std::function<bool()> keepGoing)
{
    co_return co_await awaitDetached(examination(archive, std::move(keepGoing)));
}

std::optional<qint64> freeBytesAt(const QString &folder)
{
    // A folder not made yet (the workspaces' one) is on its nearest existing parent's disk.
    QString path = folder;
    struct statvfs info { };
    for (;;) {
        const QByteArray native = NativeNames::encode(path);
        if (::statvfs(native.constData(), &info) == 0)
            break;
        if (errno != ENOENT || path.size() <= 1)
            return std::nullopt;
        path = PathNames::parent(path);
    }
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

std::optional<QString> spaceShortage(const std::optional<qint64> &expandedBytes, const std::optional<qint64> &free)
{
    if (!expandedBytes || !free || *expandedBytes <= *free)
        return std::nullopt;
    return ArchiveChecks::tr("its contents need %1, more than the %2 free on that disk")
        .arg(ByteCount::format(*expandedBytes), ByteCount::format(*free));
}

namespace {

QString linkOutsideText(UnpackedFor purpose, const QString &name)
{
    return purpose == UnpackedFor::extraction
        ? ArchiveChecks::tr("Extraction was blocked because %1 links outside the archive.").arg(name)
        : ArchiveChecks::tr("Archive browsing was blocked because %1 links outside the archive.").arg(name);
}

QString specialFileText(UnpackedFor purpose, const QString &name)
{
    return purpose == UnpackedFor::extraction
        ? ArchiveChecks::tr("Extraction was blocked because %1 is a device, pipe or socket.").arg(name)
        : ArchiveChecks::tr("Archive browsing was blocked because %1 is a device, pipe or socket.").arg(name);
}

ArchiveBrowseError uninspectableTree()
{
    return ArchiveBrowseError(ArchiveChecks::tr("The extracted archive could not be inspected."));
}

} // namespace

void validateExtractedTree(const QUrl &root, UnpackedFor purpose)
{
    // Entries are judged by their d_type; only links are read, and only an entry whose type the file
    // system does not report is stat'ed.
    const QString rootPath = QDir::cleanPath(root.toLocalFile());
    const QString inside = rootPath + QLatin1Char('/');
    std::vector<FolderWalk::Folder> folders;
    if (auto opened = FolderWalk::open(AT_FDCWD, NativeNames::encode(rootPath).constData(), inside, 0))
        folders.push_back(std::move(*opened));
    else
        throw uninspectableTree();
    LinkResolver links(folders.front().descriptor.get(), NativeNames::encode(rootPath));
    while (!folders.empty()) {
        FolderWalk::Folder &folder = folders.back();
        const dirent64 *entry = FolderWalk::nextEntry(folder);
        if (!entry) {
            // The root's descriptor stays open for the resolver until the walk ends.
            if (folders.size() == 1)
                break;
            folders.pop_back();
            continue;
        }
        const int descriptor = folder.descriptor.get();
        mode_t type = DTTOIF(entry->d_type);
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            if (::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                throw AppError(systemErrorText(errno));
            type = info.st_mode & S_IFMT;
        }
        const auto path = [&] { return folder.path + NativeNames::decode(QByteArrayView(entry->d_name)); };
        const auto name = [&] { return NativeNames::displayed(NativeNames::decode(QByteArrayView(entry->d_name))); };
        if (S_ISLNK(type)) {
            const QByteArray relative = NativeNames::encode(path().mid(inside.size()));
            if (links.resolve(relative.split('/')).kind == LinkResolver::Kind::outside)
                throw ArchiveBrowseError(linkOutsideText(purpose, name()));
        } else if (S_ISCHR(type) || S_ISBLK(type) || S_ISFIFO(type) || S_ISSOCK(type)) {
            throw ArchiveBrowseError(specialFileText(purpose, name()));
        } else if (S_ISDIR(type)) {
            auto child = FolderWalk::open(descriptor, entry->d_name, path() + QLatin1Char('/'), folder.depth + 1);
            if (!child)
                throw uninspectableTree();
            folders.push_back(std::move(*child)); // `folder` is no longer valid
        }
    }
}
