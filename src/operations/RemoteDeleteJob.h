#pragma once

#include "core/FileItem.h"

#include <QList>
#include <QStringList>

#include <QCoroTask>

class ProgressCenter;
class SFTPConnectionManager;

struct RemoteDeleteOutcome {
    int deleted = 0;
    QStringList errorLines; // "<name>: <description>"
};

// Deletes items on their servers for good (servers have no Trash), one after another, a folder
// with everything in it as one item. Reports through its own progress activity ("Deleting 3
// remote item(s)…" → "Deleted 3 remote item(s)"), reads its cancel flag before each item, offers
// no undo and no retry. What was removed before a failure stays removed.
QCoro::Task<RemoteDeleteOutcome> runRemoteDeleteJob(
    QList<FileItem> items, SFTPConnectionManager &connections, ProgressCenter &progress);
