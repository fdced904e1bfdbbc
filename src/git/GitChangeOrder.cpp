#include "git/GitChangeOrder.h"

#include "git/GitFileChange.h"
#include "platform/LocalizedOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

void sortGitChangesByPath(QList<GitFileChange> &changes)
{
    if (changes.size() < 2)
        return;
    // Keys once per path: a collator comparison re-analyses both texts every time.
    const LocalizedOrder::ParallelSortKeys keys(
        changes.size(), [&changes](qsizetype i) -> const QString & { return changes.at(i).path; });

    std::vector<qsizetype> order(changes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byLocale = LocalizedOrder::SortKeyTable::compareKeys(keys.key(a), keys.key(b));
        if (byLocale != 0)
            return byLocale < 0;
        return changes[a].path < changes[b].path;
    });

    // Moved into place along the cycles of the order, so no second list of records is made:
    // `order[i]` is the record that belongs at i.
    GitFileChange *records = changes.data();
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i) {
        if (order[i] == i)
            continue;
        GitFileChange held = std::move(records[i]);
        qsizetype at = i;
        while (order[at] != i) {
            const qsizetype from = order[at];
            records[at] = std::move(records[from]);
            order[at] = at;
            at = from;
        }
        records[at] = std::move(held);
        order[at] = at;
    }
}
