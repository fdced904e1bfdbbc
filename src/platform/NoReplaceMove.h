#pragma once

#include <QString>

#include <functional>

// Moving items without ever replacing what lies at the target.
//
// On one file system a move is a single renameat2(RENAME_NOREPLACE). Across file systems (EXDEV) it
// is a copy that keeps symbolic links, hard links inside the tree, modes, owners (when allowed),
// extended attributes and times, followed by one syncfs of the target file system, and only then
// the removal of the source. The two halves are separate calls so that a caller can record "the
// copy is complete" in its journal before the source starts to disappear.
//
// Everything throws AppError with a message for the user. Calls block on the file system: run them
// off the GUI thread. Cost: a few syscalls per entry copied or removed, plus one syncfs per copy
// made for a move.
namespace NoReplaceMove {

enum class Outcome {
    Renamed, // the item is at the target and gone from the source
    Copied, // the item was copied and synced; the source is still there (see removeSource)
};

// Called after each entry has been copied or removed: progress, cancellation points, tests.
using StepHook = std::function<void()>;

// Renames `source` to `target`; across file systems copies it instead and leaves the source in
// place. Fails with EEXIST when anything, even a dangling link, is at `target`. A copy that fails
// halfway removes what it had made of the target (our own partial data) before it throws.
Outcome renameOrCopy(const QString &source, const QString &target, const StepHook &afterEachEntry = {});

// Copies `source` to the free path `target` the same way, without a rename attempt (a copy job).
// Nothing is synced: the source stays, so a copy lost to a power cut loses no data.
void copy(const QString &source, const QString &target, const StepHook &afterEachEntry = {});

// Removes `path` and everything below it, without following links; the contents go first, so a
// removal cut short leaves a smaller tree, never an entry whose folder is gone.
void removeTree(const QString &path, const StepHook &afterEachEntry = {});

// Both halves at once, for callers that journal nothing in between.
void move(const QString &source, const QString &target);

// fsync of the folder holding `path`, so that a rename or creation there survives a power loss.
void syncParentFolder(const QString &path);

} // namespace NoReplaceMove
