/*
 * Sorts row numbers instead of records: `PreparedItems` computes folder flags, name keys and kind
 * ranks up front, and `sortedIndexes` sorts the indexes with its `less`. The public functions then
 * turn the indexes into a new list, a list reordered in place, or a list with its previous rows.
 * Comparisons only read the prepared data, so several threads can make them at once. `precedes`
 * uses the same `less`, so its answer agrees with the sorts.
 */
#include "pane/ItemOrder.h"

#include "platform/LocalizedOrder.h"
#include "platform/ParallelWork.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

template<typename T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The sort inputs of every item, computed once before the sort.
class PreparedItems {
public:
    // Borrows `items` and `order`: both must outlive this object and stay unchanged while it
    // compares.
    PreparedItems(const QList<FileItem> &items, const SortOrder &order)
        : m_items(items)
        , m_order(order)
        , m_nameKeys(items.size(), [&items](qsizetype i) -> const QString & { return items[i].name; })
    {
        const qsizetype count = items.size();
        m_folder.reserve(count);
        for (const FileItem &item : items)
            m_folder.push_back(item.isBrowsableFolder());
        const bool byKind = std::any_of(
            order.begin(), order.end(), [](const SortKey &key) { return key.field == SortField::kindDescription; });
        // Kind texts are gathered only when a key asks for them; otherwise `m_kindRanks` stays
        // empty, and `compare` does not touch it.
        if (byKind)
            rankKinds();
    }

    bool less(qsizetype a, qsizetype b) const
    {
        // Decided before the keys, so a descending key does not send the folders to the end.
        if (m_folder[a] != m_folder[b])
            return m_folder[a];
        for (const SortKey &key : m_order) {
            const int result = compare(key.field, a, b);
            // Sizes 10 and 20 give -1: true when ascending, false when descending, so 20 then
            // comes first. A result of 0 leaves the choice to the next key, in either direction.
            if (result != 0)
                return key.ascending ? result < 0 : result > 0;
        }
        if (const int byName = LocalizedOrder::SortKeyTable::compareKeys(m_nameKeys.key(a), m_nameKeys.key(b)))
            return byName < 0;
        if (const int byCharacters = QString::compare(m_items[a].name, m_items[b].name))
            return byCharacters < 0;
        return m_items[a].location() < m_items[b].location();
    }

private:
    int compare(SortField field, qsizetype a, qsizetype b) const
    {
        switch (field) {
        case SortField::name:
            return LocalizedOrder::SortKeyTable::compareKeys(m_nameKeys.key(a), m_nameKeys.key(b));
        case SortField::dateModified:
            return threeWay(m_items[a].dateModified, m_items[b].dateModified);
        case SortField::kindDescription:
            return threeWay(m_kindRanks[a], m_kindRanks[b]);
        case SortField::size:
            return threeWay(m_items[a].size, m_items[b].size);
        }
        // Reached only by a value outside the enum; counting as equal, it leaves the order to the
        // later keys and the name.
        return 0;
    }

    // A folder holds few distinct kinds: collate those once and compare their ranks.
    void rankKinds()
    {
        QHash<QString, int> rankOfKind;
        std::vector<QString> kinds;
        kinds.reserve(m_items.size());
        for (const FileItem &item : m_items) {
            kinds.push_back(item.kindDescription());
            // The hash serves as a set here; the 0 is a placeholder until the ranks are known.
            rankOfKind.insert(kinds.back(), 0);
        }
        QStringList distinct = rankOfKind.keys();
        std::sort(distinct.begin(), distinct.end(),
            [](const QString &a, const QString &b) { return LocalizedOrder::compare(a, b) < 0; });
        int rank = 0;
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            // Texts the collation finds equal share a rank, so the next key can still decide
            // between them. If the first two of three sorted texts collate equal, the ranks are 0,
            // 0, 1.
            if (i > 0 && LocalizedOrder::compare(distinct[i - 1], distinct[i]) != 0)
                ++rank;
            rankOfKind[distinct[i]] = rank;
        }
        m_kindRanks.reserve(m_items.size());
        // Goes through `kinds` in item order, so `m_kindRanks[i]` belongs to item `i`.
        for (const QString &kind : kinds)
            m_kindRanks.push_back(rankOfKind.value(kind));
    }

    const QList<FileItem> &m_items;
    const SortOrder &m_order;
    std::vector<bool> m_folder;
    LocalizedOrder::ParallelSortKeys m_nameKeys;
    std::vector<int> m_kindRanks;
};

std::vector<qsizetype> sortedIndexes(const QList<FileItem> &items, const SortOrder &order)
{
    const PreparedItems prepared(items, order);
    std::vector<qsizetype> indexes(size_t(items.size()));
    std::iota(indexes.begin(), indexes.end(), 0);
    sortInParallel(indexes, [&](qsizetype a, qsizetype b) { return prepared.less(a, b); });
    return indexes;
}

} // namespace

namespace ItemOrder {

QList<FileItem> sorted(const QList<FileItem> &items, const SortOrder &order)
{
    QList<FileItem> result;
    result.reserve(items.size());
    for (qsizetype index : sortedIndexes(items, order))
        result.append(items[index]);
    return result;
}

void sort(QList<FileItem> &items, const SortOrder &order)
{
    // The comparisons read `items`, so the whole order must be settled before the first record
    // moves.
    const std::vector<qsizetype> sources = sortedIndexes(items, order);
    // Row `to` takes the item from `sources[to]`: each cycle of the permutation is walked once,
    // its first item held aside until the cycle closes.
    std::vector<bool> placed(sources.size(), false);
    for (qsizetype start = 0; start < qsizetype(sources.size()); ++start) {
        if (placed[size_t(start)])
            continue;
        FileItem held = std::move(items[start]);
        qsizetype to = start;
        // With items x, y, z and sources 2, 0, 1: x is held, row 0 takes z, row 2 takes y, and row
        // 1 closes the cycle with x, giving z, x, y. An item already in its place is a cycle of
        // one and is moved out and back.
        for (;;) {
            placed[size_t(to)] = true;
            const qsizetype from = sources[size_t(to)];
            if (from == start) {
                items[to] = std::move(held);
                break;
            }
            items[to] = std::move(items[from]);
            to = from;
        }
    }
}

Reordered sortedWithPreviousRows(const QList<FileItem> &items, const SortOrder &order)
{
    Reordered result;
    result.items.reserve(items.size());
    result.previousRows.reserve(items.size());
    for (qsizetype index : sortedIndexes(items, order)) {
        result.items.append(items[index]);
        result.previousRows.append(int(index));
    }
    return result;
}

bool precedes(const FileItem &a, const FileItem &b, const SortOrder &order)
{
    // Both names are prepared afresh at each call, so this suits single questions, not the sorting
    // of a long list.
    const QList<FileItem> pair { a, b };
    return PreparedItems(pair, order).less(0, 1);
}

} // namespace ItemOrder
