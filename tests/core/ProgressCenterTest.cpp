/*
 * Drives a ProgressCenter through begin, update and finish, then reads the result two ways: from
 * the values the overlay shows for one current activity, and from the rows of the activity list.
 * The handle that begin returns ties later calls to its own row, so several operations can
 * overlap. Rate tests take time from a clock moved by hand, while the two tests of the completion
 * message wait on real timers. An undo step is registered with the UndoCenter first, and its id is
 * then passed to finish, which links the row to that step.
 */
#include "core/ProgressCenter.h"
#include "core/CoreTimeLimits.h"
#include "core/UndoCenter.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A monotonic clock the test moves by hand, so rates do not depend on how fast the test runs.
struct ManualClock {
    // Starts from the real time, and the tests only add to it, so it stays monotonic as a steady
    // clock must.
    MonotonicTime now = std::chrono::steady_clock::now();
    // The returned function reads this object through its pointer, so later changes to now are
    // seen at once. The object must stay at its address for as long as the center can ask for the
    // time.
    ProgressCenter::Clock function()
    {
        return [this] { return now; };
    }
};

struct ProgressFixture : ::testing::Test {
    // The declaration order matters: the center is built from undo and clock, so both have to be
    // constructed before it and destroyed after it.
    UndoCenter undo;
    ManualClock clock;
    ProgressCenter center { undo, CoreTimeLimits::completionDismissDelay, clock.function() };
};

} // namespace

TEST(ProgressTexts, DurationTextRoundsAndHasNoHoursUnit)
{
    // The value is rounded to whole seconds first and split into minutes afterwards: 59.5 becomes
    // 60 and reads "1m", with the zero seconds left out, and 3725 is 62 * 60 + 5. Anything below
    // one second, negative values included, reads "1s". The huge input is capped before it becomes
    // an integer: 150000000000000000 minutes are 9e18 seconds, just under the limit of a signed
    // 64-bit number.
    const std::pair<double, const char *> cases[] = {
        { 0.0, "1s" },
        { 0.2, "1s" },
        { 0.5, "1s" },
        { 1.5, "2s" },
        { 59.4, "59s" },
        { 59.5, "1m" },
        { 61, "1m 1s" },
        { 3600, "60m" },
        { 3725, "62m 5s" },
        { -5, "1s" },
        { 1e30, "150000000000000000m" },
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(ProgressTexts::durationText(seconds), QString::fromLatin1(expected)) << seconds;
}

TEST_F(ProgressFixture, CountsAndFractionFollowTheLastUpdate)
{
    // A total of 0 stands for a count that is not known yet. No fraction and no count text may
    // come of it, or the overlay would divide by zero or read "0 of 0".
    const ProgressHandle handle = center.begin(QStringLiteral("Copy"), 0, std::nullopt);
    EXPECT_TRUE(center.isRunning());
    EXPECT_EQ(center.label(), QStringLiteral("Copy"));
    center.update(handle, 0, 0, std::nullopt);
    EXPECT_FALSE(center.fraction());
    EXPECT_FALSE(center.countText());

    // The last two numbers split the 3 processed items into 2 that succeeded and 1 that failed.
    center.update(handle, 3, 10, QStringLiteral("a.txt"), 2, 1);
    EXPECT_EQ(center.countText(), QStringLiteral("3 of 10"));
    EXPECT_DOUBLE_EQ(*center.fraction(), 0.3);
    EXPECT_EQ(center.activities().first().detail, QStringLiteral("a.txt"));
    EXPECT_EQ(center.activities().first().failedCount, 1);

    // finish takes successes and failures apart and adds them up: 7 + 2 gives the 9 below. A
    // single failure is enough for the failed state, however many items succeeded.
    center.finish(handle, QStringLiteral("Copied"), 7, 2);
    EXPECT_FALSE(center.isRunning());
    // The operation is over, but the overlay stays up to show the completion message until that is
    // dismissed.
    EXPECT_TRUE(center.isVisible());
    EXPECT_EQ(center.completedCount(), 9);
    EXPECT_EQ(center.activities().first().completedCount, 9);
    EXPECT_EQ(center.activities().first().state, FileOperationActivityState::failed);
    EXPECT_EQ(center.completionMessage(), QStringLiteral("Copied"));
}

TEST_F(ProgressFixture, FinishDecidesStateAndRetry)
{
    int retries = 0;
    const auto runRetry = [&] { ++retries; };

    // The retry is registered while the activity runs. It is offered only once finish has settled
    // on the failed state, here through 1 failure out of 3.
    const ProgressHandle failed = center.begin(QStringLiteral("Copy"), 3, std::nullopt);
    center.registerRetry(failed, runRetry);
    center.finish(failed, QStringLiteral("Copied 2"), 2, 1);
    EXPECT_EQ(center.activity(failed.id())->state, FileOperationActivityState::failed);
    EXPECT_TRUE(center.activity(failed.id())->canRetry);

    const ProgressHandle cancelled = center.begin(QStringLiteral("Copy"), 3, std::nullopt);
    center.registerRetry(cancelled, runRetry);
    center.requestCancellation(cancelled.id());
    EXPECT_TRUE(cancelled.isCancelled());
    // This one has a failure and a registered retry as well, but the requested cancellation
    // outranks both: the state is cancelled and no retry is offered.
    center.finish(cancelled, QStringLiteral("Cancelled"), 1, 1);
    EXPECT_EQ(center.activity(cancelled.id())->state, FileOperationActivityState::cancelled);
    EXPECT_TRUE(center.activity(cancelled.id())->cancellationRequested);
    EXPECT_FALSE(center.activity(cancelled.id())->canRetry);

    // With no failures there is nothing to repeat, so the registered retry is not offered.
    const ProgressHandle clean = center.begin(QStringLiteral("Copy"), 3, std::nullopt);
    center.registerRetry(clean, runRetry);
    center.finish(clean, QStringLiteral("Copied"), 3, 0);
    EXPECT_EQ(center.activity(clean.id())->state, FileOperationActivityState::completed);
    EXPECT_FALSE(center.activity(clean.id())->canRetry);

    // Calling retry on a row that does not offer it must do nothing. All three rows share one
    // counter, so a stray call would show up here.
    center.retry(cancelled.id());
    center.retry(clean.id());
    EXPECT_EQ(retries, 0);
    // A double click on Retry queues the failed items once.
    center.retry(failed.id());
    center.retry(failed.id());
    EXPECT_EQ(retries, 1);
    // The first call uses up the offer, which is why the second one above did not run the callback
    // again.
    EXPECT_FALSE(center.activity(failed.id())->canRetry);
}

TEST_F(ProgressFixture, ConcurrentActivitiesAreCancelledUpdatedAndFinishedIndependently)
{
    // Both activities run at once from here on. The overlay follows the newest, while each handle
    // keeps its own counts and its own cancellation.
    const ProgressHandle first = center.begin(QStringLiteral("Upload"), 4, 400);
    const ProgressHandle second = center.begin(QStringLiteral("Download"), 2, 200);
    EXPECT_EQ(center.label(), QStringLiteral("Download")) << "the overlay shows the newest running activity";

    // The overlay's Cancel stops the activity it shows, and nothing else.
    center.requestCancellation();
    EXPECT_TRUE(second.isCancelled());
    EXPECT_FALSE(first.isCancelled());

    // The final argument is the number of bytes transferred. It goes to the first row although the
    // overlay shows the second.
    center.update(first, 1, 4, QStringLiteral("one"), 1, 0, 100);
    EXPECT_EQ(center.activity(first.id())->completedBytes, 100);
    EXPECT_EQ(center.activity(second.id())->completedCount, 0);
    EXPECT_EQ(center.completedCount(), 0) << "updates of an older activity do not take over the overlay";

    // Zero successes and zero failures would otherwise count as completed; the earlier Cancel
    // makes it cancelled. The overlay then falls back to the activity still running, with the 100
    // bytes it gathered while it was not shown.
    center.finish(second, QStringLiteral("Stopped"), 0, 0);
    EXPECT_EQ(center.activity(second.id())->state, FileOperationActivityState::cancelled);
    EXPECT_EQ(center.activity(first.id())->state, FileOperationActivityState::running);
    EXPECT_TRUE(center.isRunning()) << "one job's finish does not end another's activity";
    EXPECT_EQ(center.label(), QStringLiteral("Upload"));
    EXPECT_EQ(center.completedBytes(), 100);

    // A new begin leaves the earlier Cancel in force.
    center.requestCancellation(first.id());
    const ProgressHandle third = center.begin(QStringLiteral("Sync"), 1, std::nullopt);
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(third.isCancelled());

    // A second finish of the same handle is ignored as a whole, so its 5 failures cannot turn the
    // cancelled row into a failed one.
    center.finish(second, QStringLiteral("again"), 5, 5);
    EXPECT_EQ(center.activity(second.id())->completionMessage, QStringLiteral("Stopped")) << "finished once";

    // Only the second row has finished, so the two running ones remain.
    center.clearFinishedActivities();
    ASSERT_EQ(center.activities().size(), 2);
    // All 4 items are reported as done, yet the row ends as cancelled, because the request made
    // earlier still decides the state.
    center.finish(first, QStringLiteral("Uploaded"), 4, 0);
    center.finish(third, QStringLiteral("Synced"), 1, 0);
    EXPECT_EQ(center.activity(first.id())->state, FileOperationActivityState::cancelled);
    EXPECT_FALSE(center.isRunning());
}

TEST_F(ProgressFixture, TheTwentyFirstBeginDropsTheOldestEvenWhileItRuns)
{
    // The list holds 20 rows, newest first. This begin and the 20 in the loop make 21, so the last
    // of them pushes row "0" out.
    const ProgressHandle oldest = center.begin(QStringLiteral("0"), 1, std::nullopt);
    for (int i = 1; i <= 20; ++i)
        center.finish(center.begin(QString::number(i), 1, std::nullopt), QStringLiteral("done"), 1, 0);
    ASSERT_EQ(center.activities().size(), 20);
    EXPECT_EQ(center.activities().first().title, QStringLiteral("20"));
    EXPECT_FALSE(center.activity(oldest.id()));
    // Running operations are tracked apart from the rows: losing the row must not make the center
    // look idle while work goes on.
    EXPECT_TRUE(center.isRunning()) << "the trimmed operation still runs";
    // Finishing through the old handle still ends the operation, but does not bring its row back.
    center.finish(oldest, QStringLiteral("done"), 1, 0);
    EXPECT_FALSE(center.isRunning());
    EXPECT_EQ(center.activities().size(), 20);
}

TEST_F(ProgressFixture, RateAndRemainingTimeFollowTheMonotonicClock)
{
    const ProgressHandle handle = center.begin(QStringLiteral("Copy"), 1, 10000);
    EXPECT_FALSE(center.transferRateText()) << "nothing transferred yet";
    EXPECT_FALSE(center.remainingTimeText());

    // 50 bytes over the minimum of 0.1 s give 500 bytes per second. Dividing by the real 0.02 s
    // would give 2500, a jumpy figure at the very start.
    center.update(handle, 0, 1, std::nullopt, std::nullopt, std::nullopt, 50);
    clock.now += 20ms; // within the first 0.1 s the rate divides by 0.1
    EXPECT_EQ(center.transferRateText(), ProgressTexts::byteCountText(500) + QStringLiteral("/s"));

    // With the 20 ms above, 2 s have passed since begin. 4000 bytes make 2000 per second, and the
    // 6000 bytes left take 3 s.
    clock.now += 1980ms;
    center.update(handle, 0, 1, std::nullopt, std::nullopt, std::nullopt, 4000);
    EXPECT_EQ(center.transferRateText(), ProgressTexts::byteCountText(2000) + QStringLiteral("/s"));
    EXPECT_EQ(center.remainingTimeText(), QStringLiteral("About 3s remaining"));
    // The row is a copy and has no clock of its own, so the caller passes the time in.
    const FileOperationActivity row = *center.activity(handle.id());
    EXPECT_EQ(row.remainingTimeText(clock.now), QStringLiteral("About 3s remaining"));
    EXPECT_EQ(row.byteProgressText(),
        ProgressTexts::byteCountText(4000) + QStringLiteral(" / ") + ProgressTexts::byteCountText(10000));

    center.update(handle, 1, 1, std::nullopt, std::nullopt, std::nullopt, 10000);
    EXPECT_FALSE(center.remainingTimeText()) << "everything transferred";
    // One byte in more than 100000 s is a rate far below 1, which gives no text rather than "0
    // bytes/s".
    clock.now += 100000s;
    center.update(handle, 1, 1, std::nullopt, std::nullopt, std::nullopt, 1);
    EXPECT_FALSE(center.transferRateText()) << "below one byte per second";

    // Being the newest, this activity is the one the center's own texts now describe. Without a
    // total there is nothing to subtract from, so neither the remaining time nor the progress in
    // bytes can be given.
    const ProgressHandle unknown = center.begin(QStringLiteral("Copy"), 1, std::nullopt);
    center.update(unknown, 0, 1, std::nullopt, std::nullopt, std::nullopt, 10);
    EXPECT_FALSE(center.remainingTimeText()) << "no known total";
    EXPECT_FALSE(center.byteProgressText());
}

TEST_F(ProgressFixture, AnActivitysUndoOnlyUndoesItsOwnStep)
{
    QStringList undone;
    const ProgressHandle first = center.begin(QStringLiteral("Move"), 1, std::nullopt);
    // The callback only notes its name, so the list shows which steps were undone and in which
    // order.
    const quint64 firstStep = undo.registerOperation(
        QStringLiteral("Move"), [&] { undone << QStringLiteral("move"); }, [] {});
    center.finish(first, QStringLiteral("Moved"), 1, 0, firstStep);
    const ProgressHandle second = center.begin(QStringLiteral("Copy"), 1, std::nullopt);
    const quint64 secondStep = undo.registerOperation(
        QStringLiteral("Copy"), [&] { undone << QStringLiteral("copy"); }, [] {});
    center.finish(second, QStringLiteral("Copied"), 1, 0, secondStep);
    ASSERT_TRUE(center.canUndoCompletion());

    // The history is undone from the top. Undoing the move now would have to take back the copy
    // first, so the call reports false and runs neither callback.
    EXPECT_FALSE(awaitTask(center.undoActivity(first.id()))) << "the copy is on top of the history";
    EXPECT_TRUE(undone.isEmpty());
    EXPECT_TRUE(awaitTask(center.undoCompletion()));
    EXPECT_EQ(undone, QStringList { QStringLiteral("copy") });
    EXPECT_FALSE(center.completionMessage()) << "a successful Undo dismisses the completion";
    EXPECT_FALSE(center.activity(second.id())->canUndo);
    // With the copy undone, the move has become the top step, and the same call that was refused
    // before succeeds.
    EXPECT_TRUE(awaitTask(center.undoActivity(first.id())));
    EXPECT_EQ(undone, (QStringList { QStringLiteral("copy"), QStringLiteral("move") }));
}

TEST(ProgressCenter, CompletionVanishesAfterTheDelayOrAtTheNextBegin)
{
    UndoCenter undo;
    ProgressCenter center(undo, 50ms);
    // No step 7 was registered with undo. An id given to finish is enough for the completion to
    // offer Undo.
    center.finish(center.begin(QStringLiteral("A"), 1, std::nullopt), QStringLiteral("Done A"), 1, 0, 7);
    ASSERT_TRUE(center.canUndoCompletion());
    // The next begin removes the old message and its Undo at once, without waiting for the delay.
    const ProgressHandle next = center.begin(QStringLiteral("B"), 1, std::nullopt);
    EXPECT_FALSE(center.completionMessage());
    EXPECT_FALSE(center.canUndoCompletion());

    center.finish(next, QStringLiteral("Done B"), 1, 0);
    // The start time outlives finish and is cleared together with the message.
    EXPECT_TRUE(center.startedAt());
    ASSERT_TRUE(waitUntil([&] { return !center.completionMessage(); }));
    EXPECT_FALSE(center.startedAt());
    EXPECT_FALSE(center.isVisible());
    EXPECT_EQ(center.activities().size(), 2) << "dismissal keeps the list";
}

TEST(ProgressCenter, CompletionStaysTenSecondsAtTheRealDelay)
{
    UndoCenter undo;
    ProgressCenter center(undo, CoreTimeLimits::completionDismissDelay);
    QElapsedTimer elapsed;
    // Started before finish, so the measured time cannot be shorter than the delay itself. The
    // wait allows 15 s, more than the 12 s bound, so a late dismissal fails with its measured
    // time.
    elapsed.start();
    center.finish(center.begin(QStringLiteral("A"), 1, std::nullopt), QStringLiteral("Done"), 1, 0);
    ASSERT_TRUE(waitUntil([&] { return !center.completionMessage(); }, 15000));
    EXPECT_GE(elapsed.elapsed(), 10000);
    EXPECT_LT(elapsed.elapsed(), 12000);
}
