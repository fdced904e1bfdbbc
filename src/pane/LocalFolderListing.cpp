#include "pane/LocalFolderListing.h"

#include "platform/AppError.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// How many entries are read between two questions whether to stop.
constexpr int stopCheckInterval = 256;

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};

QString failureText(const QString &folder, int errorNumber)
{
    return QCoreApplication::translate("LocalFolderListing", "The folder %1 could not be read: %2")
        .arg(folder, systemErrorText(errorNumber));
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
    const int descriptor = ::dirfd(directory.get());
    const SymbolicLinks::KnownFolder known { folder, SymbolicLinks::resolvedPath(folder) };
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    int untilStopCheck = stopCheckInterval;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                listing.items.clear();
                listing.errorText = failureText(folder, errno);
            }
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' && (!includeHidden || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (shouldStop && --untilStopCheck == 0) {
            untilStopCheck = stopCheckInterval;
            if (shouldStop())
                break;
        }
        struct stat info { };
        std::optional<FileResourceValues> values;
        if (::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            values = FileResourceValues::fromStat(info);
        listing.items.append(FileItem::local(prefix + QFile::decodeName(name), values, known));
    }
    return listing;
}
