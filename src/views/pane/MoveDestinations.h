#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The folders the Move menu offers, and the names it lists them under.
namespace MoveDestinations {

// "user@host:leaf" for a server folder ("leaf" alone without user and host; "/" at the root),
// "Home" for the user's home folder, else the folder's name ("/" for the root).
QString locationTitle(const QUrl &folder);

// The candidates that are usable destinations for a pane on `current`, in their order: server
// folders other than `current`, and existing local folders other than `current` (compared in
// standard form, so two spellings of one folder count once). Each listed as the candidate gives
// it. Reads the file system: a few stats, one per local candidate.
QList<QUrl> quickMoveDestinations(const QList<QUrl> &candidates, const QUrl &current);

} // namespace MoveDestinations
