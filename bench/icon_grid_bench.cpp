// The icon grid on a large folder: the time from `navigate` (the pane already in icon mode) to the
// grid painting its first tiles (the entries read so far), and, once the whole listing shows, the
// longest time the GUI thread was held while the grid is scrolled from top to bottom, a page at a
// time, each page painted, then back to the top in one jump. Prints "<seconds> <stall-ms>
// <tiles>": the fastest round's time, the longest stall of any round and the tiles listed;
// bench/run compares the time with `ls -l`.
//
//   icon_grid_bench FOLDER ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "PaintCounter.h"
#include "StallMeter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

int measure(const QStringList &arguments)
{
    const QUrl folder = QUrl::fromLocalFile(arguments[0]);
    const int rounds = roundCount(arguments[1]);
    QTemporaryDir appFolder;
    QTemporaryDir empty;
    RecoveryManager recovery(appFolder.path());
    RecentLocationsStore recents;
    UndoCenter undo;
    TabsModel tabs(recovery, recents, undo, [](const QString &) {});
    PaneViewModel &pane = *tabs.selectedTab()->leftPane();
    pane.setViewMode(ViewMode::icons);
    FilePaneView view(pane, true, false, false, false, {}, nullptr, &tabs);
    view.resize(900, 700);
    view.show();
    PaneIconGrid *grid = view.iconGrid();
    if (!grid)
        return 1;
    PaintCounter paints(*grid->viewport());
    FirstRowsPaint firstTiles(*grid);
    StallMeter stalls;
    std::optional<qint64> best;
    int tiles = 0;
    for (int round = 0; round < rounds; ++round) {
        pane.navigate(QUrl::fromLocalFile(empty.path()));
        if (!spinUntil([&] { return pane.currentURL() != folder && grid->listModel().rowCount() == 0; }))
            return 1;
        firstTiles.painted = false;
        QElapsedTimer timer;
        timer.start();
        pane.navigate(folder);
        if (!spinUntil([&] { return firstTiles.painted; }))
            return 1;
        const qint64 elapsed = timer.nsecsElapsed();
        if (!best || elapsed < *best)
            best = elapsed;
        if (!spinUntil(
                [&] { return !pane.showsEntriesSoFar() && pane.items().size() == grid->listModel().rowCount(); }))
            return 1;
        tiles = grid->listModel().rowCount();

        // Scroll a page at a time to the end, each page painted, then jump back to the top.
        QScrollBar *bar = grid->verticalScrollBar();
        stalls.begin();
        for (int value = 0; value < bar->maximum(); value += bar->pageStep()) {
            const int before = paints.paints;
            bar->setValue(qMin(value + bar->pageStep(), bar->maximum()));
            if (!spinUntil([&] { return paints.paints > before; }))
                return 1;
        }
        const int before = paints.paints;
        bar->setValue(0);
        if (!spinUntil([&] { return paints.paints > before; }))
            return 1;
        stalls.end();
    }
    std::printf("%.3f %lld %d\n", double(*best) / 1e9, static_cast<long long>(stalls.longestMs()), tiles);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "icon_grid_bench FOLDER ROUNDS", measure);
}
