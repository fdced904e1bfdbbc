#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// One entry of a rename plan: an item and the name it should get. The batch rename sheet computes
// the names; plans are handled in their order.
struct RenamePlanEntry {
    QUrl url;
    QString newName;
};
using RenamePlan = QList<RenamePlanEntry>;

// One item a local batch really moved, kept by the undo and redo of "Batch Rename".
struct RenamePair {
    QUrl source;
    QUrl destination;
};

struct BatchRenameResult {
    QList<RenamePair> pairs; // in plan order
    QStringList errorLines; // "<name>: invalid file name", "<name>: <reason>"
};

// Renames the local items of `plan` one after the other: an entry that keeps its name is passed
// over, an invalid name gives a line, and a name already taken becomes the first free numbered
// name. Each rename happens before the next name is chosen, so later entries see what earlier
// ones took or freed (swapping a and b gives a → "b 2", then b → "a"). Never replaces anything.
// Blocks on the file system: one lstat per candidate name and one rename per item.
BatchRenameResult renameLocally(const RenamePlan &plan);

// The rules every plan entry meets before it moves, local or remote: an entry that keeps its name
// is passed over, one whose new name is no single component adds "<name>: invalid file name" to
// `errorLines`. True when the entry is to be renamed.
bool admitsRename(const QString &currentName, const QString &newName, QStringList &errorLines);

// Moves an item without replacing anything; every failure is ignored (undo and redo of "Rename").
void moveItemIgnoringErrors(const QUrl &from, const QUrl &to);

// Undo moves every destination back to its source, last pair first; redo repeats the moves in
// plan order with the names chosen the first time. Failures are passed over: an item that cannot
// move stays where it is.
void undoBatchRename(const QList<RenamePair> &pairs);
void redoBatchRename(const QList<RenamePair> &pairs);
