#include "core/ArchiveEntryPaths.h"

bool isUnsafeArchiveEntryPath(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.startsWith(QLatin1Char('/')) || slashed.startsWith(QLatin1Char('~')))
        return true;
    for (const QStringView component : QStringView(slashed).split(QLatin1Char('/')))
        if (component == QLatin1String(".."))
            return true;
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
