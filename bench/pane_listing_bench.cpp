// Time from `navigate` to the list view painting its first rows of a large folder (the entries
// read so far, once the listing runs long enough to show them), and to its painting the whole
// listing, with the longest time the GUI thread was held meanwhile; the memory of the process
// afterwards. Prints "<first seconds> <rows then> <whole seconds> <stall ms> <rss-bytes>
// <rss-growth-bytes> <rows>": the fastest round's times (each its own fastest), the longest stall
// of any round and the memory after the whole listing, with what the first round added to the
// process (a later round may reuse what an earlier one freed); bench/run compares the times with
// `ls -l`.
//
//   pane_listing_bench FOLDER ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "PaintCounter.h"
#include "StallMeter.h"
#include "core/FileTagStore.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const int rounds = roundCount(arguments[1]);
    QTemporaryDir empty;
    FileTagStore tags;
    std::optional<qint64> bestFirst;
    std::optional<qint64> bestWhole;
    qint64 firstRows = 0;
    qint64 rows = 0;
    qint64 rss = 0;
    qint64 growth = 0;
    StallMeter stalls;
    for (int round = 0; round < rounds; ++round) {
        PaneSessionSnapshot start;
        start.path = empty.path();
        auto pane = std::make_unique<PaneViewModel>(start);
        PaneListView view(*pane, tags);
        view.resize(900, 700);
        view.show();
        if (!spinUntil([&] { return pane->contentsRevision() > 0; }))
            return 1;
        const qint64 before = residentBytes();
        FirstRowsPaint paint(view);
        PaintCounter paints(*view.viewport());
        const qint64 revision = pane->contentsRevision();
        QElapsedTimer timer;
        timer.start();
        stalls.begin();
        pane->navigate(QUrl::fromLocalFile(folder));
        if (!spinUntil([&] { return paint.painted; }))
            return 1;
        const qint64 first = timer.nsecsElapsed();
        const qint64 shownRows = view.model()->rowCount();
        // The whole listing is shown at the first paint after it was applied.
        int paintsAtWhole = -1;
        if (!spinUntil([&] {
                if (paintsAtWhole < 0 && pane->contentsRevision() > revision && !pane->showsEntriesSoFar())
                    paintsAtWhole = paints.paints;
                return paintsAtWhole >= 0 && paints.paints > paintsAtWhole;
            }))
            return 1;
        const qint64 whole = timer.nsecsElapsed();
        stalls.end();
        if (round == 0)
            growth = residentBytes() - before;
        if (!bestFirst || first < *bestFirst) {
            bestFirst = first;
            firstRows = shownRows;
        }
        if (!bestWhole || whole < *bestWhole) {
            bestWhole = whole;
            rows = view.model()->rowCount();
            rss = residentBytes();
        }
    }
    std::printf("%.3f %lld %.3f %lld %lld %lld %lld\n", double(*bestFirst) / 1e9, static_cast<long long>(firstRows),
        double(*bestWhole) / 1e9, static_cast<long long>(stalls.longestMs()), static_cast<long long>(rss),
        static_cast<long long>(growth), static_cast<long long>(rows));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "pane_listing_bench FOLDER ROUNDS", measure);
}
