#include "git/GitChangeOrder.h"

#include "git/GitFileChange.h"
#include "platform/LocalizedOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The indexes [0, count) in the order of `before`, stable. Git lists paths in byte order, which
// agrees with the file panes' order over long stretches (the files of one folder, say), so the
// stretches already in order are found in one pass and merged pairwise: a sort of k such runs
// takes about count * log2(k) comparisons rather than count * log2(count).
template<typename Before> std::vector<qsizetype> orderByMergingRuns(qsizetype count, Before before)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Where each run starts, and `count` after the last.
    std::vector<qsizetype> runs { 0 };
    for (qsizetype i = 1; i < count; ++i) {
        if (before(i, i - 1))
            runs.push_back(i);
    }
    runs.push_back(count);
    std::vector<qsizetype> merged(order.size());
    while (runs.size() > 2) {
        std::vector<qsizetype> mergedRuns;
        mergedRuns.reserve(runs.size() / 2 + 2);
        size_t run = 0;
        for (; run + 2 < runs.size(); run += 2) {
            const auto first = order.begin() + runs[run];
            const auto middle = order.begin() + runs[run + 1];
            const auto last = order.begin() + runs[run + 2];
            // Takes from the earlier run on ties: stable.
            std::merge(first, middle, middle, last, merged.begin() + runs[run], before);
            mergedRuns.push_back(runs[run]);
        }
        if (run + 1 < runs.size()) {
            std::copy(order.begin() + runs[run], order.begin() + runs[run + 1], merged.begin() + runs[run]);
            mergedRuns.push_back(runs[run]);
        }
        mergedRuns.push_back(count);
        order.swap(merged);
        runs = std::move(mergedRuns);
    }
    return order;
}

} // namespace

void sortGitChangesByPath(QList<GitFileChange> &changes)
{
    if (changes.size() < 2)
        return;
    // Keys once per path: a collator comparison re-analyses both texts every time.
    const LocalizedOrder::ParallelSortKeys keys(
        changes.size(), [&changes](qsizetype i) -> const QString & { return changes.at(i).path; });
    std::vector<qsizetype> order = orderByMergingRuns(changes.size(), [&](qsizetype a, qsizetype b) {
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
