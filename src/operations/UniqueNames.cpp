#include "operations/UniqueNames.h"

#include "platform/NumberedName.h"

#include <QFile>

#include <sys/stat.h>

bool fileOrLinkExists(const QUrl &url)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &info) == 0;
}

QUrl uniqueDestinationURL(const QUrl &url, const QSet<QString> &reservedPaths)
{
    const auto isFree = [&](const QUrl &candidate) {
        return !fileOrLinkExists(candidate) && !reservedPaths.contains(candidate.toLocalFile());
    };
    if (isFree(url))
        return url;
    const QString path = url.toLocalFile();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    for (int number = 2;; ++number) {
        const QUrl candidate = QUrl::fromLocalFile(parent + numberedName(name, number));
        if (isFree(candidate))
            return candidate;
    }
}
