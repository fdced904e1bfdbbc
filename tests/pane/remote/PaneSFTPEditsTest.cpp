/*
 * Drives a pane through new folder, new file, rename, batch rename and quarantine on a folder that
 * is also reachable as a local path, so each test can compare what the pane shows with what is on
 * disk. The fixture opens the pane on the laid-out folder, and its commands mostly run through a
 * helper that waits for a new listing or a message. Where the server refuses, the expected reason
 * comes from making the same request directly on the manager. Undo steps and activities live in
 * shared objects, so tests compare them with a value taken beforehand.
 */
#include "core/ProgressCenter.h"
#include "core/SuspiciousFileAssessment.h"
#include "core/UndoCenter.h"
#include "operations/BatchRename.h"
#include "pane/PaneViewModel.h"
#include "remote/RemoteTestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>

// A pane of the test's own manager showing a writable server folder.
class PaneSFTPEditTest : public RemoteFolderTest {
protected:
    // Must run before any other helper, since it creates the pane. The folder is laid out before
    // the pane navigates, so the first listing already holds every item.
    void open(const SFTPFixtures &f, const QStringList &folders, const QStringList &files)
    {
        connect(f);
        layOut(folders, files);
        pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
        settle([&] { pane->navigate(at("")); });
        ASSERT_EQ(message(), QString());
        // The undo stack is shared by the whole process and may already hold steps, so tests
        // compare its size with this baseline and not with zero.
        undoSteps = UndoCenter::shared().undoStack().size();
    }

    // Runs a command of the pane and waits until it lists the folder again or, when `relists` is
    // false, until it says why not. What it says is recorded: a listing that lands clears the line.
    void settle(const std::function<void()> &command, bool relists = true)
    {
        // Clearing the old message before recording starts means that `reported` holds only what
        // this command says.
        pane->setErrorMessage(std::nullopt);
        reported.clear();
        const QMetaObject::Connection recording
            = QObject::connect(pane.get(), &PaneViewModel::errorMessageChanged, pane.get(), [this] {
                  // The signal also fires when the message is cleared; skipping that case keeps
                  // the last real message available to `message()`.
                  if (pane->errorMessage())
                      reported << *pane->errorMessage();
              });
        // Taken before the command runs, so a listing that lands during the call itself still
        // counts as newer.
        const qint64 revision = pane->contentsRevision();
        command();
        EXPECT_TRUE(
            waitUntil([&] { return relists ? pane->contentsRevision() > revision : !reported.isEmpty(); }, 40000));
        // Without this, every earlier call's recording would stay active and one message would be
        // appended several times.
        QObject::disconnect(recording);
    }

    // Looks only at the current listing, so the command before it must have been settled. A
    // missing name fails the test without stopping it, and the caller goes on with an empty item.
    FileItem listed(const QString &name) const
    {
        for (const FileItem &item : pane->items()) {
            if (item.name == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    // The last message the command showed, empty when none.
    QString message() const { return reported.isEmpty() ? QString() : reported.last(); }
    QStringList selectedNames() const { return itemNames(pane->selectedItems()); }

    // As a member of the derived class it is destroyed before the base fixture's members, so the
    // pane goes before the manager it points to.
    std::unique_ptr<PaneViewModel> pane;
    QStringList reported;
    qsizetype undoSteps = 0;
};

TEST_F(PaneSFTPEditTest, NewItemsTakeTheFirstFreeNameOnTheServerAndAreSelected)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f, {}, { "New File.txt" });

    // The order matters: the second "New folder" gets its 2 because the first exists by then, and
    // "New File 2.txt" because "New File.txt" was laid out. A folder name keeps its outer spaces,
    // while a file name is trimmed.
    const struct {
        std::function<void()> command;
        QString name;
    } cases[] = {
        { [&] { pane->createNewFolder({}); }, QStringLiteral("New folder") },
        { [&] { pane->createNewFolder({}); }, QStringLiteral("New folder 2") },
        { [&] { pane->createNewFolder(QStringLiteral(" spaced ")); }, QStringLiteral(" spaced ") },
        { [&] { pane->createNewFile({}, {}); }, QStringLiteral("New File 2.txt") },
        { [&] { pane->createNewFile(QStringLiteral("  notes.md \n"), QStringLiteral("# Größe\n")); },
            QStringLiteral("notes.md") },
    };
    for (const auto &c : cases) {
        settle(c.command);
        EXPECT_EQ(message(), QString()) << c.name.toStdString();
        EXPECT_EQ(selectedNames(), QStringList { c.name });
    }
    EXPECT_TRUE(QFileInfo(root + "/New folder 2").isDir());
    EXPECT_TRUE(QFileInfo(root + "/ spaced ").isDir());
    EXPECT_EQ(readTestFile(root + "/New File 2.txt"), QByteArray());
    EXPECT_EQ(readTestFile(root + "/New File.txt"), QByteArray("New File.txt"));
    EXPECT_EQ(readTestFile(root + "/notes.md"), QStringLiteral("# Größe\n").toUtf8());
    EXPECT_EQ(UndoCenter::shared().undoStack().size(), undoSteps); // nothing on a server is undoable

    // Refused names never reach the server.
    settle([&] { pane->createNewFolder(QStringLiteral("a/b")); }, false);
    EXPECT_EQ(message(), QStringLiteral("The folder name is not valid."));
    // The laid-out file plus the five created items; "a/b" added none.
    EXPECT_EQ(entryNames(root).size(), 6);
}

TEST_F(PaneSFTPEditTest, ACreationTheServerRefusesShowsItsReasonAndCreatesNothing)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f, { "locked" }, {});
    // Without write permission nothing can be created inside, yet the folder can still be entered
    // and listed.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/locked").constData(), 0555), 0);
    settle([&] { pane->navigate(at("locked")); });

    settle([&] { pane->createNewFolder(QStringLiteral("inner")); }, false);
    // The same request made straight on the manager fails for the same reason, so the test needs
    // no fixed wording from the server.
    const QString folderReason = failureText(manager->createDirectory(at("locked/inner")));
    ASSERT_FALSE(folderReason.isEmpty());
    EXPECT_EQ(message(), "Cannot create folder: " + folderReason);

    settle([&] { pane->createNewFile(QStringLiteral("inner.txt"), QStringLiteral("x")); }, false);
    const QString fileReason = failureText(manager->createFile(at("locked/inner.txt"), "x"));
    ASSERT_FALSE(fileReason.isEmpty());
    EXPECT_EQ(message(), "Cannot create file: " + fileReason);
    // Covers the pane's attempts as well as the direct ones made for the reasons.
    EXPECT_EQ(entryNames(root + "/locked"), QStringList());
}

TEST_F(PaneSFTPEditTest, ARenameHappensOnTheServerAndNeverOntoAnExistingName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f, { "box", "locked" }, { "a.txt", "b.txt", "locked/l.txt" });
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/locked").constData(), 0555), 0);
    struct stat before { };
    ASSERT_EQ(::lstat(QFile::encodeName(root + "/a.txt").constData(), &before), 0);

    pane->setSelection({ listed(QStringLiteral("a.txt")).url() });
    // A space, '#' and '%' have a meaning of their own in URLs, so the name arrives intact only if
    // it is encoded properly on the way.
    settle([&] { pane->renameItem(listed(QStringLiteral("a.txt")), QStringLiteral("c #1%.txt")); });
    EXPECT_EQ(message(), QString());
    struct stat after { };
    ASSERT_EQ(::lstat(QFile::encodeName(root + "/c #1%.txt").constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // renamed, not copied
    EXPECT_EQ(itemNames(pane->items()), QStringList({ "box", "locked", "b.txt", "c #1%.txt" }));
    // The selection held the URL of "a.txt", which no longer names an item.
    EXPECT_TRUE(pane->selection().isEmpty());
    EXPECT_EQ(UndoCenter::shared().undoStack().size(), undoSteps);

    // One taken name is a folder, the other the file renamed just above.
    for (const QString &taken : { QStringLiteral("box"), QStringLiteral("c #1%.txt") }) {
        settle([&] { pane->renameItem(listed(QStringLiteral("b.txt")), taken); }, false);
        EXPECT_EQ(message(), "\"" + taken + "\" already exists.");
    }
    EXPECT_EQ(readTestFile(root + "/b.txt"), QByteArray("b.txt"));

    settle([&] { pane->navigate(at("locked")); });
    settle([&] { pane->renameItem(listed(QStringLiteral("l.txt")), QStringLiteral("m.txt")); }, false);
    // Runs after the pane's attempt and fails too, so "l.txt" is still there for the final check.
    const QString reason = failureText(manager->moveItem(at("locked/l.txt"), at("locked/m.txt")));
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_EQ(message(), "Cannot rename: " + reason);
    EXPECT_EQ(entryNames(root + "/locked"), QStringList { "l.txt" });
}

TEST_F(PaneSFTPEditTest, ABatchRenamesInPlanOrderAndCollectsItsFailures)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f, {}, { "a.txt", "b.txt", "keep.txt", "x.txt" });
    pane->setSelection({ listed(QStringLiteral("a.txt")).url() });

    // Swapping a and b: b is still there when a moves, so a takes "b 2.txt"; then b takes the freed "a.txt".
    const RenamePlan plan {
        { at("a.txt"), QStringLiteral("b.txt") },
        { at("b.txt"), QStringLiteral("a.txt") },
        { at("keep.txt"), QStringLiteral("keep.txt") },
        { at("x.txt"), QStringLiteral(".") },
        { at("gone.txt"), QStringLiteral("g.txt") },
    };
    // The batch lists the folder again even though some entries fail, so this waits for the
    // listing and not for a message.
    settle([&] { pane->batchRename(plan); });
    const QString goneReason = failureText(manager->moveItem(at("gone.txt"), at("g.txt")));
    ASSERT_FALSE(goneReason.isEmpty());
    // One line per failure, in plan order. "keep.txt" maps to its own name and yields neither a
    // rename nor a line.
    EXPECT_EQ(message(), "x.txt: invalid file name\ngone.txt: " + goneReason);
    EXPECT_EQ(pane->errorMessage(), message()); // still shown once the folder was listed again
    // Laid-out files contain their original names, so the contents show which file ended up under
    // which name.
    EXPECT_EQ(readTestFile(root + "/b 2.txt"), QByteArray("a.txt"));
    EXPECT_EQ(readTestFile(root + "/a.txt"), QByteArray("b.txt"));
    EXPECT_EQ(entryNames(root), QStringList({ "a.txt", "b 2.txt", "keep.txt", "x.txt" }));
    EXPECT_TRUE(pane->selection().isEmpty());
    EXPECT_EQ(UndoCenter::shared().undoStack().size(), undoSteps);
}

TEST_F(PaneSFTPEditTest, QuarantineLeavesAServerItemWhereItIs)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f, {}, { "setup.sh" });
    const FileItem item = listed(QStringLiteral("setup.sh"));
    ASSERT_TRUE(suspiciousFileAssessment(item)) << "a server item is flagged, and yet it stays";
    // Gives a null id when there are no activities, so the comparison below also works on an empty
    // list.
    const auto newestActivity = [] {
        const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
        return activities.isEmpty() ? QUuid() : activities.first().id;
    };
    const QUuid before = newestActivity();

    // A move would begin at once, with its activity.
    pane->quarantineItems({ item.url() });
    // Checked straight after the call, before the wait below lets events run, so even a move that
    // would finish quickly is noticed.
    EXPECT_FALSE(ProgressCenter::shared().isRunning());
    EXPECT_EQ(newestActivity(), before);
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(pane->errorMessage(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/setup.sh")));
    EXPECT_FALSE(QFileInfo::exists(quarantineFolderPath() + QStringLiteral("/setup.sh")));
}
