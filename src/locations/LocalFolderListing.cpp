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

QString entryPrefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

LocalFolderListing LocalFolderListing::read(
    const QString &folder, bool includeHidden, const std::function<bool()> &shouldStop)
{
    LocalFolderListing listing;
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(NativeNames::encode(folder).constData()));
    if (!directory) {
        listing.errorText = failureText(folder, errno);
        return listing;
    }

    // The names first (a few getdents calls), packed in one buffer, then the entries' own calls in
    // parallel.
    QByteArray nameBytes;
    std::vector<qsizetype> nameStarts;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                listing.errorText = failureText(folder, errno);
                return listing;
            }
            break;
        }
        if (isListed(entry->d_name, includeHidden)) {
            nameStarts.push_back(nameBytes.size());
            nameBytes.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
        }
    }

    const int descriptor = ::dirfd(directory.get());
    const SymbolicLinks::KnownFolder known { folder, SymbolicLinks::resolvedPath(folder), descriptor };
    const QString prefix = entryPrefix(folder);
    const qsizetype count = qsizetype(nameStarts.size());
    // Exactly `count`: resize alone would round the capacity up to a power of two.
    listing.items.reserve(count);
    listing.items.resize(count);
    std::vector<qsizetype> chunkStarts;
    for (qsizetype start = 0; start < count; start += chunkSize)
        chunkStarts.push_back(start);
    std::atomic<bool> stopped = false;
    const auto buildChunk = [&](qsizetype start) {
        if (stopped.load(std::memory_order_relaxed))
            return;
        if (shouldStop && shouldStop()) {
            stopped = true;
            return;
        }
        EntryBuilder builder(known, prefix);
        const qsizetype end = std::min(start + chunkSize, count);
        for (qsizetype i = start; i < end; ++i)
            listing.items[i] = builder.build(nameBytes.constData() + nameStarts[size_t(i)]);
    };
    forEachInParallel(chunkStarts, buildChunk);
    if (stopped)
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
