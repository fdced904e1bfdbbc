#pragma once

#include "core/UndoAction.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class OperationRecovery;

// How a local rename ended: `failure` holds the reason shown to the user.
struct ItemRenameOutcome {
    enum class Result { renamed, nameTaken, failed };
    Result result = Result::renamed;
    QString failure;
};

// Renames the local item `source` to `target` in the same folder, never replacing another item.
// A new name the item itself answers to (one that differs only in case, on a disk that looks names
// up without regard to case) is given to it: in one rename where the disk takes it and the item is
// known by its device and inode, else through a hidden temporary name, recorded in `journal` as a
// move to that name before the item takes it, so that a crash between the two steps is undone at
// the next start (OperationRecovery::loadInterruptedOperation) and the item keeps one of its names.
// While another journaled operation runs, that second form is refused with its reason. GUI thread.
QCoro::Task<ItemRenameOutcome> renameItem(OperationRecovery &journal, QString source, QString target);

// The undo (`undo` true: `target` back to `source`) or redo action of such a rename, made the same
// way; what keeps the item from moving is reported through `report` and keeps the step where it is.
UndoAction itemRenameUndoAction(
    OperationRecovery &journal, QString source, QString target, bool undo, std::function<void(const QString &)> report);
