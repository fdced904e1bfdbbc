/*
 * Runs real transfers and checks which button the operation centre offers on each row and what a
 * click does. Panes start the jobs, which report to the shared progress centre and queue; the view
 * is built on the same two objects and is refreshed before rows are looked up. One test cancels
 * one of two parallel SFTP downloads, the other takes local copies through failure, undo and
 * clearing. The shared objects outlive a test, so finished rows must be cleared first where the
 * number of rows matters.
 */
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "remote/RemoteTestSupport.h"
#include "views/window/OperationActivityRow.h"
#include "views/window/OperationCenterView.h"

#include <QPushButton>

namespace {

using Action = OperationActivityRow::Action;

// The operation centre over the shared progress centre and queue, which the panes' jobs report to.
struct CenterOnJobs {
    OperationCenterView center { ProgressCenter::shared(), FileOperationQueue::shared() };

    CenterOnJobs() { center.show(); }

    // Refreshes before searching, so a row reflects the jobs as they are now. The title has to
    // match exactly, and null means no such row. The first match wins, so titles should differ
    // between the jobs of a test.
    OperationActivityRow *rowTitled(const QString &title)
    {
        center.refresh();
        for (OperationActivityRow *row : center.rows()) {
            if (row->activity().title == title)
                return row;
        }
        return nullptr;
    }
};

QUrl local(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Adds nothing to the inherited fixture; it gives these tests a suite name of their own.
class CenterSFTPTest : public RemoteFolderTest { };

} // namespace

TEST_F(CenterSFTPTest, CancelOnOneOfTwoRunningDownloadsEndsOnlyThatOne)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Many small files give the download many steps, so it can be caught after its first finished
    // item and well before its last.
    constexpr int manyCount = 1000;
    QStringList many;
    // Pads the number to four digits: 7 gives many/f0007.bin, and the last name is many/f0999.bin.
    for (int i = 0; i < manyCount; ++i)
        many << QStringLiteral("many/f%1.bin").arg(i, 4, 10, QLatin1Char('0'));
    layOut({ QStringLiteral("many") }, many);
    // 96 MiB, in one file. The digest is kept to prove later that the download left alone arrived
    // whole.
    const QByteArray digest = writeLargeFile(root + QStringLiteral("/large.bin"), qint64(96) << 20);
    giveToUser(root, f.passwordUser);
    TempTree target;
    // Each download gets its own folder, so the entries counted in "a" come from the cancelled one
    // alone.
    target.makeFolder(QStringLiteral("a"));
    target.makeFolder(QStringLiteral("b"));
    PaneViewModel pane(std::nullopt, nullptr, manager.get());
    CenterOnJobs centre;

    QList<QUrl> manyItems;
    for (const QString &name : many)
        manyItems << at(name);
    std::optional<bool> manyDone;
    std::optional<bool> largeDone;
    pane.transferItems(manyItems, local(target.path(QStringLiteral("a"))), false, FileConflictPolicy::replace, {},
        [&](bool success) { manyDone = success; });
    pane.transferItems({ at(QStringLiteral("large.bin")) }, local(target.path(QStringLiteral("b"))), false,
        FileConflictPolicy::replace, {}, [&](bool success) { largeDone = success; });

    // These serve as the lookup keys for the two rows; the item count is what tells them apart.
    const QString manyTitle = QStringLiteral("Copying %1 items over SFTP…").arg(manyCount);
    const QString largeTitle = QStringLiteral("Copying 1 item over SFTP…");
    OperationActivityRow *row = nullptr;
    // One finished item shows that the first download is really moving, while the second must be
    // running in the same poll. `row` is set inside the lambda and used after the wait, and also
    // across the refresh of the second lookup.
    ASSERT_TRUE(waitUntil(
        [&] {
            row = centre.rowTitled(manyTitle);
            OperationActivityRow *other = centre.rowTitled(largeTitle);
            return row && other && row->activity().completedCount >= 1
                && other->activity().state == FileOperationActivityState::running;
        },
        60000))
        << "both downloads run at once";
    ASSERT_EQ(row->action(), Action::cancel);
    row->actionButton()->click();
    // Read straight after the click: the button has to show the request before the job itself has
    // ended.
    EXPECT_EQ(centre.rowTitled(manyTitle)->actionButton()->text(), QStringLiteral("Cancelling…"));
    EXPECT_EQ(centre.rowTitled(largeTitle)->action(), Action::cancel) << "the other row is not touched";

    // Tests that both callbacks have reported, not what they said: an optional holding false still
    // counts as true here. The values are checked below.
    ASSERT_TRUE(waitUntil([&] { return manyDone && largeDone; }, 120000));
    EXPECT_FALSE(*manyDone);
    EXPECT_TRUE(*largeDone);
    OperationActivityRow *cancelled = centre.rowTitled(manyTitle);
    EXPECT_EQ(cancelled->activity().state, FileOperationActivityState::cancelled);
    EXPECT_EQ(cancelled->statusSymbol(), QStringLiteral("xmark.circle.fill"));
    // Fewer than 1000 entries shows that the cancel stopped the work itself and did not merely
    // relabel the row.
    EXPECT_LT(entryNames(target.path(QStringLiteral("a"))).size(), manyCount);
    OperationActivityRow *completed = centre.rowTitled(largeTitle);
    EXPECT_EQ(completed->activity().state, FileOperationActivityState::completed);
    EXPECT_EQ(digestOf(target.path(QStringLiteral("b/large.bin"))), digest);
}

// Follows two local copies in turn, the first with one item that cannot be copied, to see how the
// offered action moves on when a newer job finishes.
TEST(OperationCenterJobs, FailedCopyOffersRetryOnlyWhileNewestAndClearKeepsRunningRows)
{
    TempTree tree;
    const QString present = tree.writeFile(QStringLiteral("src/present.txt"), "here");
    // Only the path is made, never the file, so this item fails while present.txt is copied. That
    // gives a job that is partly done.
    const QString missing = tree.path(QStringLiteral("src/missing.txt"));
    const QString other = tree.writeFile(QStringLiteral("src/other.txt"), "other");
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel pane;
    ProgressCenter::shared().clearFinishedActivities(); // what an earlier test in this process left
    CenterOnJobs centre;
    EXPECT_TRUE(centre.center.showsEmptyState());
    EXPECT_FALSE(centre.center.clearCompletedButton()->isEnabled());

    std::optional<bool> first;
    pane.enqueueLocalTransfer({ local(present), local(missing) }, local(tree.path(QStringLiteral("dest"))), false,
        FileConflictPolicy::keepBoth, [&](bool success) { first = success; });
    // Waits for the queue to empty as well as for the callback, so the row is read when the job
    // has left the queue, and the next job starts with nothing ahead of it.
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && FileOperationQueue::shared().operations().isEmpty(); }));
    centre.center.refresh();
    ASSERT_EQ(centre.center.rows().size(), 1);
    OperationActivityRow *failed = centre.center.rows().constFirst();
    EXPECT_EQ(failed->stateLine(), QStringLiteral("Completed with errors"));
    EXPECT_TRUE(failed->chipTexts().contains(QStringLiteral("1 failed")));
    EXPECT_EQ(failed->statusColor(), QColor(255, 75, 111));
    // present.txt did arrive, so there would be something to undo as well; the failed item takes
    // precedence.
    EXPECT_EQ(failed->action(), Action::retry) << "Retry comes before Undo";

    std::optional<bool> second;
    // A copy without failures, whose purpose is also to make the first job the older one.
    pane.enqueueLocalTransfer({ local(other) }, local(tree.path(QStringLiteral("dest"))), false,
        FileConflictPolicy::keepBoth, [&](bool success) { second = success; });
    ASSERT_TRUE(waitUntil([&] { return second.has_value() && FileOperationQueue::shared().operations().isEmpty(); }));
    centre.center.refresh();
    ASSERT_EQ(centre.center.rows().size(), 2);
    // Rows come newest first: index 0 is the copy of other.txt, index 1 the failed job.
    EXPECT_EQ(centre.center.rows()[0]->action(), Action::undo) << "the newest offers Undo";
    EXPECT_EQ(centre.center.rows()[1]->action(), Action::none) << "the older one no longer offers Retry";

    // Undo of the newest removes its copy and nothing else.
    centre.center.rows()[0]->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !tree.exists(QStringLiteral("dest/other.txt")); }));
    // This file came from the older job, so its survival shows that the undo kept to its own
    // operation.
    EXPECT_TRUE(tree.exists(QStringLiteral("dest/present.txt")));

    // Begun directly on the progress centre with no transfer behind it, so it stays unfinished
    // while the finished rows are cleared.
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Still running"), 0, std::nullopt);
    centre.center.refresh();
    ASSERT_TRUE(centre.center.clearCompletedButton()->isEnabled());
    centre.center.clearCompletedButton()->click();
    centre.center.refresh();
    ASSERT_EQ(centre.center.rows().size(), 1);
    // Compared by id, to be sure that the one row left is the running activity and not a finished
    // one.
    EXPECT_EQ(centre.center.rows()[0]->activity().id, running.id());
    // With only a running row left there is nothing to clear, so the button goes back to disabled.
    EXPECT_FALSE(centre.center.clearCompletedButton()->isEnabled());
}
