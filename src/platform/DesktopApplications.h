#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One application that can open files. Its desktop-file id ("org.gnome.TextEditor.desktop")
// stands for it wherever an application is chosen, stored or passed on.
struct DesktopApplication {
    QString id;
    QString name; // the localised name menus show
    QString iconName; // a themed icon name, empty when the desktop file names none

    bool operator==(const DesktopApplication &) const = default;
};

// Hands files to other programs through the desktop's application registry (desktop files and
// mimeapps.list). Programs are started by GIO from their desktop files with the file as an argument
// list entry, never through a shell and never from a command line put together here; an AppImage
// is executed directly with an argument list.
//
// Every call blocks while the system looks up the file's type and starts the process (typically
// milliseconds, longer on a slow network mount), so callers on the GUI thread should run them on
// the thread pool; they are safe from any thread. Failures throw AppError with the system's text.
namespace DesktopApplications {

// Opens `path` with the default application for its type.
void openWithDefault(const QString &path);

// Opens `path` with the application of the desktop-file id `applicationID`.
void openWith(const QString &path, const QString &applicationID);

// The applications registered for the type of `path`, in the registry's order (the default
// first); empty when the type has none. The type is read from the file when it exists, otherwise
// guessed from the name.
QList<DesktopApplication> applicationsFor(const QString &path);

// The same for a file that is not on this computer, by its name alone: the type is guessed from
// the name's extension, and nothing on disk is read or written.
QList<DesktopApplication> applicationsForName(const QString &fileName);

// The name menus show for the application `applicationID`; the id itself when it is not installed.
QString displayName(const QString &applicationID);

// Opens the folder `path` with the default application for folders, unless that application is
// this program itself (`ownApplicationID`, a desktop-file id). False when there is no other one.
bool openFolderWithDefault(const QString &path, const QString &ownApplicationID);

// Whether `path` is an application of this desktop: a regular file, or a link to one, whose name
// ends in ".AppImage" in any letter case.
bool isAppImage(const QString &path);

// Starts the AppImage at `path` by executing the file itself, with `arguments` as its argument
// list and the file's folder as working folder. The file must already be executable: execute
// permission is never granted here.
void launchAppImage(const QString &path, const QStringList &arguments = {});

} // namespace DesktopApplications
