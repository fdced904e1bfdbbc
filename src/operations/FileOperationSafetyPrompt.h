#pragma once

#include <QUrl>
#include <QUuid>

#include <optional>

enum class FileOperationSafetyKind { move, trash };

// The question before a large move or move to the Trash, with what the safety scan counted.
struct FileOperationSafetyPrompt {
    QUuid id;
    FileOperationSafetyKind kind = FileOperationSafetyKind::move;
    int folderCount = 0;
    int itemCount = 0;
    qint64 totalBytes = 0;
    std::optional<QUrl> destination;

    // "This includes 2 folders, containing 30 items (1.5 MB)." and, with a destination,
    // " Destination: <name>."
    QString message() const;

    bool operator==(const FileOperationSafetyPrompt &) const = default;
};
