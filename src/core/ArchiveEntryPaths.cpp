#include "core/ArchiveEntryPaths.h"

bool isUnsafeArchiveEntryPath(QStringView path)
{
    // Read in place, a backslash taken as "/": a listing of 100,000 names makes no copies.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('~')))
        return true;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != QLatin1Char('/') && path[i] != QLatin1Char('\\'))
            continue;
        if (i - start == 2 && path[start] == QLatin1Char('.') && path[start + 1] == QLatin1Char('.'))
            return true;
        start = i + 1;
    }
    return false;
}

QStringList unsafeArchiveEntryPaths(const QStringList &paths)
{
    QStringList unsafe;
    for (const QString &path : paths)
        if (isUnsafeArchiveEntryPath(path))
            unsafe.append(path);
    return unsafe;
}
