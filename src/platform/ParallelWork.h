#pragma once

#include <QtConcurrent/QtConcurrentMap>

class QThreadPool;

// The pool for the parallel inner loops of a listing or a sort (one task per chunk of entries).
// Those loops are started from tasks on the global pool that then wait for them; run on the
// global pool too, a few listings at once would occupy every thread with waiting and deadlock.
// Tasks here never wait on anything, so any thread may block on them.
QThreadPool &parallelWorkPool();

// Calls `work` for every element of `chunks` on the parallel-work pool and returns when all are
// done.
template<typename Sequence, typename Work> void forEachInParallel(Sequence &chunks, Work work)
{
    QtConcurrent::blockingMap(&parallelWorkPool(), chunks, work);
}
