/*
 * Collects the sidebar's rows from three sources: the user's standard folders, the mounted volumes
 * and the subfolders of a given folder. Each function reads the system afresh on every call and
 * keeps no list between calls, so a caller sees new folders or volumes only by asking again.
 * Failures give fewer rows or an empty list, not an error.
 */
#include "views/window/SidebarEntries.h"

#include "app/ColorPalette.h"
#include "core/URLNameOrder.h"
#include "platform/MountedVolumes.h"
#include "platform/NativeNames.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <sys/stat.h>

namespace SidebarEntries {

QList<SidebarEntry> quickAccessEntries()
{
    struct Row {
        const char *name;
        const char *symbol;
        QColor color;
        std::optional<QStandardPaths::StandardLocation> location; // none: ~/Applications
    };
    // The macro only marks the names for translation under the SidebarView context; the entries
    // carry the source text untranslated. The order here is the order of the rows.
    const Row rows[] = {
        { QT_TRANSLATE_NOOP("SidebarView", "Desktop"), "display", ColorPalette::blue, QStandardPaths::DesktopLocation },
        { QT_TRANSLATE_NOOP("SidebarView", "Documents"), "doc.fill", QColor::fromRgbF(0.23f, 0.48f, 0.96f),
            QStandardPaths::DocumentsLocation },
        { QT_TRANSLATE_NOOP("SidebarView", "Downloads"), "arrow.down.circle.fill", ColorPalette::green,
            QStandardPaths::DownloadLocation },
        { QT_TRANSLATE_NOOP("SidebarView", "Pictures"), "photo.fill", ColorPalette::teal,
            QStandardPaths::PicturesLocation },
        { QT_TRANSLATE_NOOP("SidebarView", "Applications"), "app.badge.fill", ColorPalette::purple, std::nullopt },
        { QT_TRANSLATE_NOOP("SidebarView", "Videos"), "play.rectangle.fill", ColorPalette::amber,
            QStandardPaths::MoviesLocation },
        { QT_TRANSLATE_NOOP("SidebarView", "Music"), "music.note", QColor::fromRgbF(0.92f, 0.28f, 0.56f),
            QStandardPaths::MusicLocation },
    };
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QList<SidebarEntry> entries;
    for (const Row &row : rows) {
        const QString path
            = row.location ? QStandardPaths::writableLocation(*row.location) : home + QStringLiteral("/Applications");
        // Qt names a default for a user folder the desktop leaves unset, and one set to the home
        // folder is turned off: a row only for a folder that is there.
        if (!path.isEmpty() && path != home && QFileInfo(path).isDir())
            entries.append({ QString::fromLatin1(row.name), QString::fromLatin1(row.symbol), row.color,
                QUrl::fromLocalFile(path) });
    }
    return entries;
}

QList<SidebarEntry> volumeEntries()
{
    static const QColor driveColor = QColor::fromRgbF(0.64f, 0.65f, 0.76f);
    QList<SidebarEntry> entries;
    // A volume without a name takes the last part of its mount path, so one at /media/usb is
    // listed as usb.
    for (const MountedVolume &volume : MountedVolumes::list())
        entries.append({ volume.name.isEmpty() ? QFileInfo(volume.path).fileName() : volume.name,
            QStringLiteral("internaldrive.fill"), driveColor, QUrl::fromLocalFile(volume.path) });
    return entries;
}

QList<QUrl> listChildDirectories(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return {};
    const QString folderPath = folder.toLocalFile();
    // The path is kept in two forms: native bytes for the system calls and decoded text for the
    // URLs.
    QByteArray base = NativeNames::encode(folderPath);
    // A folder that is missing or may not be read gives an empty list, the same as one without
    // subfolders.
    DIR *directory = opendir(base.constData());
    if (!directory)
        return {};
    // The root folder already ends in a slash, so "/" stays as it is while "/home" becomes
    // "/home/".
    if (!base.endsWith('/'))
        base.append('/');
    const QString prefix = folderPath.endsWith(QLatin1Char('/')) ? folderPath : folderPath + QLatin1Char('/');
    QList<QUrl> children;
    while (const dirent *entry = readdir(directory)) {
        // Skips hidden folders and also the "." and ".." entries, which would otherwise list the
        // folder itself and its parent.
        if (entry->d_name[0] == '.')
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems do not report a type, so the entry is looked up. lstat does not follow
        // links, so a symbolic link to a folder is left out here just as it is when the type is
        // known.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            isDirectory = lstat((base + entry->d_name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isDirectory)
            children.append(QUrl::fromLocalFile(prefix + NativeNames::decode(entry->d_name)));
    }
    closedir(directory);
    // readdir returns entries in no particular order.
    sortURLsByName(children);
    return children;
}

} // namespace SidebarEntries
