#pragma once

#include "git/GitFileChange.h"
#include "platform/LocalizedOrder.h"

#include <QList>

#include <vector>

// The one order of a work tree's change list: ascending by path as the file panes order names
// (current locale, case-insensitive, digit runs by value); two different paths never tie, the exact
// text decides between them. Stable, so records of the same path keep git's order.
//
// A long list is ordered in parts, each on its own (so that parts can be keyed while git still
// writes the rest), then merged: a part's collation keys cost about a microsecond a path, the
// merge only compares the keys already made.
struct GitOrderedChanges {
    QList<GitFileChange> changes; // as given
    LocalizedOrder::SortKeyTable keys; // of their paths
    std::vector<qsizetype> order; // indexes of `changes` in the change order

    explicit GitOrderedChanges(QList<GitFileChange> given);
};

// The changes of `parts`, consecutive runs of one list, in the change order; records of one path
// keep the order of the parts. Moves the records out of the parts.
QList<GitFileChange> mergeOrderedChanges(std::vector<GitOrderedChanges *> parts);
