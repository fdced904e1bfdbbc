#pragma once

#include <QString>

#include <optional>

// Whether an item may be taken away from where it lies, told before anything is copied: a move
// across file systems and a Trash by copy copy the item whole before they remove it, so an item on
// a read-only disk, or in a folder the user may not change, would otherwise wait for a whole copy
// (gigabytes of a film) only to stay where it was with the copy beside it.
//
// The kernel's own rules are read, not guessed: a read-only mount (statvfs ST_RDONLY), write and
// search permission on the folder for the effective user (faccessat with AT_EACCESS, which counts
// ACLs and root), the sticky bit, and for a folder item the permission to change it. The folders
// inside a folder item are checked by the same rule as the copy reads them (NoReplaceMove), still
// before its first byte. A removal can fail all the same (an immutable file, a change meanwhile).
// Every call blocks on the file system: a statvfs and an access check cost a round trip each on a
// network mount, so a caller with many items of one folder reads the folder once.
namespace SourceRemoval {

// What removing an entry from one folder meets.
struct FolderCheck {
    int error = 0; // the errno a removal there fails with (EROFS, EACCES, ...); 0: none
    bool ownEntriesOnly = false; // sticky, and neither the user's nor the user root
};

FolderCheck checkFolder(const QString &folder);

// Throws AppError with the system's text when the entry at `path` could not be removed from its
// folder: the folder's check fails, a sticky folder holds it as another user's, or it is a folder
// whose entries the user may not remove. `folder`, when given, is checkFolder of its folder. A
// missing entry passes: the step that needs it says why it is gone.
void require(const QString &path, const std::optional<FolderCheck> &folder = std::nullopt);

} // namespace SourceRemoval
