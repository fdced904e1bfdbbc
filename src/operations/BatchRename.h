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
