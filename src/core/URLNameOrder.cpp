/*
 * Sorts URLs and listed items by name by ordering positions instead of the elements themselves.
 * Each sort first fills a key table in list order, so that position i in the list is also key i;
 * stablySorted then orders the positions and copies the elements out in that order. The two
 * pairwise comparisons apply the same rules to names directly, without a table.
 */
#include "core/URLNameOrder.h"

#include "core/FileItem.h"

#include "platform/LocalizedOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

bool urlNameOrderedBefore(const QUrl &a, const QUrl &b)
{
    return LocalizedOrder::compare(a.fileName(), b.fileName()) < 0;
}

namespace {

// `list` rearranged stably by `before` over positions, which may read keys made once per element.
template<typename T, typename Before> QList<T> stablySorted(const QList<T> &list, Before before)
{
    // Positions, not elements: for the names c, a, b this starts as 0, 1, 2 and ends as 1, 2, 0,
    // the order in which the loop below reads the list.
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), before);
    QList<T> sorted;
    sorted.reserve(list.size());
    for (const qsizetype index : order)
        sorted.append(list[index]);
    return sorted;
}

} // namespace

void sortURLsByName(QList<QUrl> &urls)
{
    LocalizedOrder::SortKeyTable keys;
    keys.reserve(urls.size(), 16);
    for (const QUrl &url : std::as_const(urls))
        keys.append(url.fileName());
    urls = stablySorted(urls, [&keys](qsizetype a, qsizetype b) {
        return LocalizedOrder::SortKeyTable::compareKeys(keys.key(a), keys.key(b)) < 0;
    });
}

bool folderFirstNameOrderedBefore(const FileItem &a, const FileItem &b)
{
    const bool aIsFolder = a.isBrowsableFolder();
    if (aIsFolder != b.isBrowsableFolder())
        return aIsFolder;
    return LocalizedOrder::compare(a.name, b.name) < 0;
}

QList<FileItem> sortedFileItemsFolderFirst(const QList<FileItem> &items)
{
    if (items.size() < 2)
        return items;
    LocalizedOrder::SortKeyTable keys;
    keys.reserve(items.size(), 16);
    // Filled in the same loop as the keys, so one position serves both; the folder test then runs
    // once per item and not at every comparison.
    std::vector<bool> isFolder;
    isFolder.reserve(size_t(items.size()));
    for (const FileItem &item : items) {
        keys.append(item.name);
        isFolder.push_back(item.isBrowsableFolder());
    }
    return stablySorted(items, [&](qsizetype a, qsizetype b) {
        if (isFolder[size_t(a)] != isFolder[size_t(b)])
            return bool(isFolder[size_t(a)]);
        return LocalizedOrder::SortKeyTable::compareKeys(keys.key(a), keys.key(b)) < 0;
    });
}

void sortFileItemsFolderFirst(QList<FileItem> &items)
{
    if (items.size() > 1)
        items = sortedFileItemsFolderFirst(items);
}
