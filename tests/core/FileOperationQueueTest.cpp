/*
 * Checks the order in which the queue starts work, how many operations run together, and how each
 * gives its place back. The fixture's work does nothing but store its completion, so an operation
 * counts as running until the test calls complete(), and every step can be checked without
 * waiting. The last two tests use their own queue to cover work that throws, drops its completion,
 * calls it twice or finishes on another thread.
 */
#include "core/FileOperationQueue.h"

#include "support/TestSupport.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// Submits operations whose completions the test holds, and records the order they started in.
struct QueueFixture : ::testing::Test {
    FileOperationQueue queue;
    QStringList started;
    // Keyed by title, so titles must be unique among the operations running in a test. Holding the
    // completion here is what keeps an operation running, since dropping the last copy also ends
    // it.
    std::map<QString, FileOperationCompletion> running;

    // The work may run inside enqueue() or much later, when another operation ends, so it captures
    // its title by value.
    void submit(const QString &title, bool concurrent)
    {
        queue.enqueue(title, concurrent, [this, title](FileOperationCompletion done) {
            started << title;
            running.emplace(title, std::move(done));
        });
    }
    // The entry is erased before the call because done() can start the next operation at once,
    // which adds to the same map. A title that is not running makes at() throw.
    void complete(const QString &title)
    {
        FileOperationCompletion done = running.at(title);
        running.erase(title);
        done();
    }
    QUuid idOf(const QString &title) const
    {
        for (const QueuedFileOperation &entry : queue.operations()) {
            if (entry.title == title)
                return entry.id;
        }
        // A null id means that no entry has this title.
        return {};
    }
    QStringList titles() const
    {
        QStringList result;
        for (const QueuedFileOperation &entry : queue.operations())
            result << entry.title;
        return result;
    }
};

} // namespace

TEST_F(QueueFixture, ThreeConcurrentRunAndAFourthWaitsUntilOneEnds)
{
    for (const char *title : { "t1", "t2", "t3", "t4" })
        submit(QString::fromLatin1(title), true);
    EXPECT_EQ(started, (QStringList { "t1", "t2", "t3" }));
    EXPECT_EQ(queue.runningCount(), 3);
    EXPECT_EQ(queue.queuedCount(), 1);
    complete(QStringLiteral("t2"));
    EXPECT_EQ(started.last(), QStringLiteral("t4"));
    // The list holds running and waiting entries in queue order, and a finished one leaves it.
    EXPECT_EQ(titles(), (QStringList { "t1", "t3", "t4" }));
}

TEST_F(QueueFixture, AnExclusiveOperationWaitsForAllAndBlocksEverythingBehindIt)
{
    submit(QStringLiteral("transfer"), true);
    submit(QStringLiteral("local copy"), false);
    submit(QStringLiteral("second transfer"), true);
    EXPECT_EQ(started, QStringList { "transfer" }) << "first come, first served even below the limit";

    complete(QStringLiteral("transfer"));
    EXPECT_EQ(started.last(), QStringLiteral("local copy"));
    submit(QStringLiteral("third transfer"), true);
    EXPECT_EQ(started.size(), 2) << "nothing starts beside an exclusive operation";
    // Ending the exclusive operation frees the queue for both transfers behind it, so one
    // completion starts two.
    complete(QStringLiteral("local copy"));
    EXPECT_EQ(started, (QStringList { "transfer", "local copy", "second transfer", "third transfer" }));
}

TEST_F(QueueFixture, PauseStopsNewStartsAndResumeStartsThem)
{
    submit(QStringLiteral("copy"), false);
    submit(QStringLiteral("a"), true);
    submit(QStringLiteral("b"), true);
    queue.togglePaused();
    // Pausing does not hold back a running operation: it still ends and leaves the list, but
    // nothing takes its place.
    complete(QStringLiteral("copy"));
    EXPECT_EQ(titles(), (QStringList { "a", "b" }));
    EXPECT_EQ(started.size(), 1);
    queue.setPaused(false);
    EXPECT_EQ(started.size(), 1) << "clearing the flag alone starts nothing";
    // Pauses again so that the toggle goes from paused to running, the path that also starts
    // waiting entries.
    queue.setPaused(true);
    queue.togglePaused();
    EXPECT_EQ(started, (QStringList { "copy", "a", "b" }));
}

TEST_F(QueueFixture, CancelAndMoveDecideOnTheEntryAsItIsNow)
{
    submit(QStringLiteral("copy"), false);
    submit(QStringLiteral("a"), true);
    submit(QStringLiteral("b"), true);
    submit(QStringLiteral("c"), true);
    const QUuid copyID = idOf(QStringLiteral("copy"));

    queue.cancel(copyID);
    queue.move(copyID, false);
    EXPECT_EQ(titles(), (QStringList { "copy", "a", "b", "c" })) << "a running entry is neither withdrawn nor moved";

    // "a" would have to pass the running "copy", and "c" is already last, so both moves change
    // nothing.
    queue.move(idOf(QStringLiteral("a")), true);
    queue.move(idOf(QStringLiteral("c")), false);
    EXPECT_EQ(titles(), (QStringList { "copy", "a", "b", "c" }))
        << "no passing a running entry, no moving past the end";
    queue.move(idOf(QStringLiteral("c")), true);
    EXPECT_EQ(titles(), (QStringList { "copy", "a", "c", "b" }));

    // The view still shows "a" as waiting when it has just started: the queue's own state wins.
    const QUuid aID = idOf(QStringLiteral("a"));
    // Ending the exclusive "copy" starts "a", "c" and "b" together, filling all three places; the
    // count of 3 below shows that cancelling "a" came too late to have an effect.
    complete(QStringLiteral("copy"));
    ASSERT_TRUE(started.contains(QStringLiteral("a")));
    queue.cancel(aID);
    EXPECT_EQ(queue.runningCount(), 3);
    queue.cancel(QUuid::createUuid());
    EXPECT_EQ(titles(), (QStringList { "a", "c", "b" }));
}

TEST_F(QueueFixture, CancellingTheBlockingEntryStartsNothingUntilTheNextEvent)
{
    submit(QStringLiteral("a"), true);
    submit(QStringLiteral("copy"), false);
    submit(QStringLiteral("b"), true);
    // With "copy" gone, "b" could run beside "a", but cancel() only removes the entry; starting
    // needs a completion or an explicit call.
    queue.cancel(idOf(QStringLiteral("copy")));
    EXPECT_EQ(started, QStringList { "a" });
    queue.startEligibleOperations();
    EXPECT_EQ(started, (QStringList { "a", "b" }));
}

TEST(FileOperationQueue, CompletionRunsExactlyOnceWhateverTheWorkDoes)
{
    FileOperationQueue queue;
    QStringList started;
    const auto record = [&](const QString &title) { started << title; };

    // Throws while starting: its place is handed back and the exception stays inside the queue.
    queue.enqueue(QStringLiteral("throws"), false, [&](FileOperationCompletion) {
        record(QStringLiteral("throws"));
        throw std::runtime_error("disk gone");
    });
    // Drops its completion without calling it.
    queue.enqueue(QStringLiteral("drops"), false, [&](FileOperationCompletion) { record(QStringLiteral("drops")); });
    // Calls it twice: the second call releases nothing more.
    FileOperationCompletion kept;
    // Both copies of the completion share one release, so calling done() and later kept would
    // still count once.
    queue.enqueue(QStringLiteral("twice"), true, [&](FileOperationCompletion done) {
        record(QStringLiteral("twice"));
        kept = done;
        done();
    });
    queue.enqueue(QStringLiteral("waits"), false, [&](FileOperationCompletion done) {
        record(QStringLiteral("waits"));
        kept = done;
    });
    EXPECT_EQ(started, (QStringList { "throws", "drops", "twice", "waits" }));
    queue.enqueue(QStringLiteral("after"), true, [&](FileOperationCompletion) { record(QStringLiteral("after")); });
    EXPECT_EQ(started.size(), 4) << "the exclusive 'waits' still holds its place";
    // The first call frees the place and starts "after"; the second must do nothing. "after" drops
    // its completion, so the queue ends up empty.
    kept();
    kept();
    EXPECT_EQ(started.last(), QStringLiteral("after"));
    EXPECT_TRUE(queue.operations().isEmpty());
}

TEST(FileOperationQueue, CompletionFromAWorkerThreadIsDeliveredOnTheGuiThread)
{
    FileOperationQueue queue;
    queue.enqueue(QStringLiteral("background"), false, [](FileOperationCompletion done) {
        // The work throws on the pool thread; the completion still arrives, once.
        QThreadPool::globalInstance()->start([done = std::move(done)]() mutable {
            // Moved into a local so that it is destroyed on the pool thread when the work ends,
            // without ever being called; that destruction is what reports the end.
            const FileOperationCompletion local = std::move(done);
            try {
                throw std::runtime_error("read error");
            } catch (const std::exception &) {
            }
        });
    });
    // Still 1 even if the worker has already finished, because the completion is delivered on this
    // thread, which has not handled events yet.
    EXPECT_EQ(queue.runningCount(), 1);
    EXPECT_TRUE(waitUntil([&] { return queue.operations().isEmpty(); }));
}
