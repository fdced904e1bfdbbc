#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

// Names and temporary files of a paste. Every download that has to pass through a temporary
// place gets a folder of its own inside "Corvalent-Paste" in the private temporary base;
// the folder goes once the transfer that takes the file on has ended.

// "Pasted Image <yyyy-MM-dd> at <HH.mm.ss>.png", in local time with ASCII digits whatever the
// interface language.
QString pastedImageName(const QDateTime &now = QDateTime::currentDateTime());

// The name a downloaded file gets: `name` trimmed; `fallback` when that is empty, ".", "..", or
// holds "/" or NUL (a server's suggestion never picks a folder); a name longer than a file system
// takes (255 UTF-8 bytes) is cut to at most that many, never inside a character.
QString downloadFileName(const QString &name, const QString &fallback);

// A new, empty request folder inside "Corvalent-Paste" (mkdtemp). Throws AppError.
QString makeTemporaryPasteFolder();

// Removes the request folder that holds `file`, with whatever is still in it; ignores failure.
// Blocks on the file system.
void removeTemporaryPasteFolder(const QUrl &file);
