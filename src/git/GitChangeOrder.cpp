#include "git/GitChangeOrder.h"

#include <algorithm>
#include <numeric>

namespace {

// Merges the consecutive runs of `order` that `runs` bounds (each run's start, then the end of the
// last), each already in the order of `before`, pairwise until one is left; `spare` is as long as
// `order`. Takes from the earlier run on ties: stable.
template<typename Before> void mergeRuns(qsizetype *order, qsizetype *spare, std::vector<qsizetype> runs, Before before)
{
    qsizetype *from = order;
    qsizetype *to = spare;
    while (runs.size() > 2) {
        std::vector<qsizetype> mergedRuns;
        mergedRuns.reserve(runs.size() / 2 + 2);
        size_t run = 0;
        for (; run + 2 < runs.size(); run += 2) {
            std::merge(from + runs[run], from + runs[run + 1], from + runs[run + 1], from + runs[run + 2],
                to + runs[run], before);
            mergedRuns.push_back(runs[run]);
        }
        if (run + 1 < runs.size()) {
            std::copy(from + runs[run], from + runs[run + 1], to + runs[run]);
            mergedRuns.push_back(runs[run]);
        }
        mergedRuns.push_back(runs.back());
        std::swap(from, to);
        runs = std::move(mergedRuns);
    }
    if (from != order)
        std::copy(from + runs.front(), from + runs.back(), order + runs.front());
}

// Whether the path with key `a` and text `aText` comes before the one with `b` and `bText`.
bool comesBefore(const char *a, const QString &aText, const char *b, const QString &bText)
{
    const int byLocale = LocalizedOrder::SortKeyTable::compareKeys(a, b);
    return byLocale != 0 ? byLocale < 0 : aText < bText;
}

} // namespace

// Git lists paths in byte order, which agrees with the file panes' order over long stretches (the
// files of one folder, say), so the stretches already in order are found in one pass and merged
// pairwise: k such runs take about count * log2(k) comparisons rather than count * log2(count).
GitOrderedChanges::GitOrderedChanges(QList<GitFileChange> given)
    : changes(std::move(given))
{
    const qsizetype count = changes.size();
    if (count == 0)
        return;
    keys.reserve(count, changes.front().path.size());
    for (const GitFileChange &change : std::as_const(changes))
        keys.append(change.path);
    order.resize(size_t(count));
    std::iota(order.begin(), order.end(), 0);
    std::vector<qsizetype> spare(order.size());
    const auto before = [this](qsizetype a, qsizetype b) {
        return comesBefore(keys.key(a), changes.at(a).path, keys.key(b), changes.at(b).path);
    };
    std::vector<qsizetype> runs { 0 };
    for (qsizetype i = 1; i < count; ++i) {
        if (before(i, i - 1))
            runs.push_back(i);
    }
    runs.push_back(count);
    mergeRuns(order.data(), spare.data(), std::move(runs), before);
}

QList<GitFileChange> mergeOrderedChanges(std::vector<GitOrderedChanges *> parts)
{
    qsizetype count = 0;
    for (const GitOrderedChanges *part : parts)
        count += part->changes.size();
    // Each record by its place in the whole list, with its key.
    std::vector<GitFileChange *> records;
    std::vector<const char *> keys;
    std::vector<qsizetype> order;
    std::vector<qsizetype> runs;
    records.reserve(size_t(count));
    keys.reserve(size_t(count));
    order.reserve(size_t(count));
    for (GitOrderedChanges *part : parts) {
        const auto begin = qsizetype(records.size());
        if (part->changes.isEmpty())
            continue;
        runs.push_back(begin);
        GitFileChange *changes = part->changes.data();
        for (qsizetype i = 0; i < part->changes.size(); ++i) {
            records.push_back(changes + i);
            keys.push_back(part->keys.key(i));
        }
        for (const qsizetype i : part->order)
            order.push_back(begin + i);
    }
    runs.push_back(count);
    std::vector<qsizetype> spare(order.size());
    mergeRuns(order.data(), spare.data(), std::move(runs), [&](qsizetype a, qsizetype b) {
        return comesBefore(keys[size_t(a)], records[size_t(a)]->path, keys[size_t(b)], records[size_t(b)]->path);
    });
    QList<GitFileChange> merged;
    merged.reserve(count);
    for (const qsizetype i : order)
        merged.append(std::move(*records[size_t(i)]));
    return merged;
}
