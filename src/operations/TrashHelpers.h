#pragma once

#include <QUrl>

// The two Trash calls of the file operations, over the Trash layer (platform/Trash.h). They block
// on the file system; jobs run them off the GUI thread.

// Moves the item to the Trash and returns its URL there; throws AppError (a missing item included).
QUrl trashItemReturningURL(const QUrl &url);

// Moves the item to the Trash and ignores any failure: for undo actions, where a vanished item
// means there is nothing left to undo.
void trashItem(const QUrl &url);
