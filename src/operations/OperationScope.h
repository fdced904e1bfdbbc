#pragma once

#include "operations/FileOperationSafetyPrompt.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>

struct OperationScope {
    int itemCount = 0;
    qint64 totalBytes = 0;

    // From 25 entries or 100 MiB on, the user confirms first.
    static constexpr int promptItemCount = 25;
    static constexpr qint64 promptByteCount = 104'857'600;
    bool needsPrompt() const { return itemCount >= promptItemCount || totalBytes >= promptByteCount; }
};

// True for a folder that is not a symbolic link; false when the lookup fails.
bool isFolderNotLink(const QUrl &url);
bool isFolderNotLinkAt(const QString &path);

// Counts the entries below `folders` and sums their regular files' sizes, one lstat per entry.
// Hidden entries are neither counted nor entered; unreadable entries are passed over. Blocks on
// the file system: run it off the GUI thread.
OperationScope scanOperationScope(const QList<QUrl> &folders);
