#pragma once

#include "core/UndoAction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// One entry of a rename plan: an item and the name it should get. The batch rename sheet computes
// the names; plans are handled in their order.
struct RenamePlanEntry {
    QUrl url;
    QString newName;
};
using RenamePlan = QList<RenamePlanEntry>;

// One item a batch really moved, kept by the undo and redo of "Batch Rename".
struct RenamePair {
    QUrl source;
    QUrl destination;
};

struct BatchRenameResult {
    QList<RenamePair> pairs; // in plan order
    QStringList errorLines; // "<name>: invalid file name", "<name>: <reason>"
};

// The rules every plan entry meets before it moves, local or remote: an entry that keeps its name
// is passed over, one whose new name is no single component adds "<name>: invalid file name" to
// `errorLines`. True when the entry is to be renamed.
bool admitsRename(const QString &currentName, const QString &newName, QStringList &errorLines);

// What a local rename or batch rename moved, shared by the undo and the redo of its step. Undo
// moves every destination back to its source, last pair first; redo repeats the moves in plan
// order with the names chosen the first time. Each pair remembers where its item is, so a
// repeated undo or redo passes over what already moved. Nothing is ever replaced: an item that
// cannot move stays where it is and gives one line ("<name>: <reason>"); an empty list means
// full success. Blocks on the file system (the undo centre runs it on its worker, one at a time).
struct RenameRecord {
    struct Pair {
        RenamePair names;
        bool renamed = true; // false once an undo took the item back
    };
    QList<Pair> pairs;

    explicit RenameRecord(const QList<RenamePair> &moved);
    QStringList undo();
    QStringList redo();
};

// The undo (`undo` true) or redo action of a rename step over `record`: what did not move is
// reported through `report` and keeps the step where it is.
UndoAction renameUndoAction(
    std::shared_ptr<RenameRecord> record, bool undo, std::function<void(const QString &)> report);
