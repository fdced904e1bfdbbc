#pragma once

#include "platform/Trash.h"

#include <QUrl>

#include <functional>

// The two Trash calls of the file operations, over the Trash layer (platform/Trash.h). They block
// on the file system; jobs run them off the GUI thread.

// Moves the item to the Trash and returns its URL there; throws AppError (a missing item included).
QUrl trashItemReturningURL(const QUrl &url);

// Moves the item to the Trash and ignores any failure: for undo actions, where a vanished item
// means there is nothing left to undo.
void trashItem(const QUrl &url);

// The three steps of a journaled move to the Trash, for running one at a time off the GUI thread:
// reserve the item's place (journal it), move the item there, or give the place up.
std::function<Trash::Reservation()> trashReservationStep(QString path);
std::function<void()> trashMoveStep(Trash::Reservation place, QString path);
std::function<void()> trashReleaseStep(Trash::Reservation place);
