#include "core/URLNameOrder.h"

#include "platform/LocalizedOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

bool urlNameOrderedBefore(const QUrl &a, const QUrl &b)
{
    return LocalizedOrder::compare(a.fileName(), b.fileName()) < 0;
}

void sortURLsByName(QList<QUrl> &urls)
{
    LocalizedOrder::SortKeyTable keys;
    keys.reserve(urls.size(), 16);
    for (const QUrl &url : std::as_const(urls))
        keys.append(url.fileName());
    std::vector<qsizetype> order(size_t(urls.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return LocalizedOrder::SortKeyTable::compareKeys(keys.key(a), keys.key(b)) < 0;
    });
    QList<QUrl> sorted;
    sorted.reserve(urls.size());
    for (const qsizetype index : order)
        sorted.append(urls[index]);
    urls = std::move(sorted);
}
