#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

class ProgressCenter;

// What a run over remote items came to.
struct RemoteItemTally {
    int succeeded = 0;
    QStringList errorLines; // "<name>: <description>", one per failed item
    bool cancelled = false; // stopped by the activity's own cancel before the last item
};

// The item loop of the remote jobs, which offer no undo and no retry. Begins a progress activity
// titled `title` with no byte total; per item of `names` reads its cancel flag, then runs `step`
// with the item's index, one item at a time: a failure adds a line and the run goes on. Finishes
// the activity with `finishedMessage` of the number of items that succeeded, offering the undo
// step that `registerUndo` registers just before (when given; an id of 0 offers none).
QCoro::Task<RemoteItemTally> runRemoteItems(ProgressCenter &progress, QString title, QStringList names,
    std::function<QCoro::Task<void>(int)> step, std::function<QString(int)> finishedMessage,
    std::function<quint64()> registerUndo = {});
