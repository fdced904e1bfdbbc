#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

// Creating a new folder or file where nothing is, and creating it again for a redo. Nothing here
// ever replaces an existing item: a name taken meanwhile makes the call fail. Every call blocks on
// the file system (the local location backend and the undo centre run them off the GUI thread).

// mkdir without intermediate folders, mode 0777 less the umask. Throws AppError with the system's
// text.
void createFolder(const QUrl &folder);

// The bytes as a new file, complete or not at all (SidecarWrite::createNew). Throws AppError.
void createFile(const QUrl &file, const QByteArray &bytes);

// The redo actions of "New Folder", "New File" and "Paste Image": the item made again where it
// was. They give one line "<name>: <reason>" when they could not (the name is taken again, the
// folder is gone), none on success, for fallibleStep.
QStringList recreateFolder(const QUrl &folder);
QStringList recreateFile(const QUrl &file, const QByteArray &bytes);
