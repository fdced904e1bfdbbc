/*
 * Compares two folder listings by relative path. Each side first goes through ordered, which sorts
 * it by collation key; compare then walks both orders once, side by side, and gives every path a
 * status, so its result is already sorted. That walk is right only if both sides were sorted by
 * the very rule it compares with. topLevelItems thins out a list of items so that nothing is named
 * both by itself and through a folder above it.
 */
#include "storage/FolderComparison.h"

#include "platform/LocalizedOrder.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace CompareStatuses {

// Untranslated, because ids and lookups are built on these words.
QString rawValue(CompareStatus status)
{
    switch (status) {
    case CompareStatus::onlyLeft:
        return QStringLiteral("onlyLeft");
    case CompareStatus::onlyRight:
        return QStringLiteral("onlyRight");
    case CompareStatus::different:
        return QStringLiteral("different");
    case CompareStatus::identical:
        break;
    }
    return QStringLiteral("identical");
}

std::optional<CompareStatus> fromRawValue(const QString &text)
{
    // Searching through rawValue keeps the two directions in step, but a new status has to be
    // added to this list too. The match is exact, case included; other text gives nullopt.
    for (CompareStatus status :
        { CompareStatus::onlyLeft, CompareStatus::onlyRight, CompareStatus::different, CompareStatus::identical }) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}

QString title(CompareStatus status)
{
    switch (status) {
    case CompareStatus::onlyLeft:
        return QCoreApplication::translate("CompareStatus", "Only on left");
    case CompareStatus::onlyRight:
        return QCoreApplication::translate("CompareStatus", "Only on right");
    case CompareStatus::different:
        return QCoreApplication::translate("CompareStatus", "Different");
    case CompareStatus::identical:
        break;
    }
    return QCoreApplication::translate("CompareStatus", "Identical");
}

} // namespace CompareStatuses

QString FolderComparisonItem::id() const
{
    // For example "onlyLeft:docs/a.txt". The status is part of the id, so a path whose status
    // changes gets a new one.
    return CompareStatuses::rawValue(status) + QLatin1Char(':') + relativePath;
}

namespace FolderComparison {

OrderedSide ordered(SideMap entries)
{
    OrderedSide side { std::move(entries), {}, {} };
    // Keys are appended in the order of the entries, so key i belongs to entry i. The entries must
    // not be moved afterwards.
    side.keys.reserve(side.entries.size(), 32);
    for (const SideEntry &entry : side.entries)
        side.keys.append(entry.relativePath);
    side.order.resize(side.entries.size());
    // Only the indexes are sorted, not the entries or their keys: for entries b, c, a the order
    // starts as 0, 1, 2 and ends as 2, 0, 1.
    std::iota(side.order.begin(), side.order.end(), qsizetype(0));
    // Paths that collate alike go in their code-unit order, so no two paths are equal in it.
    const SideEntry *stored = side.entries.constData();
    std::sort(side.order.begin(), side.order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = LocalizedOrder::SortKeyTable::compareKeys(side.keys.key(a), side.keys.key(b));
        return byKey != 0 ? byKey < 0 : stored[a].relativePath < stored[b].relativePath;
    });
    return side;
}

QList<FolderComparisonItem> compare(const OrderedSide &left, const OrderedSide &right)
{
    QList<FolderComparisonItem> items;
    // The most there can be, reached when the sides share no path.
    items.reserve(left.entries.size() + right.entries.size());
    qsizetype l = 0;
    qsizetype r = 0;
    while (l < left.order.size() || r < right.order.size()) {
        // With -1 for a side that has run out, the rest of the other side follows as its own. The
        // loop condition rules out both being -1.
        const qsizetype a = l < left.order.size() ? left.order[l] : -1;
        const qsizetype b = r < right.order.size() ? right.order[r] : -1;
        int side = a < 0 ? 1 : b < 0 ? -1 : 0; // below zero: the left path comes first
        if (side == 0) {
            // The same two steps as the sort in ordered, key first and then code units. If they
            // differed, a path present on both sides could be passed by and listed once for each.
            side = LocalizedOrder::SortKeyTable::compareKeys(left.keys.key(a), right.keys.key(b));
            if (side == 0)
                side = QString::compare(left.entries[a].relativePath, right.entries[b].relativePath, Qt::CaseSensitive);
        }
        // Left a, b against right b, c: a comes first and is only on the left, b meets b and the
        // stamps decide, then the left has run out and c is only on the right.
        if (side < 0) {
            const SideEntry &entry = left.entries[a];
            items.append({ entry.relativePath, CompareStatus::onlyLeft, entry.stamp.isDirectory });
            ++l;
        } else if (side > 0) {
            const SideEntry &entry = right.entries[b];
            items.append({ entry.relativePath, CompareStatus::onlyRight, entry.stamp.isDirectory });
            ++r;
        } else {
            const SideEntry &entry = left.entries[a];
            const bool alike = entry.stamp == right.entries[b].stamp;
            // For a path on both sides, isDirectory is the left entry's.
            items.append({ entry.relativePath, alike ? CompareStatus::identical : CompareStatus::different,
                entry.stamp.isDirectory });
            ++l;
            ++r;
        }
    }
    return items;
}

QList<FolderComparisonItem> topLevelItems(const QList<FolderComparisonItem> &items)
{
    // Filled completely before any item is judged, so a folder counts even if it comes after its
    // contents in the list.
    QSet<QString> folders;
    for (const FolderComparisonItem &item : items) {
        if (item.isDirectory)
            folders.insert(item.relativePath);
    }
    QList<FolderComparisonItem> kept;
    for (const FolderComparisonItem &item : items) {
        // Any folder above the item among the candidates takes it along.
        bool below = false;
        // For "docs/old/a.txt" this tests "docs" and then "docs/old". The full path is never
        // tested, so a folder does not rule itself out, and cutting at slashes keeps "doc" from
        // claiming "docs/a.txt".
        for (qsizetype slash = item.relativePath.indexOf(QLatin1Char('/')); slash > 0 && !below;
             slash = item.relativePath.indexOf(QLatin1Char('/'), slash + 1))
            below = folders.contains(item.relativePath.left(slash));
        // What stays keeps its order from the input.
        if (!below)
            kept.append(item);
    }
    return kept;
}

} // namespace FolderComparison
