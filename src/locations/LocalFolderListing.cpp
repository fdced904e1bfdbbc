#include "locations/LocalFolderListing.h"

#include "core/SuspiciousFileAssessment.h"
#include "platform/ParallelWork.h"

#include "platform/AppError.h"
#include "platform/DownloadMark.h"
#include "platform/NativeNames.h"
#include "platform/SymbolicLinks.h"
#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Entries are built in chunks of this many, several chunks at once: each entry costs a few
// syscalls, and the kernel serves them in parallel.
constexpr qsizetype chunkSize = 512;

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};

QString failureText(const QString &folder, int errorNumber)
{
    return QCoreApplication::translate("LocalFolderListing", "The folder %1 could not be read: %2")
        .arg(folder, systemErrorText(errorNumber));
}

bool isListed(const char *name, bool includeHidden)
{
    if (name[0] != '.')
        return true;
    const bool dotOrDotDot = name[1] == '\0' || (name[1] == '.' && name[2] == '\0');
    return includeHidden && !dotOrDotDot;
}

// Builds the items of one open folder, name by name; one builder per thread.
class EntryBuilder {
public:
    EntryBuilder(const SymbolicLinks::KnownFolder &known, const QString &prefix)
        : m_known(known)
        , m_prefix(prefix)
    {
    }

    FileItem build(const char *name)
    {
        struct stat info { };
        std::optional<FileResourceValues> values;
        if (::fstatat(m_known.descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            values = FileResourceValues::fromStat(info);
        // The name in one allocation: a UTF-8 name never has more UTF-16 units than bytes.
        const QByteArrayView nameView(name);
        QString pathName(nameView.size(), Qt::Uninitialized);
        const QChar *nameEnd = m_decoder.appendToBuffer(pathName.data(), nameView);
        pathName.truncate(nameEnd - pathName.constData());
        if (m_decoder.hasError()) {
            // Not UTF-8: the path keeps the bytes (see NativeNames.h), or it would name no file.
            m_decoder.resetState();
            pathName = NativeNames::decode(nameView);
        }
        FileItem item = FileItem::inFolder(m_prefix, std::move(pathName), values, m_known);
        if (mayBeSuspicious(item))
            item.isDownloadedFromInternet = DownloadMark::isMarkedAt(m_known.descriptor, name, item.location());
        return item;
    }

private:
    const SymbolicLinks::KnownFolder &m_known;
    const QString &m_prefix;
    // Every name on its own, a leading byte-order mark kept.
    QStringDecoder m_decoder { QStringDecoder::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom };
};

// The listed names of an open folder, packed in one buffer, read as far as asked: a few getdents
// calls for thousands of names.
class NameReader {
public:
    NameReader(DIR *directory, bool includeHidden)
        : m_directory(directory)
        , m_includeHidden(includeHidden)
    {
    }

    // Reads until `count` names are held or the folder ends; false, with errno set, when a read fails.
    bool readUpTo(qsizetype count)
    {
        while (!m_ended && qsizetype(m_starts.size()) < count) {
            errno = 0;
            const dirent *entry = ::readdir(m_directory);
            if (!entry) {
                if (errno != 0)
                    return false;
                m_ended = true;
                break;
            }
            if (isListed(entry->d_name, m_includeHidden)) {
                m_starts.push_back(m_bytes.size());
                m_bytes.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
            }
        }
        return true;
    }

    bool ended() const { return m_ended; }
    qsizetype count() const { return qsizetype(m_starts.size()); }
    const char *name(qsizetype index) const { return m_bytes.constData() + m_starts[size_t(index)]; }

private:
    DIR *m_directory;
    bool m_includeHidden;
    bool m_ended = false;
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
};

// Builds ranges of a listing's entries in chunks, several chunks at once: each entry costs a few
// syscalls, and the kernel serves them in parallel.
struct EntryBuilding {
    const SymbolicLinks::KnownFolder &known;
    const QString &prefix;
    const std::function<bool()> &shouldStop;
    ListingProgress *progress;

    // The entries `begin` to `end` of `names` into `items` at the same indexes; false once
    // `shouldStop` said so.
    bool build(FileItem *items, const NameReader &names, qsizetype begin, qsizetype end) const
    {
        std::vector<qsizetype> chunkStarts;
        for (qsizetype start = begin; start < end; start += chunkSize)
            chunkStarts.push_back(start);
        std::atomic<bool> stopped = false;
        forEachInParallel(chunkStarts, [&](qsizetype start) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            if (shouldStop && shouldStop()) {
                stopped = true;
                return;
            }
            EntryBuilder builder(known, prefix);
            const qsizetype chunkEnd = std::min(start + chunkSize, end);
            for (qsizetype i = start; i < chunkEnd; ++i)
                items[i] = builder.build(names.name(i));
            if (progress)
                progress->entriesRead.fetch_add(chunkEnd - start, std::memory_order_relaxed);
        });
        return !stopped;
    }
};

QString entryPrefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

LocalFolderListing LocalFolderListing::read(
    const QString &folder, bool includeHidden, const std::function<bool()> &shouldStop, ListingProgress *progress)
{
    LocalFolderListing listing;
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(NativeNames::encode(folder).constData()));
    if (!directory) {
        listing.errorText = failureText(folder, errno);
        return listing;
    }
    const int descriptor = ::dirfd(directory.get());
    const SymbolicLinks::KnownFolder known { folder, SymbolicLinks::resolvedPath(folder), descriptor };
    const QString prefix = entryPrefix(folder);
    EntryBuilding building { known, prefix, shouldStop, progress };
    NameReader names(directory.get(), includeHidden);

    // A large folder's first entries are built and handed over before the rest of its names are
    // read: reading a million names alone takes a good part of a second.
    QList<FileItem> first;
    const bool offersFirst = progress && progress->firstEntries && progress->firstCount > 0;
    if (offersFirst) {
        if (!names.readUpTo(progress->firstCount + 1)) {
            listing.errorText = failureText(folder, errno);
            return listing;
        }
        if (!names.ended()) {
            first.resize(progress->firstCount);
            if (!building.build(first.data(), names, 0, first.size()))
                return listing;
            progress->firstEntries(first);
        }
    }
    if (!names.readUpTo(std::numeric_limits<qsizetype>::max())) {
        listing.errorText = failureText(folder, errno);
        return listing;
    }
    const qsizetype count = names.count();
    // Exactly `count`: resize alone would round the capacity up to a power of two.
    listing.items.reserve(count);
    for (FileItem &item : first)
        listing.items.append(std::move(item));
    first = {};
    const qsizetype built = listing.items.size();
    listing.items.resize(count);
    if (!building.build(listing.items.data(), names, built, count))
        listing.items.clear();
    return listing;
}

// getdents64 with a small buffer, where readdir would read 32 KiB of names at once.
LocalFolderListing LocalFolderListing::readHead(const QString &folder, bool includeHidden, qsizetype limit)
{
    LocalFolderListing listing;
    const UniqueFd directory(::open(NativeNames::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.isValid()) {
        listing.errorText = failureText(folder, errno);
        return listing;
    }
    // A few entries' worth: the longest name fits with room to spare.
    alignas(dirent64) char buffer[1024];
    std::vector<QByteArray> names;
    bool done = false;
    while (!done) {
        const long filled = ::syscall(SYS_getdents64, directory.get(), buffer, sizeof buffer);
        if (filled < 0) {
            listing.errorText = failureText(folder, errno);
            return listing;
        }
        if (filled == 0)
            break;
        for (long offset = 0; offset < filled && !done;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (!isListed(entry->d_name, includeHidden))
                continue;
            ++listing.entriesRead;
            if (qsizetype(names.size()) == limit) {
                listing.hasMore = true;
                done = true;
            } else {
                names.emplace_back(entry->d_name);
            }
        }
    }

    const SymbolicLinks::KnownFolder known { folder, SymbolicLinks::resolvedPath(folder), directory.get() };
    const QString prefix = entryPrefix(folder);
    EntryBuilder builder(known, prefix);
    listing.items.reserve(qsizetype(names.size()));
    for (const QByteArray &name : names)
        listing.items.append(builder.build(name.constData()));
    return listing;
}
