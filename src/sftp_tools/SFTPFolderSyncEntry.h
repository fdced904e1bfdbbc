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

// One compared path. Each side keeps the path as it spells it, so a name stored decomposed on one
// side and precomposed on the other keeps its own bytes on each. Locations are made from the
// compared folders only when asked: a compare of many files makes none.
struct SFTPFolderSyncEntry {
    using State = SFTPFolderSyncState;

    // Components joined by "/" below the compared folder, on the sides that have the path.
    std::optional<QString> localPath;
    std::optional<QString> remotePath;
    State state = State::same;
    bool isDirectory = false;

    // The path as the local side spells it when it has it, else as the server does.
    const QString &relativePath() const { return localPath ? *localPath : remotePath.value(); }
    // The item below each side's compared folder; none where that side lacks the path.
    std::optional<QUrl> localURL(const QUrl &localFolder) const;
    std::optional<QUrl> remoteURL(const QUrl &remoteFolder) const;

    // Files that are neither the same nor in conflict: what a sync may take.
    bool isSelectableByDefault() const { return !isDirectory && state != State::same && state != State::typeConflict; }

    friend bool operator==(const SFTPFolderSyncEntry &, const SFTPFolderSyncEntry &) = default;
};
