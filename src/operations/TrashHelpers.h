#pragma once

#include "platform/Trash.h"

#include <QUrl>

#include <functional>
#include <optional>

// The two Trash calls of the file operations, over the Trash layer (platform/Trash.h). They block
// on the file system; jobs run them off the GUI thread.

// Moves the item to the Trash and returns its URL there; throws AppError (a missing item included).
QUrl trashItemReturningURL(const QUrl &url);

// Moves the item to the Trash and ignores any failure: for undo actions, where a vanished item
// means there is nothing left to undo.
void trashItem(const QUrl &url);

// The steps of a journaled move to the Trash, for running one at a time off the GUI thread:
// reserve the item's place (journal it), move the item there, or give the place up; and the same
// for a batch of items.
std::function<Trash::Reservation()> trashReservationStep(QString path);
std::function<void()> trashMoveStep(Trash::Reservation place, QString path);
std::function<void()> trashReleaseStep(Trash::Reservation place);
std::function<QList<Trash::BatchItem>()> trashReserveAllStep(QStringList paths);
std::function<QList<Trash::BatchItem>()> trashRenameAllStep(QList<Trash::BatchItem> items, QStringList paths);
std::function<void()> trashReleaseAllStep(QList<Trash::BatchItem> items);
std::function<NoReplaceMove::Outcome()> trashRenameOrCopyStep(Trash::Reservation place, QString path);
// Takes back a copy that reached the Trash but could not be journaled: removes it and its place.
std::function<void()> trashDiscardCopyStep(Trash::Reservation place);

// What is left of a source whose copy is whole (a move across file systems, a Trash by copy) once
// its removal stopped: the removal's failure, and whether any of the source went before it.
struct SourceLeft {
    QString reason;
    bool partly = false;
};
// Removes such a source; none when it went. `syncFolder`: the folder that held it is synced.
std::optional<SourceLeft> removeSource(const QString &path, bool syncFolder = true);
std::function<std::optional<SourceLeft>()> removeSourceStep(QString path);
