/*
 * Picks the file that represents a folder by walking its directory entries once. Hidden entries,
 * folders and unsuitable extensions are passed over, and only the best candidate so far is kept,
 * so nothing has to be collected or sorted.
 */
#include "core/FolderCover.h"

#include "core/URLNameOrder.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

const QSet<QString> &folderCoverExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tiff"), QStringLiteral("heic"),
        QStringLiteral("webp"), QStringLiteral("svg"), QStringLiteral("mp4"), QStringLiteral("mov"),
        QStringLiteral("m4v"), QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("mkv"),
        QStringLiteral("pdf") };
    return extensions;
}

std::optional<QUrl> folderCoverImageURL(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return std::nullopt;
    const QString folderPath = folder.toLocalFile();
    const QByteArray native = NativeNames::encode(folderPath);
    // Closes the listing on every return path; unique_ptr does not call closedir for a null
    // pointer.
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(native.constData()), ::closedir);
    if (!listing)
        return std::nullopt;
    std::optional<QUrl> first;
    while (const dirent *entry = ::readdir(listing.get())) {
        if (entry->d_name[0] == '.')
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems do not report the entry type, so it is asked for separately. Links are
        // not followed, which matches d_type: a link to a folder does not count as a folder in
        // either case. If the query fails, the entry stays a candidate.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            isFolder = ::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            continue;
        const QString name = NativeNames::decode(entry->d_name);
        // The set is lower-case, so "JPG" has to be lowered before the lookup.
        if (!folderCoverExtensions().contains(PathNames::extension(name).toLower()))
            continue;
        const QUrl candidate = QUrl::fromLocalFile(PathNames::child(folderPath, name));
        // The first of a stable sort is the earliest of the least names.
        if (!first || urlNameOrderedBefore(candidate, *first))
            first = candidate;
    }
    return first;
}
