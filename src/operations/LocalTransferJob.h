#pragma once

#include "core/FileItem.h"
#include "core/ProgressCenter.h"
#include "operations/FileConflictPrompt.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class OperationRecovery;
class UndoCenter;

// A move renames this many items at most between two synced journal lines.
constexpr int localTransferBatchSize = 16384;
// A copy, or a move across file systems, takes as many items at most in one run of copies sharing
// one sync barrier: each run costs a handful of syncs, whatever its size.
constexpr int localCopyRunSize = localTransferBatchSize;

struct LocalTransferRequest {
    QList<QUrl> sources;
    QUrl destination; // the folder the items go into
    bool isMove = false;
    FileConflictPolicy policy = FileConflictPolicy::keepBoth;
    int copyRunSize = localCopyRunSize;
};

// Where the job reports; the pane passes the shared ones, tests their own.
struct LocalTransferServices {
    OperationRecovery &journal;
    ProgressCenter &progress;
    UndoCenter &undo;
};

// What the caller adds: `start` runs once the journal has begun; `placed` once the items are where
// they go, while the journal is finished (a pane may list them then); `reportUndoProblem` shows the
// lines of an undo or redo that did not fully succeed; `retry` is registered for failed sources.
struct LocalTransferHooks {
    std::function<void()> start;
    std::function<void()> placed;
    std::function<void(const QString &)> reportUndoProblem;
    std::function<void(const QList<QUrl> &)> retry;
};

struct LocalTransferOutcome {
    bool began = false; // false: the journal could not begin and nothing was touched
    bool success = false;
    QStringList errorLines;
    QList<QUrl> failedSources;
    QString message;
    // A move whose every item went by rename: the items as a listing of the destination shows them
    // now, so a pane can take them in without reading the folder again. Empty for any other job.
    QList<FileItem> arrivedItems;
};

// The local copy or move job. A move takes the items whose names are free at the destination in
// runs of renames: one synced journal line announces a run, then the renames, one sync of each
// folder and one line settling them. A copy, and a move across file systems, takes them in runs of
// copies made in hidden sidecars and named after one sync barrier (see TransferRuns.h). An item a
// run cannot take (a taken name) goes alone. Alone, each journal line is awaited before the file-system step it
// announces; the steps themselves (Trash of a replaced target, copy, rename, removal of a moved source) run one at a
// time on the thread pool. A name taken at the destination follows the policy; an item is never its own replace target.
// The cancel flag is read before each run and each item alone. At the end the undo step ("Copy"/"Move") and Retry are
// registered, the journal is finished and the progress activity finished; the caller shows the error lines and reloads.
QCoro::Task<LocalTransferOutcome> runLocalTransfer(
    LocalTransferRequest request, LocalTransferServices services, LocalTransferHooks hooks);
