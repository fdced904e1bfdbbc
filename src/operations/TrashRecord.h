#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>

// What a finished Trash job moved, shared by the undo and the redo of its step. Undo puts items back
// only where their original place is free (nothing is ever overwritten) and remembers what it
// restored, so a repeated undo passes over it; redo is all or nothing: when any item cannot go to
// the Trash again, those it did move come back. Both return one line per item they could not
// handle; an empty list is full success. Every call blocks on the file system.
struct TrashRecord {
    struct Pair {
        QUrl source;
        QUrl trashed;
    };

    QList<Pair> pairs;
    QSet<QUrl> restoredOriginals;

    QStringList undo();
    QStringList redo();
};
