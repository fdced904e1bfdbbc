#pragma once

#include <QHash>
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

// A side's entries by relative path ("Photos/2024/a.jpg").
using SideMap = QHash<QString, FileStamp>;

struct FolderComparisonItem {
    QString relativePath;
    CompareStatus status = CompareStatus::identical;
    bool isDirectory = false; // the left side's kind where the path is on the left

    // The status's raw value, ":" and the path; unique within one result.
    QString id() const;

    friend bool operator==(const FolderComparisonItem &, const FolderComparisonItem &) = default;
};

namespace FolderComparison {

// One item per path of either side, in the file manager's order of the paths.
QList<FolderComparisonItem> compare(const SideMap &left, const SideMap &right);

// The items no listed folder holds: what lies below a missing folder goes with it.
QList<FolderComparisonItem> topLevelItems(const QList<FolderComparisonItem> &items);

} // namespace FolderComparison
