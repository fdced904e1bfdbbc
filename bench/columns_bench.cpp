// Time from a click on a folder row of the columns browser to the folder's column painting its
// first rows, for a large folder. Prints "<seconds> <rows>" for the fastest round; bench/run
// compares the time with `ls -l` of the same folder.
//
//   columns_bench PARENT NAME ROUNDS   (PARENT/NAME is the large folder)
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "PaintCounter.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/ColumnListView.h"
#include "views/pane/items/ColumnsBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Searches the browser's child widgets for the list whose own level matches, and gives null when
// no such column exists, which the caller must check.
ColumnListView *listAt(const ColumnsBrowser &browser, int level)
{
    for (ColumnListView *list : browser.findChildren<ColumnListView *>()) {
        if (list->level() == level)
            return list;
    }
    return nullptr;
}

// Each round builds its own pane and browser, so the folder's column is opened anew each time. A
// missing row, a missing column or a wait that fails ends the run with 1 and prints no result.
int measure(const QStringList &arguments)
{
    const QString &parent = arguments[0];
    const QString &name = arguments[1];
    const int rounds = roundCount(arguments[2]);
    std::optional<qint64> best;
    qint64 rows = 0;
    for (int round = 0; round < rounds; ++round) {
        PaneSessionSnapshot start;
        start.path = parent;
        PaneViewModel pane(start);
        ColumnsBrowser browser(pane, [](QMenu &, const QSet<QUrl> &) {});
        browser.resize(900, 700);
        browser.show();
        // The row lookup below needs both the parent's listing and the first column's view.
        if (!spinUntil([&] { return pane.contentsRevision() > 0 && browser.columnView(0); }))
            return 1;
        ColumnListView *first = browser.columnView(0);
        const int row = first->rowOf(parent + QLatin1Char('/') + name);
        if (row < 0)
            return 1;
        // Scrolling comes before rowRect, because the click point is in viewport coordinates and a
        // row further down would lie outside the viewport.
        first->scrollTo(first->model()->index(row, 0));
        const QPoint at = first->rowRect(row).center();

        QElapsedTimer timer;
        timer.start();
        const QPointF global = first->viewport()->mapToGlobal(QPointF(at));
        // In Qt the buttons state of a press includes the pressed button, while that of a release
        // no longer does.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, {}, {});
        // sendEvent delivers synchronously, so the new column must exist once the release returns;
        // one created later would fail the round.
        QCoreApplication::sendEvent(first->viewport(), &press);
        QCoreApplication::sendEvent(first->viewport(), &release);
        ColumnListView *opened = listAt(browser, 1);
        if (!opened)
            return 1;
        PaintCounter paints(*opened->viewport());
        if (!spinUntil([&] { return paints.paints > 0; }))
            return 1;
        const qint64 elapsed = timer.nsecsElapsed();
        // Rounds of 0.120, 0.095 and 0.110 seconds print 0.095, with the row count of that round.
        if (!best || elapsed < *best) {
            best = elapsed;
            rows = opened->model()->rowCount();
        }
    }
    std::printf("%.3f %lld\n", double(*best) / 1e9, static_cast<long long>(rows));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 3, "columns_bench PARENT NAME ROUNDS", measure);
}
