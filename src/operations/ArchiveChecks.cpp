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

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

struct ArchiveChecks {
    Q_DECLARE_TR_FUNCTIONS(ArchiveChecks)
};

// The size column of `bsdtar --numeric-owner -tvf`: mode, links, uid, gid, size, then the date and
// the name. A device shows "major,minor" there and counts as 0.
std::optional<qint64> sumOfSizes(const ArchiveListing &listing)
{
    if (listing.status != 0)
        return std::nullopt;
    qint64 total = 0;
    for (const QString &line : splitLines(listing.text)) {
        const QList<QStringView> fields = QStringView(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 5)
            continue;
        bool ok = false;
        const qint64 size = fields[4].toLongLong(&ok);
        if (ok && size > 0)
            total
                = size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
    }
    return total;
}

QString linkTargetPath(const QString &linkPath, const QString &destination)
{
    if (destination.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(destination);
    return QDir::cleanPath(PathNames::parent(linkPath) + QLatin1Char('/') + destination);
}

} // namespace

QString unreadableListingText()
{
    return ArchiveChecks::tr("the archive listing could not be read");
}

QStringList unsafeEntriesOfListing(int status, const QString &text)
{
    if (status != 0)
        return { unreadableListingText() };
    return unsafeArchiveEntryPaths(splitLines(text));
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

void validateExtractedTree(const QUrl &root)
{
    // Entries are judged by their d_type; only links are read, and only an entry whose type the file
    // system does not report is stat'ed.
    const QString rootPath = QDir::cleanPath(root.toLocalFile());
    const QString inside = rootPath + QLatin1Char('/');
    std::vector<FolderWalk::Folder> folders;
    if (auto opened = FolderWalk::open(AT_FDCWD, NativeNames::encode(rootPath).constData(), inside, 0))
        folders.push_back(std::move(*opened));
    else
        throw AppError(systemErrorText(errno));
    while (!folders.empty()) {
        FolderWalk::Folder &folder = folders.back();
        const dirent64 *entry = FolderWalk::nextEntry(folder);
        if (!entry) {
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
            const QString linkPath = path();
            const std::optional<QString> target = SymbolicLinks::readDestination(linkPath);
            if (!target)
                throw AppError(systemErrorText(errno));
            const QString destination = linkTargetPath(linkPath, *target);
            if (destination != rootPath && !destination.startsWith(inside))
                throw ArchiveBrowseError(
                    ArchiveChecks::tr("Archive browsing was blocked because %1 links outside the archive.")
                        .arg(name()));
        } else if (S_ISCHR(type) || S_ISBLK(type) || S_ISFIFO(type) || S_ISSOCK(type)) {
            throw ArchiveBrowseError(
                ArchiveChecks::tr("Archive browsing was blocked because %1 is a device, pipe or socket.").arg(name()));
        } else if (S_ISDIR(type)) {
            auto child = FolderWalk::open(descriptor, entry->d_name, path() + QLatin1Char('/'), folder.depth + 1);
            if (!child)
                throw AppError(systemErrorText(errno));
            folders.push_back(std::move(*child)); // `folder` is no longer valid
        }
    }
}
