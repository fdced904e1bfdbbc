#include "storage/FolderComparison.h"

#include "platform/LocalizedOrder.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace CompareStatuses {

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
    return CompareStatuses::rawValue(status) + QLatin1Char(':') + relativePath;
}

namespace FolderComparison {

QList<FolderComparisonItem> compare(const SideMap &left, const SideMap &right)
{
    QList<FolderComparisonItem> items;
    items.reserve(left.size() + right.size());
    for (auto entry = left.cbegin(); entry != left.cend(); ++entry) {
        const auto other = right.constFind(entry.key());
        const CompareStatus status = other == right.cend() ? CompareStatus::onlyLeft
            : *other == entry.value()                      ? CompareStatus::identical
                                                           : CompareStatus::different;
        items.append({ entry.key(), status, entry.value().isDirectory });
    }
    for (auto entry = right.cbegin(); entry != right.cend(); ++entry) {
        if (!left.contains(entry.key()))
            items.append({ entry.key(), CompareStatus::onlyRight, entry.value().isDirectory });
    }
    QList<QString> paths;
    paths.reserve(items.size());
    for (const FolderComparisonItem &item : std::as_const(items))
        paths.append(item.relativePath);
    const std::vector<qsizetype> order = LocalizedOrder::sortedOrder(paths);
    QList<FolderComparisonItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(items[index]);
    return sorted;
}

QList<FolderComparisonItem> topLevelItems(const QList<FolderComparisonItem> &items)
{
    QSet<QString> folders;
    for (const FolderComparisonItem &item : items) {
        if (item.isDirectory)
            folders.insert(item.relativePath);
    }
    QList<FolderComparisonItem> kept;
    for (const FolderComparisonItem &item : items) {
        // Any folder above the item among the candidates takes it along.
        bool below = false;
        for (qsizetype slash = item.relativePath.indexOf(QLatin1Char('/')); slash > 0 && !below;
             slash = item.relativePath.indexOf(QLatin1Char('/'), slash + 1))
            below = folders.contains(item.relativePath.left(slash));
        if (!below)
            kept.append(item);
    }
    return kept;
}

} // namespace FolderComparison
