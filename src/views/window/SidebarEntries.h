#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

// One quick-access or volume row of the sidebar; rows with the same path are the same row.
struct SidebarEntry {
    QString name; // quick access: the English text key, translated when shown; volumes: the name
    QString systemImage;
    QColor color;
    QUrl url;

    QString id() const { return url.path(); }
    bool operator==(const SidebarEntry &) const = default;
};

namespace SidebarEntries {

// Desktop, Documents, Downloads, Pictures, Applications, Videos and Music, in that order, from
// the XDG user folders, each under the XDG folder's name. A folder the system does not name is
// left out; "Applications" is ~/Applications, which AppImage tools use, and only while it exists
// (one stat: call it off the GUI thread).
QList<SidebarEntry> quickAccessEntries();

// The mounted volumes (MountedVolumes), each with the drive symbol. Reads GIO's list, which it
// keeps in memory: GUI thread only, no file-system call.
QList<SidebarEntry> volumeEntries();

// The visible subfolders of a local folder in name order (urlNameOrderedBefore): files, links,
// and names beginning with "." left out. A folder that cannot be listed gives an empty list.
// One readdir pass, and an lstat only where the directory does not give the entry's type.
// Blocking: call it off the GUI thread.
QList<QUrl> listChildDirectories(const QUrl &folder);

} // namespace SidebarEntries
