// Select all in a pane listing a large folder, timed from the command until the list view has
// repainted with every row selected; then the selection is cleared and the round repeats. Prints
// "<rows> <round>...". Three ways in: the pane's command (the key and the menus in a pane), the
// list's own select-all slot (what the Edit menu calls on the focused list), and Ctrl+A pressed on
// the list of the real main window, with its command bar, status bar and menus, until the status
// bar has painted the count. Each round prints "<wall seconds>/<processor seconds>", the processor
// time of every thread of the process: on a busy machine the wall-clock time also holds the waits
// for a core. The window keeps its settings: run it in a home of its own.
//
//   select_all_bench FOLDER ROUNDS [pane|list|window]
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "MainWindowOnFolder.h"
#include "PaintCounter.h"
#include "core/FileTagStore.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>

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

// The real main window showing `folder` in its active pane; Ctrl+A on its list.
int measureWindow(const QString &folder, int rounds)
{
    MainWindowOnFolder window;
    PaneViewModel &pane = window.pane();
    PaneListView *list = window.open(folder);
    if (!list)
        return 1;
    const qsizetype rows = list->model()->rowCount();
    std::printf("%lld", static_cast<long long>(rows));
    const QString shown = QStringLiteral("|  %1 selected").arg(rows);
    const auto countLabel = [&]() -> QLabel * {
        for (QLabel *label : window.paneView()->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == shown)
                return label;
        }
        return nullptr;
    };
    for (int round = 0; round < rounds; ++round) {
        list->setFocus();
        spinUntil([&] { return list->hasFocus(); }, 2000);
        const double processorBefore = processorSeconds();
        QElapsedTimer timer;
        timer.start();
        QTest::sendKeyEvent(QTest::Click, list, Qt::Key_A, char(0), Qt::ControlModifier);
        QLabel *label = nullptr;
        if (!spinUntil([&] { return (label = countLabel()) != nullptr; }))
            return 1;
        PaintCounter counter(*label);
        if (!spinUntil([&] { return counter.paints > 0; }))
            return 1;
        const qint64 elapsed = timer.nsecsElapsed();
        const double processor = processorSeconds() - processorBefore;
        if (pane.selectionCount() != rows) {
            std::fprintf(stderr, "select all selected %lld of %lld rows\n",
                static_cast<long long>(pane.selectionCount()), static_cast<long long>(rows));
            return 1;
        }
        std::printf(" %.3f/%.3f", double(elapsed) / 1e9, processor);
        pane.setSelection({});
        spinUntil([&] { return countLabel() == nullptr && list->selectionModel()->selection().isEmpty(); });
    }
    std::printf("\n");
    return 0;
}

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const int rounds = roundCount(arguments[1]);
    if (arguments.value(2) == QLatin1String("window"))
        return measureWindow(folder, rounds);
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
        spinUntil([&] { return !pane.showsEntriesSoFar() && view.model()->rowCount() > 0 && counter.paints > 0; });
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
