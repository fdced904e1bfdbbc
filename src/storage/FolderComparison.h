#pragma once

#include "platform/LocalizedOrder.h"

#include <QList>
#include <QString>

#include <optional>

// How one relative path of two compared folders stands.
enum class CompareStatus { onlyLeft, onlyRight, different, identical };

namespace CompareStatuses {
QString rawValue(CompareStatus status);
std::optional<CompareStatus> fromRawValue(const QString &text);
// Translated.
QString title(CompareStatus status);
} // namespace CompareStatuses

// One entry of one side: alike when kind, size and whole seconds of modification agree.
struct FileStamp {
    bool isDirectory = false;
    qint64 size = 0; // 0 for a local folder
    qint64 modificationSeconds = 0; // since 1970, rounded down

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// One entry of a side under its relative path ("Photos/2024/a.jpg").
struct SideEntry {
    QString relativePath;
    FileStamp stamp;
};
Q_DECLARE_TYPEINFO(SideEntry, Q_RELOCATABLE_TYPE);

// A side's entries, each path once, in any order. Implicitly shared: handing it between threads
// copies nothing.
using SideMap = QList<SideEntry>;

// A side's entries with the order of their paths, made on the side's own scan thread so that the
// two sides sort at once and the comparison is one merge.
struct OrderedSide {
    SideMap entries;
    LocalizedOrder::SortKeyTable keys; // the i-th entry's path's key
    QList<qsizetype> order; // entry indexes in the file manager's order of their paths
};

struct FolderComparisonItem {
    QString relativePath;
    CompareStatus status = CompareStatus::identical;
    bool isDirectory = false; // the left side's kind where the path is on the left

    // The status's raw value, ":" and the path; unique within one result.
    QString id() const;

    friend bool operator==(const FolderComparisonItem &, const FolderComparisonItem &) = default;
};

namespace FolderComparison {

OrderedSide ordered(SideMap entries);

// One item per path of either side, in the file manager's order of the paths: one pass over both
// ordered sides.
QList<FolderComparisonItem> compare(const OrderedSide &left, const OrderedSide &right);

// The items no listed folder holds: what lies below a missing folder goes with it.
QList<FolderComparisonItem> topLevelItems(const QList<FolderComparisonItem> &items);

} // namespace FolderComparison
