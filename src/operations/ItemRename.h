#pragma once

#include "core/UndoAction.h"
#include "operations/BatchRename.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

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

// What a local rename or batch rename moved, shared by the undo and the redo of its step. Undo
// moves every destination back to its source, last pair first; redo repeats the moves in plan
// order with the names chosen the first time. Each pair remembers where its item is, so a
// repeated undo or redo passes over what already moved. Each move is a renameItem, so a change of
// case alone goes through on a disk that looks names up without regard to case; nothing is ever
// replaced: an item that cannot move stays where it is.
struct RenameRecord {
    struct Pair {
        RenamePair names;
        bool renamed = true; // false once an undo took the item back
    };
    QList<Pair> pairs;

    explicit RenameRecord(const QList<RenamePair> &moved);
};

// The undo (`undo` true) or redo action of a rename step over `record`: what did not move is
// reported through `report` ("<name>: <reason>" under a heading) and keeps the step where it is.
UndoAction renameUndoAction(OperationRecovery &journal, std::shared_ptr<RenameRecord> record, bool undo,
    std::function<void(const QString &)> report);
