#pragma once

#include <QString>

// A rename whose new name differs from the old one only in case, on a disk that looks names up
// without regard to case (FAT and exFAT, a casefolded ext4 folder, CIFS): there the new name is
// found taken, by the item itself. Calls block on the file system: run them off the GUI thread.
namespace CaseOnlyRename {

enum class Target {
    free, // nothing answers to the new name (or it cannot be looked up)
    otherItem, // another entry has it: a real clash
    sameEntry, // the item itself answers, under the same device and inode
    sameEntryByListing, // the item itself answers, known from its folder's listing (a disk, such as
                        // a FUSE one, that numbers an entry anew for each name it is asked for)
};

// What answers to `target` for a rename of `source`. Only a target in the same folder whose name
// differs from the source's in case alone can be the item itself, and only when the folder lists
// no entry under the target's exact name.
Target lookUp(const QString &source, const QString &target);

// One plain rename, for an item known by its device and inode: true when the folder then lists
// the new name; false when the disk refused it or kept the old spelling (the item is then where it
// was), and the rename goes through a temporary name instead.
bool renameDirectly(const QString &source, const QString &target);

// The hidden name beside `source` that the item holds between the two steps.
QString temporaryPathFor(const QString &source);
// Whether `path` is such a name for `source`.
bool isTemporaryPathFor(const QString &source, const QString &path);

// The two steps, neither replacing anything: `source` to `temporary`, then to `target`; when the
// second fails, the item goes back to `source`. Throws AppError with the system's reason.
void renameThrough(const QString &source, const QString &temporary, const QString &target);

} // namespace CaseOnlyRename
