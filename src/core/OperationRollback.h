#pragma once

#include "core/OperationJournal.h"

#include <QStringList>

// What one rollback did: items put back, partial results moved to the Trash (actions, so one item
// may count twice) and one line per problem in the order met.
struct RecoveryResult {
    int restoredCount = 0;
    int removedPartialCount = 0;
    QStringList errors;
};

// Undoes what a journal says an interrupted copy, move or move to Trash did, item by item from
// the last to the first. Only the file system is touched: it never replaces anything, never
// deletes (copies and partial results go to the Trash) except a copy's own hidden sidecar, leaves an
// item another program put at a destination before the operation's own item took that name (its
// sidecar still there, or a move's source still in place on the same file system), and passes
// over what it cannot tell apart safely with an error line. Afterwards the .trashinfo files
// that the operation reserved but never used are removed. Blocks on the file system: run it off
// the GUI thread.
class OperationRollback {
public:
    static RecoveryResult rollBack(const FileOperationJournal &journal);

    // What keeping the current files after `journal` takes away, failures ignored: the sidecars of
    // copies cut short, and the .trashinfo files reserved for items that stayed where they were
    // (each would take its item's name in the Trash). The items themselves stay as they are.
    static void removeLeftovers(const FileOperationJournal &journal);

    // Something is at `path`, a symbolic link whose target is gone included.
    static bool itemExists(const QString &path);
};
