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

// The journaled move to the Trash of local items, one at a time on the thread pool: each item's
// Trash place is reserved and journaled before it moves. Registers one undo step ("Delete", or
// "Uninstall App") when anything moved, Retry for what failed, and finishes its progress activity.
QCoro::Task<TrashOutcome> runTrashJob(QList<FileItem> items, bool uninstalling, TrashServices services, TrashHooks hooks);
