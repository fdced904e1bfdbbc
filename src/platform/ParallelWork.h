#pragma once

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <iterator>
#include <vector>

class QThreadPool;

// The pool for the parallel inner loops of a listing or a sort (one task per chunk of entries).
// Those loops are started from tasks on other pools that then wait for them; run on those pools
// too, a few listings at once would occupy every thread with waiting and deadlock.
// Tasks here never wait on anything, so any thread may block on them.
QThreadPool &parallelWorkPool();
// The threads the parallel-work pool runs at most: as many as the processors this process may run
// on (Qt counts its affinity mask, which taskset and container runtimes narrow, not the machine's).
int parallelWorkPoolThreads();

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

// Sorts `values` by `less`, a strict weak order that may be called from several threads at once:
// a long sequence is cut into runs sorted side by side on the parallel-work pool, then merged in
// pairs, each round's pairs side by side (the last merge alone). Not stable.
template<typename T, typename Less> void sortInParallel(std::vector<T> &values, Less less)
{
    // Below this a run costs less than handing it to a thread.
    constexpr size_t shortRun = 16384;
    const size_t count = values.size();
    const size_t threads = size_t(std::max(1, parallelWorkPoolThreads()));
    size_t runs = 1;
    while (runs * 2 <= threads && count / (runs * 2) >= shortRun)
        runs *= 2;
    if (runs == 1) {
        std::sort(values.begin(), values.end(), less);
        return;
    }
    std::vector<size_t> bounds(runs + 1);
    for (size_t run = 0; run <= runs; ++run)
        bounds[run] = count * run / runs;
    std::vector<size_t> firsts(runs);
    for (size_t run = 0; run < runs; ++run)
        firsts[run] = run;
    forEachInParallel(firsts, [&](size_t run) {
        std::sort(values.begin() + std::ptrdiff_t(bounds[run]), values.begin() + std::ptrdiff_t(bounds[run + 1]), less);
    });
    std::vector<T> merged(count);
    for (size_t width = 1; width < runs; width *= 2) {
        std::vector<size_t> pairs;
        for (size_t run = 0; run < runs; run += 2 * width)
            pairs.push_back(run);
        forEachInParallel(pairs, [&](size_t run) {
            const auto at = [&](size_t bound) { return std::ptrdiff_t(bounds[std::min(bound, runs)]); };
            std::merge(std::make_move_iterator(values.begin() + at(run)),
                std::make_move_iterator(values.begin() + at(run + width)),
                std::make_move_iterator(values.begin() + at(run + width)),
                std::make_move_iterator(values.begin() + at(run + 2 * width)), merged.begin() + at(run), less);
        });
        values.swap(merged);
    }
}
