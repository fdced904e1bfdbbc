#include "git/GitChangeOrder.h"

#include "git/GitFileChange.h"
#include "platform/LocalizedOrder.h"
#include "platform/ParallelWork.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace {

// Merges the consecutive runs of `order` that `runs` bounds (each run's start, then the end of the
// last), each already in the order of `before`, pairwise until one is left; `spare` is as long as
// `order`. Takes from the earlier run on ties: stable.
template<typename Before> void mergeRuns(qsizetype *order, qsizetype *spare, std::vector<qsizetype> runs, Before before)
{
    qsizetype *from = order;
    qsizetype *to = spare;
    while (runs.size() > 2) {
        std::vector<qsizetype> mergedRuns;
        mergedRuns.reserve(runs.size() / 2 + 2);
        size_t run = 0;
        for (; run + 2 < runs.size(); run += 2) {
            std::merge(from + runs[run], from + runs[run + 1], from + runs[run + 1], from + runs[run + 2],
                to + runs[run], before);
            mergedRuns.push_back(runs[run]);
        }
        if (run + 1 < runs.size()) {
            std::copy(from + runs[run], from + runs[run + 1], to + runs[run]);
            mergedRuns.push_back(runs[run]);
        }
        mergedRuns.push_back(runs.back());
        std::swap(from, to);
        runs = std::move(mergedRuns);
    }
    if (from != order)
        std::copy(from + runs.front(), from + runs.back(), order + runs.front());
}

// The indexes [0, count) in the order of `before`, stable. Git lists paths in byte order, which
// agrees with the file panes' order over long stretches (the files of one folder, say), so the
// stretches already in order are found in one pass and merged pairwise: a sort of k such runs
// takes about count * log2(k) comparisons rather than count * log2(count).
template<typename Before> std::vector<qsizetype> orderByMergingRuns(qsizetype count, Before before)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::vector<qsizetype> spare(order.size());
    std::vector<qsizetype> runs { 0 };
    for (qsizetype i = 1; i < count; ++i) {
        if (before(i, i - 1))
            runs.push_back(i);
    }
    runs.push_back(count);
    mergeRuns(order.data(), spare.data(), std::move(runs), before);
    return order;
}

// Records keyed and ordered by one task while git still writes; the last, smaller, once it ended.
constexpr qsizetype wholeChunk = 2048;
constexpr qsizetype lastChunk = 512;

} // namespace

// The paths are copies: the list they came from may grow, and move its records, meanwhile.
struct GitChangeOrdering::Chunk {
    qsizetype begin = 0;
    std::vector<QString> paths;
    LocalizedOrder::SortKeyTable keys;
    std::vector<qsizetype> order; // of `paths`

    void run()
    {
        keys.reserve(qsizetype(paths.size()), paths.front().size());
        for (const QString &path : paths)
            keys.append(path);
        order = orderByMergingRuns(qsizetype(paths.size()), [this](qsizetype a, qsizetype b) {
            const int byLocale = LocalizedOrder::SortKeyTable::compareKeys(keys.key(a), keys.key(b));
            return byLocale != 0 ? byLocale < 0 : paths[size_t(a)] < paths[size_t(b)];
        });
    }
};

GitChangeOrdering::GitChangeOrdering() = default;

GitChangeOrdering::~GitChangeOrdering()
{
    for (QFuture<void> &running : m_running)
        running.waitForFinished();
}

void GitChangeOrdering::start(const QList<GitFileChange> &changes, qsizetype end)
{
    auto chunk = std::make_unique<Chunk>();
    chunk->begin = m_given;
    chunk->paths.reserve(size_t(end - m_given));
    for (qsizetype i = m_given; i < end; ++i)
        chunk->paths.push_back(changes.at(i).path);
    m_running.push_back(QtConcurrent::run(&parallelWorkPool(), [chunk = chunk.get()] { chunk->run(); }));
    m_chunks.push_back(std::move(chunk));
    m_given = end;
}

void GitChangeOrdering::addWholeChunks(const QList<GitFileChange> &changes)
{
    while (changes.size() - m_given >= wholeChunk)
        start(changes, m_given + wholeChunk);
}

void GitChangeOrdering::finish(QList<GitFileChange> &changes)
{
    const qsizetype count = changes.size();
    while (m_given < count)
        start(changes, std::min(m_given + lastChunk, count));
    // A chunk not yet begun runs on this thread.
    for (QFuture<void> &running : m_running)
        running.waitForFinished();
    m_running.clear();
    if (count < 2)
        return;

    std::vector<const char *> keys(static_cast<size_t>(count));
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::vector<qsizetype> spare(static_cast<size_t>(count));
    std::vector<qsizetype> runs;
    for (const std::unique_ptr<Chunk> &chunk : m_chunks) {
        runs.push_back(chunk->begin);
        for (size_t i = 0; i < chunk->paths.size(); ++i) {
            keys[size_t(chunk->begin) + i] = chunk->keys.key(qsizetype(i));
            order[size_t(chunk->begin) + i] = chunk->begin + chunk->order[i];
        }
    }
    runs.push_back(count);
    const QList<GitFileChange> &records = changes;
    mergeRuns(order.data(), spare.data(), std::move(runs), [&](qsizetype a, qsizetype b) {
        const int byLocale = LocalizedOrder::SortKeyTable::compareKeys(keys[size_t(a)], keys[size_t(b)]);
        return byLocale != 0 ? byLocale < 0 : records.at(a).path < records.at(b).path;
    });

    // Moved into place along the cycles of the order, so no second list of records is made:
    // `order[i]` is the record that belongs at i.
    GitFileChange *placed = changes.data();
    for (qsizetype i = 0; i < count; ++i) {
        if (order[size_t(i)] == i)
            continue;
        GitFileChange held = std::move(placed[i]);
        qsizetype at = i;
        while (order[size_t(at)] != i) {
            const qsizetype from = order[size_t(at)];
            placed[at] = std::move(placed[from]);
            order[size_t(at)] = at;
            at = from;
        }
        placed[at] = std::move(held);
        order[size_t(at)] = at;
    }
    m_chunks.clear();
    m_given = 0;
}

void sortGitChangesByPath(QList<GitFileChange> &changes)
{
    GitChangeOrdering ordering;
    ordering.finish(changes);
}
