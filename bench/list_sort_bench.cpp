// Work on a large list in the real main window: a click on a column header until the list has
// repainted in the new order, and End on the list until it has painted the last row current. For
// each step, the longest time the GUI thread went without serving a 1 ms timer (the stall a user
// feels), the processor time of the GUI thread alone (the work done there, which depends less on
// the load of the machine than the wall clock does) and the time from the click or key to that
// paint (what the user waits for). The sorts run with one row selected and
// current, then with every row selected, then with a block of half the rows selected; each must
// keep the selection and the current item. End runs first in the folder just opened, then after
// the sorts from the first row with half the rows selected. Prints "<rows>", then per step
// " sort:<stall ms>/<GUI processor ms>/<wall ms>" or " end:<stall ms>/<GUI processor ms>/<wall ms>".
// The window keeps its settings: run it in a home of its own.
//
//   list_sort_bench FOLDER ROUNDS
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "MainWindowOnFolder.h"
#include "PaintCounter.h"
#include "StallMeter.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double guiThreadProcessorMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What the user had before a step, to check that the step kept it.
struct SelectionState {
    qsizetype selected = 0;
    QString current;
};

SelectionState stateOf(const PaneViewModel &pane, const PaneListView &list)
{
    const QModelIndex current = list.currentIndex();
    return { pane.selectionCount(), current.isValid() ? list.listModel().item(current.row()).location() : QString() };
}

class ListSortBench {
public:
    ListSortBench(PaneViewModel &pane, PaneListView &list)
        : m_pane(pane)
        , m_list(list)
        , m_paints(*list.viewport())
    {
        QObject::connect(&pane, &PaneViewModel::itemsChanged, [this] { ++m_itemsChanges; });
    }

    // Clicks the header of `column` and waits until the rows are in the new order and painted.
    bool sortBy(int column, QString &results)
    {
        const SelectionState before = stateOf(m_pane, m_list);
        const int changesBefore = m_itemsChanges;
        QHeaderView *header = m_list.header();
        const QPoint centre(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        int paintsAtChange = -1;
        const bool done = measured(results, "sort", [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
            return spinUntil([&] {
                if (paintsAtChange < 0 && m_itemsChanges > changesBefore
                    && m_list.listModel().items().size() == m_pane.items().size()
                    && m_list.listModel().items().constData() == m_pane.items().constData())
                    paintsAtChange = m_paints.paints;
                return paintsAtChange >= 0 && m_paints.paints > paintsAtChange;
            });
        });
        const SelectionState after = stateOf(m_pane, m_list);
        if (done && (after.selected != before.selected || after.current != before.current)) {
            std::fprintf(stderr, "the sort lost the selection (%lld of %lld) or the current item\n",
                static_cast<long long>(after.selected), static_cast<long long>(before.selected));
            return false;
        }
        return done;
    }

    // End until the last row is current and painted; from the first row (Home, not measured)
    // unless `fromFirst` is false.
    bool end(QString &results, bool fromFirst = true)
    {
        const int rows = m_list.model()->rowCount();
        m_list.setFocus();
        if (fromFirst) {
            QTest::sendKeyEvent(QTest::Click, &m_list, Qt::Key_Home, char(0), Qt::NoModifier);
            spinUntil([&] { return m_list.currentIndex().row() == 0; });
        }
        const int paintsBefore = m_paints.paints;
        return measured(results, "end", [&] {
            QTest::sendKeyEvent(QTest::Click, &m_list, Qt::Key_End, char(0), Qt::NoModifier);
            return spinUntil([&] { return m_list.currentIndex().row() == rows - 1 && m_paints.paints > paintsBefore; });
        });
    }

private:
    bool measured(QString &results, const char *label, const std::function<bool()> &step)
    {
        StallMeter stalls;
        // Lets the meter's timer start before the clock does.
        spinUntil([] { return true; });
        const double processorBefore = guiThreadProcessorMs();
        QElapsedTimer wall;
        wall.start();
        stalls.begin();
        const bool done = step();
        stalls.end();
        const qint64 waited = wall.elapsed();
        const double processor = guiThreadProcessorMs() - processorBefore;
        results += QStringLiteral(" %1:%2/%3/%4")
                       .arg(QLatin1String(label))
                       .arg(stalls.longestMs())
                       .arg(processor, 0, 'f', 0)
                       .arg(waited);
        return done;
    }

    PaneViewModel &m_pane;
    PaneListView &m_list;
    PaintCounter m_paints;
    int m_itemsChanges = 0;
};

int measure(const QStringList &arguments)
{
    const QString &folder = arguments[0];
    const int rounds = roundCount(arguments[1]);
    MainWindowOnFolder window;
    PaneViewModel &pane = window.pane();
    pane.setSortOrder({ SortKey { SortField::name, true } });
    PaneListView *list = window.open(folder);
    if (!list)
        return 1;
    const int rows = list->model()->rowCount();
    ListSortBench bench(pane, *list);
    QString results;
    // The folder just opened, no row current yet.
    if (!bench.end(results, false))
        return 1;
    const int columns[] = { FileListModel::sizeColumn, FileListModel::dateModifiedColumn, FileListModel::typeColumn,
        FileListModel::nameColumn };
    for (int round = 0; round < rounds; ++round) {
        // One row selected and current, every row, then the first half.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(rows / 3, 0));
        if (!bench.sortBy(columns[0], results) || !bench.sortBy(columns[1], results))
            return 1;
        QTest::sendKeyEvent(QTest::Click, list, Qt::Key_A, char(0), Qt::ControlModifier);
        spinUntil([&] { return pane.selectsAll(); });
        if (!bench.sortBy(columns[2], results))
            return 1;
        list->selectionModel()->select(
            QItemSelection(list->model()->index(0, 0), list->model()->index(rows / 2 - 1, FileListModel::sizeColumn)),
            QItemSelectionModel::ClearAndSelect);
        spinUntil([&] { return pane.selectionCount() == rows / 2; });
        if (!bench.sortBy(columns[3], results) || !bench.end(results))
            return 1;
        pane.setSelection({});
    }
    std::printf("%d%s\n", rows, qPrintable(results));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(argc, argv, 2, "list_sort_bench FOLDER ROUNDS", measure);
}
