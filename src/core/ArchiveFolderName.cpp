/*
 * Derives a folder name from an archive's file name by cutting suffixes off the text, without
 * looking at the content.
 */
#include "core/ArchiveFolderName.h"

#include "platform/PathNames.h"

#include <QStringList>

QString extractionFolderName(const QString &archiveName)
{
    const QString extension = PathNames::extension(archiveName);
    if (extension.isEmpty())
        return archiveName;
    const QString withoutExtension = archiveName.left(archiveName.size() - extension.size() - 1);
    static const QStringList compressions { QStringLiteral("gz"), QStringLiteral("bz2"), QStringLiteral("xz"),
        QStringLiteral("zst"), QStringLiteral("lz"), QStringLiteral("lzma") };
    const QLatin1String tar(".tar");
    // "Tool.TAR.GZ" leaves "Tool.TAR", which ends in ".tar" and is longer than it, so four more
    // characters go and "Tool" remains.
    if (compressions.contains(extension.toLower()) && withoutExtension.endsWith(tar, Qt::CaseInsensitive)
        && withoutExtension.size() > tar.size())
        return withoutExtension.chopped(tar.size());
    return withoutExtension;
}
