#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <functional>
#include <optional>

// Moving items without ever replacing what lies at the target.
//
// On one file system a move is a single renameNoReplace (one renameat2 where the file system takes
// its flag). Across file systems (EXDEV) it is a copy that keeps symbolic links, hard links inside
// the tree, modes, owners (when allowed), extended attributes and times, followed by the removal of
// the source. The two halves are separate calls so that a caller can record "the copy is complete"
// in its journal before the source starts to disappear.
//
// Every copy is made in a hidden sidecar beside the target, synced (fsync of a file, one syncfs
// for a folder), and only then given the target's name with renameNoReplace: the target's name
// never shows a partial item, even after a crash. A caller that journals passes its own sidecar
// path so recovery can find what a crash left; otherwise a fresh one is made.
//
// Everything throws AppError with a message for the user. Calls block on the file system: run them
// off the GUI thread. Cost: a few syscalls per entry copied or removed, plus one sync per copy.
namespace NoReplaceMove {

enum class Outcome {
    Renamed, // the item is at the target and gone from the source
    Copied, // the item was copied and synced; the source is still there (see removeSource)
};

// Called after each entry has been copied or removed: progress, cancellation points, tests.
using StepHook = std::function<void()>;
// Called while file data is copied, with the bytes copied since the last call (a few per second
// at most for a large file): live progress.
using ByteHook = std::function<void(qint64 bytes)>;

// Which entry a path names: its device and inode, from lstat (a link is itself, not its target).
struct EntryIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const EntryIdentity &) const = default;
};
// The identity of the entry at `path`; none when nothing is there.
std::optional<EntryIdentity> identityOf(const QString &path);

// Renames `source` to `target`; across file systems copies it instead (through `sidecar`, or a new
// sidecar when empty) and leaves the source in place, once SourceRemoval::require has found that
// the source could be removed after it (a read-only disk is refused before anything is copied),
// and, for a folder, once the copy's reading of its tree has found each folder in it one the user
// may empty (else it fails naming the folder, before its first byte is copied).
// Fails with EEXIST when anything, even a dangling link, is at `target`. A copy that fails removes
// its sidecar (our own partial data, known by the identity it had when made, never an entry
// another program put there) and never touches the target. `made`, when given, gets the identity of the copy's top
// entry as soon as it exists in the sidecar, and the one it has at `target` once named, so a caller can later tell its
// own result at `target` from another's.
Outcome renameOrCopy(const QString &source, const QString &target, const StepHook &afterEachEntry = {},
    const QString &sidecar = {}, const ByteHook &afterBytes = {}, std::optional<EntryIdentity> *made = nullptr);

// Renames each of `sources` to the target of the same index, in order, never replacing, and stops
// at the first that cannot be renamed (a name taken meanwhile, another file system, ...), which is
// left untouched with those after it; `stopError` gets that rename's errno. Then syncs each folder
// that gained or lost an entry, once. Gives how many were renamed; never throws.
int renameEach(const QStringList &sources, const QStringList &targets, int *stopError = nullptr);

// Copies `source` to the free path `target` the same way, without a rename attempt (a copy job).
void copy(const QString &source, const QString &target, const StepHook &afterEachEntry = {},
    const QString &sidecar = {}, const ByteHook &afterBytes = {}, std::optional<EntryIdentity> *made = nullptr);

// The sidecar a copy to `target` uses when its caller names none: hidden, beside the target.
QString sidecarFor(const QString &target);

// The halves of `copy` for a run of copies that share one sync barrier. `copyToSidecar` makes the
// copy in `sidecar` and leaves it there unsynced (on failure it removes the sidecar while it is
// still its own), checking the tree's folders first as `renameOrCopy` does when `sourceLeaves`
// (the copy is half of a move); `target` is not looked up (its caller has checked that it is free, and
// `nameCopy` refuses it when taken since) and is only named in failures. `syncCopies` makes the
// copies in `sidecars` durable: fsync of each when they are a few files, else one syncfs of the
// file system holding the first. `nameCopy` gives a synced copy the name `target`, never
// replacing, and on failure removes the sidecar while it is still the entry `made` names; with
// `readIdentity` it then reads the identity the copy has under its name into `made`. It syncs no
// folder (see `syncFolders`).
void copyToSidecar(const QString &source, const QString &target, const QString &sidecar,
    const ByteHook &afterBytes = {}, std::optional<EntryIdentity> *made = nullptr, bool sourceLeaves = false);
void syncCopies(const QStringList &sidecars);
void nameCopy(const QString &sidecar, const QString &target, std::optional<EntryIdentity> *made = nullptr,
    bool readIdentity = true);

// fsync of each folder once, so renames, creations and removals in them survive a power loss.
// Errors are ignored.
void syncFolders(const QStringList &folders);

// Removes `path` and everything below it, without following links; the contents go first, so a
// removal cut short leaves a smaller tree, never an entry whose folder is gone. It works through
// folder descriptors, so neither the length of the paths below nor the depth limits it.
void removeTree(const QString &path, const StepHook &afterEachEntry = {});
// The same without the sync of the folder holding `path`: for callers that remove many items of
// one folder and sync it once (`syncFolders`).
void removeTreeUnsynced(const QString &path, const StepHook &afterEachEntry = {});

// The same for a tree this program made (an extraction, an archive's workspace): a read-only
// folder the user owns in it gets owner write and search before it is emptied. A user's own
// read-only folder is never changed: removeTree stops there instead.
void removeMadeTree(const QString &path, const StepHook &afterEachEntry = {});

// Both halves at once, for callers that journal nothing in between.
void move(const QString &source, const QString &target);

// fsync of the folder holding `path`, so that a rename or creation there survives a power loss.
void syncParentFolder(const QString &path);

} // namespace NoReplaceMove
