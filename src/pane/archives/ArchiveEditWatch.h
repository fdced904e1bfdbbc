#pragma once

#include "core/FileItem.h"
#include "pane/archives/ArchiveEditSession.h"

#include <QUrl>

#include <chrono>
#include <optional>

class PaneViewModel;

// Carrying edits of a file inside a browsed ZIP workspace back into the archive. Opening such a
// file starts a watch that polls its state (size, modification time, inode) once a second; a
// change that holds after a settle delay is written back (ArchiveWriteBack), and a failed
// write-back is shown as "Could not save changes back to <archive>: <description>" and tried
// again after a pause and the next change check. A watch ends only when the same file is opened
// again (the newer watch replaces it); it outlives its pane and then only drops its messages.
namespace ArchiveEditWatch {

inline constexpr std::chrono::milliseconds pollInterval { 1000 };
// An editor that saves in several writes is given this long to finish.
inline constexpr std::chrono::milliseconds settleDelay { 700 };
inline constexpr std::chrono::milliseconds retryPause { 3000 };

// Opens the workspace file with its default application (or `appID`) and, once it started,
// watches it; a program that fails to start is reported and nothing is watched.
void openWorkspaceItem(
    PaneViewModel &pane, const FileItem &item, const std::optional<QString> &appID, const ArchiveEditSession &session);

// Starts, or restarts, the watch of one file; "The archive file could not be monitored for
// editing." when its state cannot be read.
void watchFile(PaneViewModel &pane, const QUrl &file, const ArchiveEditSession &session);

// Whether a watch of `file` has taken its baseline and is polling.
bool isWatching(const QUrl &file);

} // namespace ArchiveEditWatch
