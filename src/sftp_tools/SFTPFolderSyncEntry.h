#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The verdict on one relative path of an SFTP folder and a local folder.
enum class SFTPFolderSyncState { localOnly, remoteOnly, changed, same, folder, typeConflict };

namespace SFTPFolderSyncStates {
// "Local only", "SFTP only", "Changed", "Same", "Folder", "Type conflict": the label a row shows,
// untranslated.
QString rawValue(SFTPFolderSyncState state);
std::optional<SFTPFolderSyncState> fromRawValue(const QString &text);
} // namespace SFTPFolderSyncStates

// One compared path. A side's URL is the item as that side names it, so a name stored decomposed
// on one side and precomposed on the other keeps its own bytes on each.
struct SFTPFolderSyncEntry {
    using State = SFTPFolderSyncState;

    QString relativePath; // components joined by "/", in the form of the side that has it (local first)
    std::optional<QUrl> localURL;
    std::optional<QUrl> remoteURL;
    State state = State::same;
    bool isDirectory = false;

    // Files that are neither the same nor in conflict: what a sync may take.
    bool isSelectableByDefault() const { return !isDirectory && state != State::same && state != State::typeConflict; }

    friend bool operator==(const SFTPFolderSyncEntry &, const SFTPFolderSyncEntry &) = default;
};
