#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class OperationRecovery;
class ProgressCenter;
class UndoCenter;

struct TrashServices {
    OperationRecovery &journal;
    ProgressCenter &progress;
    UndoCenter &undo;
};

struct TrashHooks {
    std::function<void(const QString &)> reportUndoProblem;
    std::function<void(const QList<QUrl> &)> retry; // registered for items whose move failed
};

struct TrashOutcome {
    bool began = false; // false: the journal could not begin and nothing was touched
    QStringList errorLines;
    QList<QUrl> failedURLs;
    QString message;
};

// Items per batch of a Trash job: each batch costs a handful of syncs, whatever its size.
constexpr int trashBatchSize = 256;

// The journaled move to the Trash of local items, a batch at a time on the thread pool: every
// place of a batch is reserved (one sync barrier) and journaled (one synced write) before its
// items move (one barrier), and their completions are journaled in one more write. Registers one
// undo step ("Delete", or "Uninstall App") when anything moved, Retry for what failed, and
// finishes its progress activity. The cancel flag is read before each batch.
QCoro::Task<TrashOutcome> runTrashJob(
    QList<FileItem> items, bool uninstalling, TrashServices services, TrashHooks hooks, int batchSize = trashBatchSize);
