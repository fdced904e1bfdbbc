/*
 * Drives a pane's transfers and remote deletes against a live SFTP fixture server and checks the
 * outcome on disk, since the server's folder is also reachable as a local path. The fixture's open
 * has to run first, because it makes the connection and builds the pane on it; the tests then lay
 * out files and start jobs. A transfer's result arrives through a callback into a slot that the
 * test polls, while titles, counts and final states come from the shared ProgressCenter.
 */
#include "QueuedTitles.h"
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "platform/AppPaths.h"
#include "platform/Trash.h"
#include "remote/RemoteTestSupport.h"
#include "remote/SFTPConnectionError.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>

namespace {

// Uses lstat, so a symlink gives its own inode rather than its target's. A failure gives 0, which
// would make two missing paths compare equal; the move test rules that out by checking the names
// in the target folder as well.
ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Returns a copy of the first exact match; since new activities are put at the front, that is the
// latest one with this title.
std::optional<FileOperationActivity> activityTitled(const QString &title)
{
    for (const FileOperationActivity &activity : ProgressCenter::shared().activities())
        if (activity.title == title)
            return activity;
    return std::nullopt;
}

QAbstractButton *buttonNamed(const QMessageBox *box, const QString &title)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == title)
            return button;
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

} // namespace

// A pane of the test's own manager beside a writable server folder and a local folder.
class PaneSFTPTest : public RemoteFolderTest {
protected:
    void open(const SFTPFixtures &f)
    {
        connect(f);
        pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
    }

    // Starts a transfer through the dispatcher; its result arrives in the returned slot.
    std::shared_ptr<std::optional<bool>> start(const QList<QUrl> &items, const QUrl &destination, bool isMove)
    {
        // The callback holds its own reference to the slot, so an answer that comes after the
        // caller has let go of it still writes to live memory.
        auto result = std::make_shared<std::optional<bool>>();
        // The policy is fixed at replace, yet the tests below expect numbered names for a copy
        // into its own folder (notes 2.txt) and for a download (report 2.txt): replacing does not
        // reach those two cases.
        pane->transferItems(
            items, destination, isMove, FileConflictPolicy::replace, {}, [result](bool success) { *result = success; });
        return result;
    }

    // Returns the optional itself rather than a bool, so that a job still unanswered after 60
    // seconds gives an empty value, which equals neither true nor false and fails either
    // expectation.
    std::optional<bool> transfer(const QList<QUrl> &items, const QUrl &destination, bool isMove)
    {
        const auto result = start(items, destination, isMove);
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); }, 60000));
        return *result;
    }

    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    TempTree tree;
    std::unique_ptr<PaneViewModel> pane;
};

TEST_F(PaneSFTPTest, AMoveOnOneServerIsOneRenameReportedAsItsOwnActivity)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({ "dest" }, { "a.txt", "b.txt", "c.txt" });
    const ino_t before = inodeOf(root + "/a.txt");

    const QueuedTitles queued;
    const auto result = start({ at("a.txt"), at("b.txt"), at("c.txt") }, at("dest"), true);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }, 60000));
    EXPECT_TRUE(**result);
    EXPECT_TRUE(queued.contains(QStringLiteral("Move 3 items over SFTP")));

    EXPECT_EQ(entryNames(root + "/dest"), QStringList({ "a.txt", "b.txt", "c.txt" }));
    EXPECT_EQ(inodeOf(root + "/dest/a.txt"), before); // renamed on the server, not copied
    // The absence of this temporary folder shows that the files were not staged on the local side
    // on their way.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::privateTempBaseLocation() + "/Corvalent-SFTP"));
    const auto activity = activityTitled(QStringLiteral("Moving 3 items over SFTP…"));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->state, FileOperationActivityState::completed);
    EXPECT_EQ(activity->completionMessage, QStringLiteral("Moved 3 items"));
    EXPECT_FALSE(activity->canUndo);
}

TEST_F(PaneSFTPTest, ItemsOnTheirOwnServerFolderAreMovedNowhereButCopiedUnderAFreeName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({ "box/inner" }, { "notes.txt" });
    // Counted up front because the shared center may already hold activities of earlier tests;
    // only the difference says whether a refused move began one.
    const qsizetype activities = ProgressCenter::shared().activities().size();

    // Onto its own folder, onto itself, into itself: nothing goes and nothing begins.
    for (const auto &[item, destination] : { std::pair { at("notes.txt"), at("") }, std::pair { at("box"), at("box") },
             std::pair { at("box"), at("box/inner") } }) {
        pane->setErrorMessage(std::nullopt);
        EXPECT_EQ(transfer({ item }, destination, true), false);
        EXPECT_EQ(pane->errorMessage(), QStringLiteral("Choose a different remote destination."));
    }
    EXPECT_EQ(ProgressCenter::shared().activities().size(), activities);

    EXPECT_EQ(transfer({ at("notes.txt") }, at(""), false), true);
    // The second copy finds notes 2.txt taken by the first and moves on to notes 3.txt. The
    // laid-out file holds its own name as content, which shows what was copied.
    EXPECT_EQ(transfer({ at("notes.txt") }, at(""), false), true);
    EXPECT_EQ(readTestFile(root + "/notes 2.txt"), QByteArray("notes.txt"));
    EXPECT_EQ(readTestFile(root + "/notes 3.txt"), QByteArray("notes.txt"));
    const auto copied = activityTitled(QStringLiteral("Copying 1 item over SFTP…"));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->completionMessage, QStringLiteral("Copied 1 item"));
}

TEST_F(PaneSFTPTest, UploadsTrashMovedSourcesAndDownloadsTakeFreeNames)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({}, { "report.txt" });
    tree.writeFile("up/one.txt", "1");
    tree.writeFile("up/two.txt", "2");
    tree.writeFile("down/report.txt", "local");

    EXPECT_EQ(transfer({ local("up/one.txt"), local("up/two.txt") }, at(""), true), true);
    EXPECT_EQ(readTestFile(root + "/one.txt"), QByteArray("1"));
    EXPECT_EQ(entryNames(tree.path("up")), QStringList());
    EXPECT_EQ(Trash::entriesFor(tree.path("up/one.txt")).size(), 1);
    EXPECT_EQ(Trash::entriesFor(tree.path("up/two.txt")).size(), 1);

    EXPECT_EQ(transfer({ at("report.txt") }, local("down"), false), true);
    EXPECT_EQ(tree.read("down/report.txt"), QByteArray("local"));
    EXPECT_EQ(tree.read("down/report 2.txt"), QByteArray("report.txt"));

    // A local item among remote ones dropped on a local folder: it alone fails.
    pane->setErrorMessage(std::nullopt);
    // One failed item makes the whole transfer answer false, although the other item arrived; the
    // counts of the activity keep the two apart. The arrival is called report 3.txt because
    // report.txt and report 2.txt already exist in the folder.
    EXPECT_EQ(transfer({ local("down/report.txt"), at("report.txt") }, local("down"), false), false);
    EXPECT_EQ(tree.read("down/report 3.txt"), QByteArray("report.txt"));
    EXPECT_EQ(pane->errorMessage(),
        "report.txt: "
            + SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, tree.path("down/report.txt"))
                  .message());
    const auto mixed = activityTitled(QStringLiteral("Copying 2 items over SFTP…"));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->state, FileOperationActivityState::failed);
    EXPECT_EQ(mixed->succeededCount, 1);
    EXPECT_EQ(mixed->failedCount, 1);
}

TEST_F(PaneSFTPTest, ConcurrentJobsRunTogetherAndEachAnswersForItself)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({}, { "a1", "a2", "b1", "c1", "d1" });
    tree.makeFolder("a");
    tree.makeFolder("b");
    tree.makeFolder("c");

    // Each job begins its own activity as it starts; the newest comes first.
    const auto newestID = [] { return ProgressCenter::shared().activities().first().id; };
    // Nothing waits between a start and the lookup after it, so the newest activity has to be the
    // one that call began. Ids are needed because the first and third jobs both have two items and
    // so share a title.
    const auto first = start({ at("a1"), at("a2") }, local("a"), false);
    const QUuid firstID = newestID();
    const auto second = start({ at("b1") }, local("b"), false);
    const QUuid secondID = newestID();
    const auto third = start({ at("c1"), at("missing") }, local("c"), false);
    const QUuid thirdID = newestID();
    // All three count as running at once, which shows that they do not queue behind one another.
    EXPECT_EQ(FileOperationQueue::shared().runningCount(), 3);
    EXPECT_EQ(QSet<QUuid>({ firstID, secondID, thirdID }).size(), 3);
    // The first job's first item is under way; its Cancel stops it before the second.
    ProgressCenter::shared().requestCancellation(firstID);
    ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value() && third->has_value(); }, 60000));
    EXPECT_EQ(*first, false);
    EXPECT_EQ(*second, true);
    EXPECT_EQ(*third, false);
    // Cancelling does not break off the item in progress: a1 still arrives and a2 is never begun.
    // In the third job the missing item fails while c1 is kept.
    EXPECT_EQ(entryNames(tree.path("a")), QStringList { "a1" });
    EXPECT_EQ(entryNames(tree.path("b")), QStringList { "b1" });
    EXPECT_EQ(entryNames(tree.path("c")), QStringList { "c1" });
    const auto stateOf = [](const QUuid &id) { return ProgressCenter::shared().activity(id)->state; };
    EXPECT_EQ(stateOf(firstID), FileOperationActivityState::cancelled);
    EXPECT_EQ(stateOf(secondID), FileOperationActivityState::completed);
    // A failed job never shows as completed.
    EXPECT_EQ(stateOf(thirdID), FileOperationActivityState::failed);

    // The pane goes away while its job runs: the job still ends its activity and answers.
    tree.makeFolder("d");
    const auto orphan = start({ at("d1") }, local("d"), false);
    pane.reset();
    ASSERT_TRUE(waitUntil([&] { return orphan->has_value(); }, 60000));
    EXPECT_EQ(*orphan, true);
    EXPECT_EQ(tree.read("d/d1"), QByteArray("d1"));
    EXPECT_FALSE(ProgressCenter::shared().isRunning());
}

TEST_F(PaneSFTPTest, AConfirmedDeleteOnAServerRemovesItemsForGood)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({ "tree/sub" }, { "tree/sub/deep.txt", "a.txt", "b.txt", "c.txt" });
    const qint64 revision = pane->contentsRevision();
    pane->navigate(at(""));
    // Waits for a newer listing and also for its size: the folder tree and the three files make 4,
    // while sub and deep.txt lie deeper and are not listed.
    ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision && pane->items().size() == 4; }, 30000));
    // Asked in the pane's own window-modal question, whose Cancel deletes nothing.
    QWidget host;
    host.show();
    PaneConfirmationDialogs dialogs(*pane, &host);
    // deleteSelection only raises the question; nothing is removed until a button of the returned
    // box is clicked. The call does not block, so the test can do the clicking itself.
    const auto ask = [&] {
        pane->setSelection({ at("tree"), at("a.txt"), at("b.txt") });
        pane->deleteSelection();
        return dialogs.deleteDialog();
    };
    QMessageBox *question = ask();
    ASSERT_TRUE(question);
    EXPECT_EQ(pane->deleteConfirmation()->location, DeleteLocation::sftp);
    EXPECT_EQ(question->text(), QStringLiteral("Permanently delete SFTP items?"));
    buttonNamed(question, QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(pane->deleteConfirmation());
    EXPECT_EQ(pane->selection().size(), 3);

    question = ask();
    ASSERT_TRUE(question);
    buttonNamed(question, QStringLiteral("Delete Permanently"))->click();
    EXPECT_TRUE(pane->selection().isEmpty());
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }, 30000));
    EXPECT_EQ(entryNames(root), QStringList { "c.txt" });
    EXPECT_FALSE(pane->errorMessage()) << pane->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(Trash::entriesFor(root + "/a.txt").size(), 0);
    const auto deleted = activityTitled(QStringLiteral("Deleting 3 remote items…"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->completionMessage, QStringLiteral("Deleted 3 remote items"));
    EXPECT_EQ(deleted->state, FileOperationActivityState::completed);
    EXPECT_FALSE(deleted->canUndo);

    // A missing item is one failure line; the others are still deleted.
    const FileItem missing = FileItem::remote(at("gone.txt"), "gone.txt", false, false, 0, {}, std::nullopt);
    const FileItem present = FileItem::remote(at("c.txt"), "c.txt", false, false, 0, {}, std::nullopt);
    pane->deleteRemoteItems({ missing, present });
    // Not running also holds before the job starts: wait for its report.
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage() && !ProgressCenter::shared().isRunning(); }, 30000));
    EXPECT_EQ(entryNames(root), QStringList());
    EXPECT_EQ(pane->errorMessage(),
        "gone.txt: "
            + SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, root + "/gone.txt").message());
    // The title counts what was asked for, the completion message only what was really deleted: 2
    // against 1.
    EXPECT_EQ(activityTitled(QStringLiteral("Deleting 2 remote items…"))->completionMessage,
        QStringLiteral("Deleted 1 remote item"));
}
