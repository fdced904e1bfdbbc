#include "operations/ArchiveChecks.h"

#include "core/ArchiveEntryPaths.h"
#include "operations/ArchiveTools.h"
#include "operations/OperationErrors.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <fts.h>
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

struct FtsCloser {
    void operator()(FTS *fts) const { fts_close(fts); }
};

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

ArchiveExamination examineArchive(const QString &archivePath)
{
    const QString tool = QString::fromLatin1(bsdtarToolPath);
    try {
        ToolOutputReader sizes(tool, { QStringLiteral("--numeric-owner"), QStringLiteral("-tvf"), archivePath });
        const ArchiveListing names = readToolOutput(tool, { QStringLiteral("-tf"), archivePath });
        return { unsafeEntriesOfListing(names.status, names.text), sumOfSizes(sizes.finish()) };
    } catch (const AppError &) {
        return { { unreadableListingText() }, std::nullopt };
    }
}

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<ArchiveExamination()> examination(const QUrl &archive)
{
    return [path = archive.toLocalFile()] { return examineArchive(path); };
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

QCoro::Task<ArchiveExamination> examineArchiveDetached(QUrl archive)
{
    co_return co_await awaitDetached(examination(archive));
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

std::optional<QString> spaceShortage(const std::optional<qint64> &expandedBytes, const QString &folder)
{
    const std::optional<qint64> free = freeBytesAt(folder);
    if (!expandedBytes || !free || *expandedBytes <= *free)
        return std::nullopt;
    return ArchiveChecks::tr("its contents need %1, more than the %2 free on that disk")
        .arg(ByteCount::format(*expandedBytes), ByteCount::format(*free));
}

void validateExtractedTree(const QUrl &root)
{
    const QString rootPath = QDir::cleanPath(root.toLocalFile());
    QByteArray rootBytes = NativeNames::encode(rootPath);
    char *paths[] = { rootBytes.data(), nullptr };
    std::unique_ptr<FTS, FtsCloser> fts(fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr));
    if (!fts)
        throw ArchiveBrowseError(ArchiveChecks::tr("The extracted archive could not be inspected."));
    const QString inside = rootPath + QLatin1Char('/');
    errno = 0;
    while (FTSENT *entry = fts_read(fts.get())) {
        const QString path = NativeNames::decode(QByteArrayView(entry->fts_path, entry->fts_pathlen));
        const QString name = NativeNames::displayed(PathNames::lastComponent(path));
        switch (entry->fts_info) {
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            throw AppError(systemErrorText(entry->fts_errno));
        case FTS_SL:
        case FTS_SLNONE: {
            const std::optional<QString> target = SymbolicLinks::readDestination(path);
            if (!target)
                throw AppError(systemErrorText(errno));
            const QString destination = linkTargetPath(path, *target);
            if (destination != rootPath && !destination.startsWith(inside))
                throw ArchiveBrowseError(
                    ArchiveChecks::tr("Archive browsing was blocked because %1 links outside the archive.").arg(name));
            break;
        }
        case FTS_DEFAULT:
            if (S_ISCHR(entry->fts_statp->st_mode) || S_ISBLK(entry->fts_statp->st_mode)
                || S_ISFIFO(entry->fts_statp->st_mode) || S_ISSOCK(entry->fts_statp->st_mode))
                throw ArchiveBrowseError(
                    ArchiveChecks::tr("Archive browsing was blocked because %1 is a device, pipe or socket.")
                        .arg(name));
            break;
        default:
            break;
        }
    }
    if (errno != 0) // fts_read ends with errno 0 once the whole tree was read
        throw AppError(systemErrorText(errno));
}
