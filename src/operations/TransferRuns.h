#pragma once

#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "platform/NoReplaceMove.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

// The runs of a local copy or move: items whose names are free at the destination, committed to
// the journal as a group instead of one synced line each (see OperationRecovery for the order).

// Thousands of items are looked up in chunks of this many, several chunks at once.
constexpr qsizetype transferLookupChunkSize = 512;

// The first `sources` whose names are free in `destination`, and not taken by an earlier source of
// the run, up to the first that is not: their targets and the journal lines announcing them. The
// names are looked up in parallel chunks; a run that stops early has looked up a few more than it
// takes. With `copies`, each target gets its hidden sidecar too, named in its announcing line.
struct FreeRun {
    QStringList targets;
    QList<QUrl> targetURLs;
    QStringList sidecars; // empty unless asked for
    QList<ItemMark> announced;
};
std::function<FreeRun()> freeTargetsStep(QList<QUrl> sources, QString destination, bool copies);

struct RenamedRun {
    int announced = 0; // items the journal recorded as going
    QList<QUrl> targets; // where the first of them went
    bool settled = true; // false: the journal could not record them as done
    QList<ItemMark> settleAtFinish; // the lines settling a last run, left to finishing the journal
    bool otherFileSystem = false; // the renames stopped at an item on another file system
};

// Moves the run of `sources` whose names are free at `destination` as far as renames take it: one
// synced line announces the whole run, the renames follow with one sync of each folder, and one
// line settles them. The item a rename stopped at, and those after it, go back to pending for the
// one-at-a-time path, which handles what stopped it. Nothing moves when the journal refuses.
// `looking` is the look-up of the run's names when it started earlier. When the run is the
// operation's last and every item moved, its settling lines are left to finishing the journal.
QCoro::Task<RenamedRun> renameFreeRun(OperationRecovery &journal, QUuid operation, QList<QUrl> sources,
    QString destination, std::optional<QCoro::Task<FreeRun>> looking, bool lastRun);

// A run of copies, and of moves across file systems, whose names are free at the destination.
struct CopyRunRequest {
    QList<QUrl> sources; // the candidates; the run takes the first of them whose names are free
    QList<qint64> sizes; // of each candidate, for the run's byte limit and its progress
    QString destination;
    int maxItems = 1; // the run takes at most this many
    bool isMove = false;
    bool reachesEnd = false; // the candidates are the operation's last items
    ProgressHandle handle; // read for cancellation before each copy
};

struct CopiedRun {
    int taken = 0; // items of the run, from the first candidate on; 0: the first name is taken
    bool stoppedAtTakenName = false; // the candidate after the run goes alone
    struct Arrival {
        QUrl source;
        QUrl target;
        qint64 bytes = 0;
    };
    QList<Arrival> arrivals;
    QStringList errorLines;
    QList<QUrl> failedSources;
    QList<ItemMark> settleAtFinish; // the lines settling a last run, left to finishing the journal
};

// Items done so far in the run (the next one is in flight) and their bytes, with the bytes of the
// item in flight; called on the GUI thread a few times a second at most.
using CopyRunProgress = std::function<void(int done, qint64 bytes)>;

// Copies the run, as one group: one synced line announces every item with its destination and its
// hidden sidecar, the copies go into the sidecars, one sync barrier makes them durable, the
// renames give them their names and one sync of the folder keeps those. A move then records the
// copies whole (one synced line) before it removes their sources (one sync of each folder). One
// line settles the run; in a last run it is left to finishing the journal. A run ends at the first
// taken name, at `maxItems` items or once it holds `copyRunBytes`. An item that fails leaves its
// target untouched and takes its sidecar away. The cancel flag is read before each copy is
// reported as under way, so the item a user saw named when cancelling is finished; the rest of
// the run is marked skipped. `looking` is the look-up of the candidates' names when it started
// earlier.
QCoro::Task<CopiedRun> copyFreeRun(OperationRecovery &journal, QUuid operation, CopyRunRequest request,
    std::optional<QCoro::Task<FreeRun>> looking, QObject *receiver, CopyRunProgress progress);

constexpr qint64 copyRunBytes = qint64(256) << 20;
