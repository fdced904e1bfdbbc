/*
 * Reads a folder in two passes: `readdir` collects the names on the calling thread, then chunks of
 * names become `FileItem`s in parallel. Each item goes into the slot of its name's index, which
 * keeps the order and spares the threads a lock. A folder that cannot be opened or read gives an
 * error text and no items, while an entry that cannot be examined still gets an item, without
 * values.
 */
#include "pane/LocalFolderListing.h"

#include "pane/ParallelWork.h"

#include "platform/AppError.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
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
    // Matches exactly "." and ".."; names such as ".git" or "..." count as hidden entries.
    const bool dotOrDotDot = name[1] == '\0' || (name[1] == '.' && name[2] == '\0');
    return includeHidden && !dotOrDotDot;
}

} // namespace

LocalFolderListing LocalFolderListing::read(
    const QString &folder, bool includeHidden, const std::function<bool()> &shouldStop)
{
    LocalFolderListing listing;
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(QFile::encodeName(folder).constData()));
    if (!directory) {
        listing.errorText = failureText(folder, errno);
        return listing;
    }

    // The names first (a few getdents calls), then the entries' own calls in parallel.
    std::vector<QByteArray> names;
    for (;;) {
        // `readdir` returns null both at the end and on failure, and only `errno` tells them
        // apart, so it is cleared before each call.
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                listing.errorText = failureText(folder, errno);
                return listing;
            }
            break;
        }
        if (isListed(entry->d_name, includeHidden))
            names.emplace_back(entry->d_name);
    }

    // The descriptor belongs to `directory`, which must stay open until the parallel pass has
    // ended.
    const int descriptor = ::dirfd(directory.get());
    const SymbolicLinks::KnownFolder known { folder, SymbolicLinks::resolvedPath(folder) };
    // Without the test, the root folder would give paths beginning with "//".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Sized before the threads start, so they only assign to existing slots. The list must not be
    // copied meanwhile, or writing through `[]` would detach it.
    listing.items.resize(qsizetype(names.size()));
    std::vector<qsizetype> chunkStarts;
    // 1200 names give the starts 0, 512 and 1024, the last chunk ending at 1200.
    for (qsizetype start = 0; start < qsizetype(names.size()); start += chunkSize)
        chunkStarts.push_back(start);
    std::atomic<bool> stopped = false;
    const auto buildChunk = [&](qsizetype start) {
        // Stopping works by whole chunks: one already past this test is built to its end. Relaxed
        // order is enough, as the flag guards no other data.
        if (stopped.load(std::memory_order_relaxed))
            return;
        if (shouldStop && shouldStop()) {
            stopped = true;
            return;
        }
        const qsizetype end = std::min(start + chunkSize, qsizetype(names.size()));
        for (qsizetype i = start; i < end; ++i) {
            const char *name = names[size_t(i)].constData();
            struct stat info { };
            std::optional<FileResourceValues> values;
            // A link is described itself, not its target. An entry deleted since the first pass
            // fails here and keeps `values` empty.
            if (::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                values = FileResourceValues::fromStat(info);
            listing.items[i] = FileItem::local(prefix + QFile::decodeName(name), values, known);
        }
    };
    forEachInParallel(chunkStarts, buildChunk);
    // Skipped chunks leave unfilled slots, so the list is emptied. No error text is set, so only
    // the caller can tell a stopped read from an empty folder.
    if (stopped)
        listing.items.clear();
    return listing;
}
