#pragma once

#include "platform/NoReplaceMove.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// What a finished local copy or move did, shared by the undo and the redo of its step. Both update
// the pairs in place, so the redo after an undo (and the undo after a redo) sees where each item
// and each displaced item lies now, and a repeated undo passes over what is already back.
//
// Nothing here ever replaces an item: a step whose place is taken, or whose item is gone, is left
// as it is and reported with one line ("<name>: <reason>"); an empty list means full success.
// Every call blocks on the file system (the undo centre runs them on its worker, one at a time).
struct TransferRecord {
    struct Pair {
        QUrl source;
        QUrl destination;
        std::optional<QUrl> replacedTrash; // where the item the destination replaced lies in the Trash
        bool atDestination = true; // false once an undo took this item back
    };

    bool isMove = false;
    QList<Pair> pairs;

    QStringList undo();
    QStringList redo();

    // Leaves the target and the Trash as they were before one item whose copy or move failed:
    // a partial result goes to the Trash (or back to the source of a move whose source is gone),
    // then the replaced item comes back. Only the job's own result moves: the entry at the target
    // must have the identity `made` recorded when the job created it; whatever else is there is
    // left alone. Returns what it could not put back; never throws.
    static QStringList rollBack(const QUrl &source, const QUrl &target,
        const std::optional<NoReplaceMove::EntryIdentity> &made, const std::optional<QUrl> &replacedTrash, bool isMove);
};
