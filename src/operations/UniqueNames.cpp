/*
 * Asks the file system whether a path is taken and counts upwards until a name is free; nothing is
 * created to hold the name for the caller.
 */
#include "operations/UniqueNames.h"

#include "platform/NativeNames.h"
#include "platform/NumberedName.h"
#include "platform/PathNames.h"

#include <sys/stat.h>

bool fileOrLinkExists(const QUrl &url)
{
    return fileOrLinkExistsAt(url.toLocalFile());
}

bool fileOrLinkExistsAt(const QString &path)
{
    struct stat info { };
    return ::lstat(NativeNames::encode(path).constData(), &info) == 0;
}

QUrl uniqueDestinationURL(const QUrl &url, const QSet<QString> &reservedPaths)
{
    const auto isFree = [&](const QUrl &candidate) {
        return !fileOrLinkExists(candidate) && !reservedPaths.contains(candidate.toLocalFile());
    };
    if (isFree(url))
        return url;
    const QString path = url.toLocalFile();
    const QString parent = PathNames::parent(path);
    const QString name = PathNames::lastComponent(path);
    // An item in the root has the parent "/", which would build "//a 2.txt"; with an empty folder
    // the candidate is "/a 2.txt".
    const QString folder = parent == QLatin1String("/") ? QString() : parent;
    for (int number = 2;; ++number) {
        const QUrl candidate = QUrl::fromLocalFile(folder + QLatin1Char('/') + numberedName(name, number));
        if (isFree(candidate))
            return candidate;
    }
}
