/*
 * Translates compare verdicts to and from their row labels, and resolves an entry's relative path
 * against either compared folder on request.
 */
#include "sftp_tools/SFTPFolderSyncEntry.h"

#include "operations/FolderTreeScan.h"

#include <array>

namespace {

// Rows must follow the enum's declaration order, because rawValue uses the state's number as
// index: changed is 2 and reads the third row.
constexpr std::array<std::pair<SFTPFolderSyncState, const char *>, 6> syncStateTexts { {
    { SFTPFolderSyncState::localOnly, "Local only" },
    { SFTPFolderSyncState::remoteOnly, "SFTP only" },
    { SFTPFolderSyncState::changed, "Changed" },
    { SFTPFolderSyncState::same, "Same" },
    { SFTPFolderSyncState::folder, "Folder" },
    { SFTPFolderSyncState::typeConflict, "Type conflict" },
} };

} // namespace

namespace SFTPFolderSyncStates {

QString rawValue(SFTPFolderSyncState state)
{
    return QLatin1String(syncStateTexts[std::size_t(state)].second);
}

std::optional<SFTPFolderSyncState> fromRawValue(const QString &text)
{
    // Matches whole labels, case included: "Same" is found, "same" gives none.
    for (const auto &[state, raw] : syncStateTexts) {
        if (text == QLatin1String(raw))
            return state;
    }
    return std::nullopt;
}

} // namespace SFTPFolderSyncStates

std::optional<QUrl> SFTPFolderSyncEntry::localURL(const QUrl &localFolder) const
{
    // A side without the path yields no URL, so callers must check before dereferencing.
    return localPath ? std::optional(FolderTreeScan::appended(localFolder, *localPath)) : std::nullopt;
}

std::optional<QUrl> SFTPFolderSyncEntry::remoteURL(const QUrl &remoteFolder) const
{
    return remotePath ? std::optional(FolderTreeScan::appended(remoteFolder, *remotePath)) : std::nullopt;
}
