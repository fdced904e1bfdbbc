#pragma once

#include "operations/BatchRename.h"

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>

class LocationBackend;
class PaneViewModel;

// Renaming in the place a pane shows, in the pane's command sequence, never replacing anything.
// Where the place keeps undo, the renames are registered as one step.

// Renames `source` to `newName` (already checked) in its folder; a name taken by a sibling is
// refused with "\"<name>\" already exists.".
void renameInPlace(PaneViewModel &pane, const QUrl &source, const QString &newName);

// Renames the plan's items in `backend` one at a time in plan order, so later entries see the
// names earlier ones took or freed (swapping a and b gives a → "b 2", then b → "a"): an entry that
// keeps its name is passed over, an invalid name gives a line, and a name another item holds
// becomes the first free numbered one (a local item's own name in another spelling is its to take,
// as renameItem gives it). Each failure is one line "<name>: <reason>".
QCoro::Task<BatchRenameResult> renameEach(std::shared_ptr<LocationBackend> backend, RenamePlan plan);

// renameEach in the pane's sequence; the lines are shown, the selection cleared.
void renamePlan(PaneViewModel &pane, const RenamePlan &plan);
