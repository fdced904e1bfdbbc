#include "locations/LocalFolderListing.h"

#include "core/SuspiciousFileAssessment.h"
#include "platform/ParallelWork.h"

#include "platform/AppError.h"
#include "platform/DownloadMark.h"
#include "platform/NativeNames.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <cstring>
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
    const bool dotOrDotDot = name[1] == '\0' || (name[1] == '.' && name[2] == '\0');
    return includeHidden && !dotOrDotDot;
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
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const qsizetype count = qsizetype(nameStarts.size());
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
        // Every name on its own, a leading byte-order mark kept.
        QStringDecoder decoder(
            QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const qsizetype end = std::min(start + chunkSize, count);
        for (qsizetype i = start; i < end; ++i) {
            const char *name = nameBytes.constData() + nameStarts[size_t(i)];
            struct stat info { };
            std::optional<FileResourceValues> values;
            if (::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                values = FileResourceValues::fromStat(info);
            // The path in one allocation: a UTF-8 name never has more UTF-16 units than bytes.
            const QByteArrayView nameView(name);
            QString path(prefix.size() + nameView.size(), Qt::Uninitialized);
            std::copy(prefix.cbegin(), prefix.cend(), path.data());
            const QChar *pathEnd = decoder.appendToBuffer(path.data() + prefix.size(), nameView);
            path.truncate(pathEnd - path.constData());
            if (decoder.hasError()) {
                // Not UTF-8: the path keeps the bytes (see NativeNames.h), or it would name no file.
                decoder.resetState();
                path = prefix + NativeNames::decode(nameView);
            }
            QString itemName(path.constData() + prefix.size(), path.size() - prefix.size());
            FileItem &item = listing.items[i];
            item = FileItem::listed(std::move(path), std::move(itemName), values, known);
            if (mayBeSuspicious(item))
                item.isDownloadedFromInternet = DownloadMark::isMarkedAt(descriptor, name, item.location());
        }
    };
    forEachInParallel(chunkStarts, buildChunk);
    if (stopped)
        listing.items.clear();
    return listing;
}
