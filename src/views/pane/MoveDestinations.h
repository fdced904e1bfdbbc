#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// The folders the Move menu offers, and the names it lists them under.
namespace MoveDestinations {

// "user@host:leaf" for a server folder ("leaf" alone without user and host; "/" at the root),
// "Home" for the user's home folder, GIO's name for a GVfs mount's root, else the folder's name
// ("/" for the root). GUI thread only.
QString locationTitle(const QUrl &folder);

// The local candidates that are folders, in standard form. Reads the file system, one stat per
// local candidate, and a candidate may sit on a stalled mount: call it off the GUI thread.
QSet<QString> existingFolders(const QList<QUrl> &candidates);

// The candidates that are usable destinations for a pane on `current`, in their order: server
// folders other than `current`, and local folders among `folders` (from existingFolders) other
// than `current` (compared in standard form, so two spellings of one folder count once). Each
// listed as the candidate gives it.
QList<QUrl> quickMoveDestinations(const QList<QUrl> &candidates, const QUrl &current, const QSet<QString> &folders);

} // namespace MoveDestinations
