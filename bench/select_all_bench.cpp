// Select all in a pane listing a large folder, timed from the command until the list view has
// repainted with every row selected; then the selection is cleared and the round repeats. Prints
// "<rows> <round>...". Two ways in: the pane's command (the key and the menus in
// a pane), and the list's own select-all slot (what the Edit menu calls on the focused list). Each
// round prints "<wall seconds>/<processor seconds>", the processor time of every thread of the
// process: on a busy machine the wall-clock time also holds the waits for a core.
//
//   select_all_bench FOLDER ROUNDS [pane|list]
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "PaintCounter.h"
#include "core/FileTagStore.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double processorSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const int rounds = roundCount(arguments[1]);
    const bool throughList = arguments.value(2) == QLatin1String("list");
    FileTagStore tags;
    PaneSessionSnapshot start;
    start.path = folder;
    PaneViewModel pane(start);
    PaneListView view(pane, tags);
    view.resize(900, 700);
    view.show();
    PaintCounter counter(*view.viewport());
    const qsizetype rows = [&] {
        spinUntil([&] { return view.model()->rowCount() > 0 && counter.paints > 0; });
        return view.model()->rowCount();
    }();
    std::printf("%lld", static_cast<long long>(rows));
    for (int round = 0; round < rounds; ++round) {
        const int paintsBefore = counter.paints;
        const double processorBefore = processorSeconds();
        QElapsedTimer timer;
        timer.start();
        if (throughList)
            view.selectAll();
        else
            pane.selectAll();
        if (!spinUntil([&] { return counter.paints > paintsBefore; }))
            return 1;
        const qint64 elapsed = timer.nsecsElapsed();
        const double processor = processorSeconds() - processorBefore;
        if (pane.selection().size() != rows || view.selectionModel()->selectedRows().size() != rows) {
            std::fprintf(stderr, "select all selected %lld of %lld rows\n",
                static_cast<long long>(pane.selection().size()), static_cast<long long>(rows));
            return 1;
        }
        std::printf(" %.3f/%.3f", double(elapsed) / 1e9, processor);
        pane.setSelection({});
        spinUntil([&] { return view.selectionModel()->selection().isEmpty(); });
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "select_all_bench FOLDER ROUNDS [pane|list]", measure);
}
