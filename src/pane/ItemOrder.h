#pragma once

#include "core/FileItem.h"

#include <QList>

// One key of a pane's sort order: a property of `FileItem` and a direction.
enum class SortField { name, dateModified, kindDescription, size };

struct SortKey {
    SortField field = SortField::name;
    bool ascending = true;
    bool operator==(const SortKey &) const = default;
};

using SortOrder = QList<SortKey>;

// The order of a pane's items. Browsable folders (folders, and links to existing folders) always
// come first. Then the keys decide in turn: names and kinds in the localized standard order,
// dates and sizes by value, a descending key inverting its outcome. Items the keys find equal
// are ordered by name ascending in the localized order, whatever the keys' directions; names
// that even the collation finds equal ("a" and "A") are ordered by their characters and then by
// location, so no two different items ever compare equal and a relisting of an unchanged folder
// always gives the same order.
namespace ItemOrder {

// A list in a new order, with where each of its items stood before.
struct Reordered {
    QList<FileItem> items;
    QList<int> previousRows; // for each item, its index in the list that was sorted
};

// Sorts a copy of `items`. Collation keys are computed once per name (and once per distinct kind
// text), so the cost is O(n log n) memory comparisons plus n collations, the collations and the
// comparisons of long lists spread over the parallel-work pool. Safe on any thread, pool threads
// included.
QList<FileItem> sorted(const QList<FileItem> &items, const SortOrder &order);
// Sorts `items` itself into the order `sorted` gives, moving the records: no second list is made.
// A shared list is copied first, so pass one held nowhere else.
void sort(QList<FileItem> &items, const SortOrder &order);
// As `sorted`, with the rows the items came from; at most INT_MAX items.
Reordered sortedWithPreviousRows(const QList<FileItem> &items, const SortOrder &order);

// Whether `a` sorts before `b`.
bool precedes(const FileItem &a, const FileItem &b, const SortOrder &order);

} // namespace ItemOrder
