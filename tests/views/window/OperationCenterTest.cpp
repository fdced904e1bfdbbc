/*
 * Checks what the operation centre's widgets say and offer while activities and queue entries
 * change behind them. A test begins, updates, cancels or finishes activities in the progress
 * centre, or enqueues entries that stay running until the test calls their completion, then
 * refreshes the view and reads it back. Clicks go the other way, from a row or the queue card into
 * cancellation, retry, undo or the queue. The lookup helpers refresh first, so a test looks its
 * row up again once something has changed.
 */
#include "WindowFixture.h"
#include "support/ThemeSwitch.h"
#include "support/UndoSteps.h"

#include "core/FileOperationQueue.h"
#include "views/window/OperationActivityRow.h"
#include "views/window/OperationCenterView.h"
#include "views/window/OperationQueueCard.h"

#include <QPushButton>
#include <QToolButton>

namespace {

using Action = OperationActivityRow::Action;

// queue stands before center because center is built on it; members are destroyed in reverse, so
// the view goes before the queue. The progress centre comes from the base and outlives both.
struct CenterFixture : WindowFixture {
    FileOperationQueue queue;
    OperationCenterView center { progress, queue };

    OperationActivityRow *row(int index)
    {
        center.refresh();
        const QList<OperationActivityRow *> rows = center.rows();
        return index < rows.size() ? rows[index] : nullptr;
    }
    // Matches by id and not by position, since the newest activity comes first and each later one
    // shifts the others down. Returns nullptr when the activity has no row.
    OperationActivityRow *rowOf(const ProgressHandle &handle)
    {
        center.refresh();
        for (OperationActivityRow *r : center.rows()) {
            if (r->activity().id == handle.id())
                return r;
        }
        return nullptr;
    }
    // Needs at least one entry in the queue: with none, queueCard() is null and must not be
    // dereferenced. Each call refreshes, so row indexes refer to the order the last click left
    // behind.
    OperationQueueCard &card()
    {
        center.refresh();
        return *center.queueCard();
    }

    // An entry that holds its place until `release` runs; `started` counts its start.
    struct Held {
        // Calling this ends the entry and frees its place for the next waiting one.
        FileOperationCompletion completion;
        bool started = false;
    };
    // The state is shared by the caller and the queued function, so a test can still read
    // `started` after the queue has dropped the entry.
    std::shared_ptr<Held> enqueue(const QString &title, bool concurrent = true)
    {
        auto held = std::make_shared<Held>();
        queue.enqueue(title, concurrent, [held](FileOperationCompletion done) {
            held->completion = done;
            held->started = true;
        });
        return held;
    }
};

} // namespace

TEST_F(CenterFixture, EmptyStateCardAloneAndRowsNewestFirst)
{
    EXPECT_TRUE(center.showsEmptyState());
    EXPECT_FALSE(center.clearCompletedButton()->isEnabled());
    EXPECT_EQ(center.queueCard(), nullptr);

    // Paused before the entry is added, so it stays waiting and there is a card without any
    // activity row.
    queue.setPaused(true);
    enqueue(QStringLiteral("Copy 2 items"));
    center.refresh();
    EXPECT_FALSE(center.showsEmptyState()) << "a waiting operation alone shows the card";
    ASSERT_NE(center.queueCard(), nullptr);
    EXPECT_TRUE(center.rows().isEmpty());

    // This was the only entry, so cancelling it empties the queue.
    queue.cancel(queue.operations().constFirst().id);
    const ProgressHandle older = progress.begin(QStringLiteral("Older"), 1, std::nullopt);
    const ProgressHandle newer = progress.begin(QStringLiteral("Newer"), 1, std::nullopt);
    center.refresh();
    EXPECT_EQ(center.queueCard(), nullptr) << "the card goes with the last entry";
    ASSERT_EQ(center.rows().size(), 2);
    EXPECT_EQ(center.rows()[0]->headline(), QStringLiteral("Newer"));
    EXPECT_TRUE(center.rows()[0]->isLatest());
    EXPECT_FALSE(center.rows()[1]->isLatest());
    EXPECT_FALSE(center.clearCompletedButton()->isEnabled()) << "nothing has finished";

    // Only the older activity ends. The clear button must then remove that one and leave the
    // newer, still running one.
    progress.finish(older, QStringLiteral("Copied 1 item"), 1, 0);
    center.refresh();
    EXPECT_TRUE(center.clearCompletedButton()->isEnabled());
    center.clearCompletedButton()->click();
    center.refresh();
    ASSERT_EQ(center.rows().size(), 1);
    EXPECT_EQ(center.rows()[0]->activity().id, newer.id()) << "only the running activity stays";
}

TEST_F(CenterFixture, ARunningRowShowsItsProgressAndCancelsOnlyItself)
{
    const ProgressHandle counted = progress.begin(QStringLiteral("Copying"), 4, 4000);
    // With a total of 0 and no byte count there is no fraction to draw, hence a spinner and no
    // bar.
    const ProgressHandle uncounted = progress.begin(QStringLiteral("Listing"), 0, std::nullopt);
    OperationActivityRow *plain = rowOf(uncounted);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->showsSpinner());
    EXPECT_FALSE(plain->showsBar());
    EXPECT_TRUE(plain->chipTexts().isEmpty()) << "no total, nothing done: no chips";
    EXPECT_EQ(plain->stateLine(), QStringLiteral("In progress"));

    // One of four items is done, one succeeded, none failed, and 1000 of the 4000 bytes are
    // through.
    progress.update(counted, 1, 4, QStringLiteral("a.txt"), 1, 0, 1000);
    OperationActivityRow *row = rowOf(counted);
    EXPECT_TRUE(row->showsBar());
    EXPECT_EQ(row->stateLine(), QStringLiteral("a.txt")) << "the detail replaces the state text";
    // Only the first three chips are compared, because a running operation may add rate and
    // remaining time after them. The byte text is taken from the activity itself, so its number
    // format is not fixed here.
    EXPECT_EQ(row->chipTexts().mid(0, 3),
        QStringList({ QStringLiteral("1 / 4"), QStringLiteral("1 completed"),
            *progress.activity(counted.id())->byteProgressText() }));
    EXPECT_EQ(row->statusSymbol(), QStringLiteral("arrow.triangle.2.circlepath"));
    EXPECT_EQ(row->action(), Action::cancel);

    // The older row's Cancel, while the newer one is the shown activity: only its own.
    row->actionButton()->click();
    EXPECT_TRUE(counted.isCancelled());
    EXPECT_FALSE(uncounted.isCancelled());
    // A cancel is only a request: the activity goes on until finish() is called, so the row keeps
    // its detail line and shows a disabled button in the meantime.
    row = rowOf(counted);
    EXPECT_EQ(row->action(), Action::cancelling);
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("Cancelling…"));
    EXPECT_FALSE(row->actionButton()->isEnabled());
    EXPECT_TRUE(row->chipTexts().contains(QStringLiteral("Cancellation requested")));
    EXPECT_EQ(row->statusSymbol(), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(row->stateLine(), QStringLiteral("a.txt"));
    plain = rowOf(uncounted);
    EXPECT_EQ(plain->action(), Action::cancel) << "the other row is untouched";

    // One item did succeed, yet the earlier request decides the outcome, so the row reads as
    // cancelled and not as completed.
    progress.finish(counted, QStringLiteral("Copied 1 of 4 items"), 1, 0);
    row = rowOf(counted);
    EXPECT_EQ(row->headline(), QStringLiteral("Copied 1 of 4 items")) << "the message replaces the title";
    EXPECT_EQ(row->stateLine(), QStringLiteral("Cancelled")) << "the outcome replaces the last item's name";
    EXPECT_EQ(row->statusSymbol(), QStringLiteral("xmark.circle.fill"));
    // No retry was registered and no undo step was passed to finish(), so nothing is left to
    // offer.
    EXPECT_EQ(row->action(), Action::none);
    // In order: the item count, the completed items, the bytes and the cancellation request.
    EXPECT_EQ(row->chipSymbols(), QStringList({ "checklist", "checkmark", "internaldrive", "stop.fill" }))
        << "the bytes stay; rate and remaining time belong to a running operation";
}

TEST_F(CenterFixture, FinishedRowsByState)
{
    // One finished activity: the counts passed to finish(), whether a cancel was requested before,
    // and what the row must then show.
    struct Case {
        int succeeded;
        int failed;
        bool cancel;
        const char *state;
        const char *symbol;
        QStringList chips;
    };
    // The first chip counts succeeded and failed items together: 1 and 2 give "3 / 3", while 0 and
    // 1 give "1 / 3". A count of zero gets no chip, and a cancel outranks a failure in the state
    // text.
    const Case cases[] = {
        { 3, 0, false, "Completed", "checkmark.circle.fill", { "3 / 3", "3 completed" } },
        { 1, 2, false, "Completed with errors", "exclamationmark.triangle.fill",
            { "3 / 3", "1 completed", "2 failed" } },
        { 0, 1, true, "Cancelled", "xmark.circle.fill", { "1 / 3", "1 failed", "Cancellation requested" } },
        { 0, 0, false, "Completed", "checkmark.circle.fill", {} },
    };
    for (const Case &c : cases) {
        // The last case handles nothing, so its total is 0 and the row must have no chips at all;
        // the others have a total of 3.
        const int total = c.succeeded + c.failed == 0 ? 0 : 3;
        const ProgressHandle handle = progress.begin(QStringLiteral("Job"), total, std::nullopt);
        if (c.cancel)
            progress.requestCancellation(handle.id());
        progress.finish(handle, QStringLiteral("Done"), c.succeeded, c.failed);
        // Rows of the earlier cases are still in the view, so the lookup goes by handle.
        OperationActivityRow *row = rowOf(handle);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->stateLine(), QLatin1String(c.state));
        EXPECT_EQ(row->statusSymbol(), QLatin1String(c.symbol));
        EXPECT_EQ(row->chipTexts(), c.chips) << c.state;
        EXPECT_FALSE(row->showsBar() || row->showsSpinner());
        EXPECT_EQ(row->chipSymbols().contains(QStringLiteral("exclamationmark")), c.failed > 0) << "the red chip";
    }
}

TEST_F(CenterFixture, OnlyTheNewestFinishedRowOffersRetryBeforeUndoAndUndoesOnlyItsOwnStep)
{
    int retried = 0;
    int undone = 0;
    // Finishes an activity of two items with the given number of failures. The undo step is
    // registered before finish() because finish() takes its id; 0 stands for no step. Retry is
    // only registered when something failed.
    const auto job = [&](const QString &title, int failed, bool undoable) {
        const ProgressHandle handle = progress.begin(title, 2, std::nullopt);
        const quint64 step = undoable ? undo.registerOperation(
                                 title, [&undone] { ++undone; }, [] {})
                                      : 0;
        if (failed)
            progress.registerRetry(handle, [&retried] { ++retried; });
        progress.finish(handle, title, 2 - failed, failed, step);
        return handle;
    };
    // One item succeeded and one failed, so this row has both a step to undo and a retry to run.
    const ProgressHandle first = job(QStringLiteral("First"), 1, true);
    EXPECT_EQ(rowOf(first)->action(), Action::retry) << "Retry wins over Undo";

    const ProgressHandle second = job(QStringLiteral("Second"), 0, true);
    EXPECT_EQ(rowOf(first)->action(), Action::none) << "an older row offers nothing";
    OperationActivityRow *row = rowOf(second);
    EXPECT_EQ(row->action(), Action::undo);

    // A step registered by something else lies above: no Undo, and nothing of another is undone.
    undo.registerOperation(
        QStringLiteral("Rename"), [] {}, [] {});
    EXPECT_EQ(rowOf(second)->action(), Action::none);
    // Takes back the empty Rename, which leaves the step of "Second" on top again, and its Undo
    // returns.
    awaitTask(undo.undo());
    row = rowOf(second);
    ASSERT_EQ(row->action(), Action::undo);
    EXPECT_TRUE(progress.completionMessage());
    row->actionButton()->click();
    // The click only starts the work, so the counter may not be read until the undo history is
    // idle again.
    EXPECT_TRUE(undo.busy());
    EXPECT_TRUE(progress.completionMessage()) << "the message stays until the step's work is done";
    ASSERT_TRUE(waitUntil([&] { return !undo.busy(); }));
    // "First" and "Second" raise the same counter, so 1 means that the step of "First" was not
    // undone as well.
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(progress.completionMessage()) << "a successful Undo withdraws the message";
    EXPECT_EQ(rowOf(second)->action(), Action::none);

    // Without a step, a row whose retry is used up has no Undo to fall back on.
    const ProgressHandle third = job(QStringLiteral("Third"), 1, false);
    row = rowOf(third);
    ASSERT_EQ(row->action(), Action::retry);
    row->actionButton()->click();
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(rowOf(third)->action(), Action::none) << "Retry is disarmed once pressed";
}

TEST_F(CenterFixture, AFailedUndoKeepsTheCompletionMessage)
{
    const ProgressHandle handle = progress.begin(QStringLiteral("Move"), 1, std::nullopt);
    // The first action is the undo and reports failure by returning false.
    const quint64 step = undo.registerFallible(
        QStringLiteral("Move"), workerAction([] { return false; }), workerAction([] { return true; }));
    progress.finish(handle, QStringLiteral("Moved 1 item"), 1, 0, step);
    OperationActivityRow *row = rowOf(handle);
    ASSERT_EQ(row->action(), Action::undo);
    row->actionButton()->click();
    EXPECT_EQ(rowOf(handle)->action(), Action::none) << "no second Undo while the step runs";
    ASSERT_TRUE(waitUntil([&] { return !undo.busy(); }));
    // The failed step is still there to be undone, so the button comes back, unlike after a
    // successful Undo.
    EXPECT_EQ(rowOf(handle)->action(), Action::undo);
    EXPECT_EQ(progress.completionMessage(), QStringLiteral("Moved 1 item"));
}

TEST_F(CenterFixture, QueueCardPausesReordersAndRemovesWaitingEntriesOnly)
{
    // Held back while paused, all three entries are waiting and can be moved.
    queue.setPaused(true);
    const auto a = enqueue(QStringLiteral("A"));
    const auto b = enqueue(QStringLiteral("B"));
    const auto c = enqueue(QStringLiteral("C"));
    EXPECT_EQ(card().statusText(), QStringLiteral("Paused"));
    EXPECT_TRUE(card().statusIsWarning());
    EXPECT_EQ(card().pauseButton()->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(a->started || b->started || c->started);

    // Moves before anything runs: C to the top, then A to the bottom.
    card().moveUpButton(2)->click();
    // Each index is the position after the click before it: A B C becomes A C B, then C A B, then
    // C B A.
    card().moveUpButton(1)->click();
    card().moveDownButton(1)->click();
    ASSERT_EQ(card().rowCount(), 3);
    EXPECT_EQ(
        QStringList({ card().rowTitle(0), card().rowTitle(1), card().rowTitle(2) }), QStringList({ "C", "B", "A" }));
    card().moveDownButton(2)->click();
    EXPECT_EQ(card().rowTitle(2), QStringLiteral("A")) << "the last entry cannot move down";

    card().pauseButton()->click();
    // There are three places and all three entries are concurrent, so none has to wait.
    EXPECT_TRUE(a->started && b->started && c->started) << "Resume starts what may start";
    EXPECT_EQ(card().statusText(), QStringLiteral("3 / 3 running · 0 waiting"));
    EXPECT_FALSE(card().statusIsWarning());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(card().rowStateText(i), QStringLiteral("Running"));
        EXPECT_EQ(card().moveUpButton(i), nullptr);
    }
    // As drawn: a running row shows no buttons, a waiting one its three.
    const auto shownButtons = [&] {
        int shown = 0;
        for (const QToolButton *button : card().findChildren<QToolButton *>())
            shown += button->isVisibleTo(&card()) ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(shownButtons(), 0);

    const auto d = enqueue(QStringLiteral("D"));
    const auto e = enqueue(QStringLiteral("E"));
    EXPECT_EQ(card().statusText(), QStringLiteral("3 / 3 running · 2 waiting"));
    // Two waiting rows with three buttons each; the three running rows add none.
    EXPECT_EQ(shownButtons(), 6);
    // The order is C B A D E, so row 3 is D and the row above it is running.
    card().moveUpButton(3)->click();
    EXPECT_EQ(card().rowTitle(3), QStringLiteral("D")) << "the first waiting entry never passes a running one";

    // The button of an entry that started meanwhile acts on nothing: the queue judges it as it is now.
    QToolButton *staleRemove = card().removeButton(3);
    // A gives up its place and D takes it. The order is now C B D E, with E in row 3.
    a->completion();
    ASSERT_TRUE(d->started);
    EXPECT_EQ(card().statusText(), QStringLiteral("3 / 3 running · 1 waiting"));
    staleRemove->click();
    EXPECT_EQ(queue.runningCount(), 3) << "a started entry is not removed";

    // Row 3 is now E, the only waiting entry, so this removal does take effect.
    card().removeButton(3)->click();
    EXPECT_EQ(queue.operations().size(), 3);
    // Frees a place that E would have taken had it still been queued.
    b->completion();
    EXPECT_FALSE(e->started) << "a removed entry never runs";
    EXPECT_TRUE(progress.activities().isEmpty()) << "and no activity appears for it";
}

// Every text and symbol of the centre reads in both themes, measured as drawn: a running row's chips
// (the clock of its remaining time among them) lie on their own wash over the card's violet one.
TEST_F(CenterFixture, EveryTextAndSymbolReadsInBothThemes)
{
    // A clock moved by hand, declared before the progress centre because that centre's time
    // function reads it by reference.
    MonotonicTime now = std::chrono::steady_clock::now();
    ProgressCenter clocked { undo, std::chrono::milliseconds(10000), [&] { return now; } };
    OperationCenterView shown { clocked, queue };
    const ProgressHandle running = clocked.begin(QStringLiteral("Copying 12 items over SFTP…"), 12, 48'000'000);
    // Two seconds pass between begin and update, so 21.5 MB of 48 MB amounts to about 10.75 MB a
    // second, which gives the row a rate and a remaining time to show.
    now += std::chrono::seconds(2);
    clocked.update(running, 5, 12, QStringLiteral("holiday-05.jpg"), 5, 0, 21'500'000);
    // A second row that ends with one success and one failure brings the error colours into the
    // measurement.
    const ProgressHandle failed = clocked.begin(QStringLiteral("Copying 2 items"), 2, 14);
    clocked.update(failed, 2, 2, QStringLiteral("b.txt"), 1, 1, 14);
    clocked.finish(failed, QStringLiteral("Copied 1 item to Backup"), 1, 1);
    shown.refresh();
    shown.resize(570, 520);
    shown.show();
    ASSERT_EQ(shown.rows().size(), 2);
    // Picks the running row by id, whichever end of the list it is at.
    const OperationActivityRow *row = shown.rows().constLast()->activity().id == running.id()
        ? shown.rows().constLast()
        : shown.rows().constFirst();
    // Without this check the contrast test could pass with no clock chip drawn, and so without
    // having measured it.
    ASSERT_TRUE(row->chipSymbols().contains(QStringLiteral("clock"))) << row->chipSymbols().join(' ').toStdString();
    // Each theme takes its turn as the one the view starts in before it is measured across a
    // switch.
    for (const AppTheme opened : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(opened);
        const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(shown);
        EXPECT_TRUE(shortfalls.isEmpty()) << AppThemes::rawValue(opened).toStdString() << describe(shortfalls);
    }
}
