#pragma once

#include "platform/NoReplaceMove.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The Trash of the freedesktop.org Trash specification: the home trash in $XDG_DATA_HOME/Trash for
// items on the home's file system, "$topdir/.Trash/$uid" (when the administrator made a sticky
// ".Trash") or "$topdir/.Trash-$uid" on other mounts. Each trash holds "files/" with the items and
// "info/" with one "<name>.trashinfo" per item (percent-encoded "Path", local "DeletionDate").
//
// Trashing is two steps so that callers can learn the item's place before anything moves: `reserve`
// writes the .trashinfo with O_EXCL (the name is then ours) and syncs it, `moveInto` renames the
// item into "files/" under that name. Nothing here deletes an item: when the item's own file system
// has no usable trash, it goes to the home trash by copy-then-remove.
//
// Everything throws AppError; every call blocks on the file system.
namespace Trash {

struct Reservation {
    QString trashPath; // where the item will lie: "<trash>/files/<name>"
    QString infoPath; // its "<trash>/info/<name>.trashinfo", already written
    // Set when the trash lies on another file system than the item (a mount without a usable
    // trash): the item is copied into this hidden sidecar beside `trashPath`, named when whole.
    QString sidecarPath;
};

// One item of a batch: its reservation, or the error text of the item that could not be reserved
// (or moved).
struct BatchItem {
    Reservation place;
    QString error;
};

struct Entry {
    QString trashPath;
    QString infoPath;
    QString originalPath;
    QDateTime deletionDate;
    bool itemPresent = false;
};

// The trash folder (holding "files" and "info", created when missing) that takes items at `path`.
QString folderFor(const QString &path);

// Picks a free name in the trash for the item at `path` and writes its .trashinfo. An item that
// could not then leave its folder (SourceRemoval: a read-only disk, a folder the user may not
// change) is refused first, with the system's text, and nothing is written.
Reservation reserve(const QString &path);

// Reserves places for many items as `reserve` does, without a sync per item: once all .trashinfo
// files are written, one barrier (syncfs of each trash's file system) makes them durable together.
// Each folder's removal check and trash are looked up once.
QList<BatchItem> reserveAll(const QStringList &paths);

// Renames each item into its reserved place (items reserved by copy are left to `moveInto`),
// without a sync per item: afterwards one fsync per trash "files" folder and per source folder
// makes the renames durable together. An item that fails gets its error and its reservation is
// released; the others go on. `paths` and `items` run in parallel.
void renameAllInto(QList<BatchItem> &items, const QStringList &paths);

// Gives a reservation up: removes its .trashinfo. Errors are ignored.
void release(const Reservation &reservation);

// Moves the item at `path` to its reserved place; on failure the reservation is released.
void moveInto(const Reservation &reservation, const QString &path);

// The first half of `moveInto`, for callers that journal between the halves: renames the item
// into its place, or for an item reserved by copy copies it there through its sidecar and leaves
// the source for NoReplaceMove::removeTree. On failure the reservation is released.
NoReplaceMove::Outcome renameOrCopyInto(const Reservation &reservation, const QString &path);

// reserve + moveInto: trashes the item and returns its path in the trash.
QString moveToTrash(const QString &path);

// Puts a trashed item back at `destination` without replacing anything there, then removes its
// .trashinfo. Throws when something is at `destination` or the item cannot be moved.
void restore(const QString &trashPath, const QString &destination);

// The .trashinfo that belongs to a top-level item in a trash's "files" folder; empty otherwise.
QString infoPathFor(const QString &trashPath);

// Whether the item at `trashPath` is there as the one trashed from `originalPath`: its .trashinfo
// records that path. Another program may have emptied the place and given it to another item.
bool holdsItemFrom(const QString &trashPath, const QString &originalPath);

// The entries of the trash that takes items at `originalPath` whose recorded path is that path.
QList<Entry> entriesFor(const QString &originalPath);

// Removes the .trashinfo files of reservations for any of `originalPaths` whose item is not in the
// trash: the leftovers of reservations whose move never happened. Only regular files within the
// size limit count, and of those only what a reservation writes: the whole text recording one of
// the paths, or one cut short as it was written (by a kill or a power cut), which is empty or a
// strict beginning of the text a reservation for one of the paths writes, bears a name such a
// reservation takes and was written from `since` on. Anything else (another program's entry, a
// pipe, a link, a file with other line ends or another date form) stays. Each file goes only while
// its name still holds the file read. Reads each trash involved once; paths whose trash cannot be
// found are passed over. Returns how many it removed.
int removeOrphanedReservations(const QStringList &originalPaths, const QDateTime &since);

} // namespace Trash
