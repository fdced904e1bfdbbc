#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

class QThreadPool;

// The pool for the parallel inner loops of a listing or a sort (one task per chunk of entries).
// Those loops are started from tasks on other pools that then wait for them; run on those pools
// too, a few listings at once would occupy every thread with waiting and deadlock.
// Tasks here never wait on anything, so any thread may block on them.
QThreadPool &parallelWorkPool();

// Calls `work` for every element of `chunks` on the parallel-work pool and returns when all are
// done.
template<typename Sequence, typename Work> void forEachInParallel(Sequence &chunks, Work work)
{
    QtConcurrent::blockingMap(&parallelWorkPool(), chunks, work);
}

// Calls `work(begin, end)` for consecutive ranges of at most `chunkSize` indices that together
// cover [0, count), several at once on the parallel-work pool, and returns when all are done.
template<typename Work> void forEachChunkInParallel(qsizetype count, qsizetype chunkSize, Work work)
{
    std::vector<qsizetype> starts;
    for (qsizetype start = 0; start < count; start += chunkSize)
        starts.push_back(start);
    forEachInParallel(starts, [&](qsizetype start) { work(start, std::min(start + chunkSize, count)); });
}
