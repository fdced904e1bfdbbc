/*
 * Trashes real files and checks the result from several sides: the reported lines, what is left in
 * the folder, the entries in the Trash, the journal and the undo steps. TrashRun gives a job its
 * own set of test services, while the home Trash is shared, so the tests look entries up by
 * original path or compare its listing before and after. The tests of the pane go through the
 * shared ProgressCenter and UndoCenter instead and must end any operation they begin there. The
 * last tests need root, as they work with mounts, inode flags or a change of user.
 */
#include "operations/TrashJob.h"

#include "OperationTestServices.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "platform/AppError.h"
#include "platform/PathNames.h"
#include "platform/Trash.h"
#include "support/InodeFlag.h"
#include "support/LoopMount.h"
#include "support/TmpfsDisk.h"
#include "support/TrashlessMount.h"
#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <linux/fs.h>

namespace {

// Runs a job and keeps what it leaves behind. The retry hook writes into this object and can be
// called long after run has returned, so the object must outlive every use of its services.
struct TrashRun {
    OperationTestServices services;
    QList<QUrl> retried;

    // Waits for the job to finish, so callers can look at files, journal and undo stack at once. A
    // small batchSize makes a few items span several batches.
    TrashOutcome run(const QList<FileItem> &items, bool uninstalling = false, int batchSize = trashBatchSize)
    {
        TrashHooks hooks;
        hooks.reportUndoProblem = services.problemReporter();
        hooks.retry = [this](const QList<QUrl> &failed) { retried = failed; };
        return awaitTask(runTrashJob(items, uninstalling,
            TrashServices { services.journal, services.progress, services.undo }, hooks, batchSize));
    }
};

QList<FileItem> itemsOf(const TempTree &tree, const QStringList &names)
{
    QList<FileItem> items;
    // Nothing is filtered out here: a name without a file still becomes an item, which is how the
    // tests hand the job something that fails.
    for (const QString &name : names)
        items << FileItem::local(tree.path(name));
    return items;
}

QString homeTrashFolder(const QString &name)
{
    // In the Trash layout, "files" holds the items and "info" a .trashinfo record for each. The
    // name may also go deeper, as in "files/notes.txt". The variable is read on each call and has
    // to be set, or the path would start at "/Trash".
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/") + name;
}

// A film and an album on a disk without a trash of the user's, in a folder that `closeUp` then
// makes one the items cannot leave. Trashing them writes nothing: no copy or reservation in the
// home Trash, a finished journal, and the system's text for each item.
void expectTrashRefused(const QString &disk, const std::function<void(const QString &)> &closeUp, const QString &text)
{
    TempTree tree(disk);
    // 3 MiB (3 << 20 is 3,145,728 bytes), compared whole at the end to show that the source was
    // not touched.
    const QByteArray film(3 << 20, 'f');
    tree.writeFile(QStringLiteral("film.mkv"), film);
    tree.writeFile(QStringLiteral("Album/one.jpg"), "one");
    // Comes after the files are written, because the folder may not accept them once it is closed.
    closeUp(tree.path());
    // Other tests of the program share its home Trash.
    const QStringList trashedBefore = entryNames(homeTrashFolder(QStringLiteral("files")));
    const QStringList reservedBefore = entryNames(homeTrashFolder(QStringLiteral("info")));
    TrashRun job;
    const auto outcome = job.run(itemsOf(tree, { QStringLiteral("film.mkv"), QStringLiteral("Album") }));
    // One line for each item, in the order given: a refusal of the first does not keep the second
    // from being tried and reported.
    EXPECT_EQ(
        outcome.errorLines, (QStringList { QStringLiteral("film.mkv: ") + text, QStringLiteral("Album: ") + text }));
    EXPECT_EQ(outcome.failedURLs.size(), 2);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to Trash"));
    EXPECT_EQ(entryNames(homeTrashFolder(QStringLiteral("files"))), trashedBefore);
    EXPECT_EQ(entryNames(homeTrashFolder(QStringLiteral("info"))), reservedBefore);
    // A finished journal has nothing pending and its file is gone as well; a file left behind
    // would outlast the job.
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    EXPECT_FALSE(QFile::exists(job.services.journal.journalPath()));
    EXPECT_EQ(tree.read(QStringLiteral("film.mkv")), film);
    EXPECT_EQ(tree.read(QStringLiteral("Album/one.jpg")), "one");
    EXPECT_TRUE(job.services.undo.undoStack().isEmpty());
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

} // namespace

TEST(TrashJob, MovesItemsToTheTrashWithUndoAndRedo)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    tree.writeFile(QStringLiteral("Folder/inner"), "i");
    tree.writeFile(QStringLiteral("c"), "c");
    TrashRun job;
    const auto items = itemsOf(tree, { QStringLiteral("a.txt"), QStringLiteral("Folder"), QStringLiteral("c") });

    // Four items go in and three are counted, in the title of the activity as well as in the
    // closing message, so the duplicate is dropped before the counting starts.
    const auto outcome = job.run(items + QList<FileItem> { items.first() }); // given twice: trashed once
    EXPECT_TRUE(outcome.errorLines.isEmpty());
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 3 items to Trash"));
    EXPECT_EQ(job.services.lastActivity().title, QStringLiteral("Moving 3 items to Trash…"));
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
    EXPECT_EQ(Trash::entriesFor(tree.path(QStringLiteral("Folder"))).size(), 1);
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    // The whole job is one undo step, however many items it moved.
    ASSERT_EQ(job.services.undo.undoStack().size(), 1);
    EXPECT_EQ(job.services.undo.undoStack().first().name, QStringLiteral("Delete"));

    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("Folder/inner")), "i");
    EXPECT_EQ(entryNames(tree.path()).size(), 3);
    ASSERT_TRUE(awaitTask(job.services.undo.redo()));
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
    // This second undo has to find the entries made by the redo. Those of the first run were used
    // up by the first undo.
    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("c")), "c");
}

TEST(TrashJob, UndoReportsWhatLeftTheTrashOrIsTakenAndKeepsTheStep)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("gone"), "g");
    tree.writeFile(QStringLiteral("taken"), "t");
    tree.writeFile(QStringLiteral("fine"), "f");
    TrashRun job;
    job.run(itemsOf(tree, { QStringLiteral("gone"), QStringLiteral("taken"), QStringLiteral("fine") }));

    const auto trashed = Trash::entriesFor(tree.path(QStringLiteral("gone")));
    ASSERT_EQ(trashed.size(), 1);
    // Removes the trashed file behind the job's back. Together with the new file written at
    // "taken", this makes two of the three restores impossible, each for its own reason.
    QFile::remove(trashed.first().trashPath);
    tree.writeFile(QStringLiteral("taken"), "newer");

    EXPECT_FALSE(awaitTask(job.services.undo.undo()));
    // The lines come in the reverse of the order in which the items were trashed: gone was given
    // before taken. The item fine has no line, as it was restored although the undo as a whole
    // returned false.
    EXPECT_EQ(job.services.undoProblems.last(),
        QStringLiteral("Undo could not restore all items:\ntaken: an item already exists at the original location.\n"
                       "gone: it is no longer in Trash."));
    EXPECT_EQ(tree.read(QStringLiteral("taken")), "newer");
    EXPECT_EQ(tree.read(QStringLiteral("fine")), "f");
    // The step stays on the stack after a partial undo, so that the user can clear the obstacle
    // and repeat it.
    EXPECT_EQ(job.services.undo.undoStack().size(), 1);

    // The repeat passes over what it restored and reports the rest again.
    QFile::remove(tree.path(QStringLiteral("taken")));
    // Still false because of gone, but taken is now restored, as its place is free. Nothing is
    // said about fine, which is already back.
    EXPECT_FALSE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(job.services.undoProblems.last(),
        QStringLiteral("Undo could not restore all items:\ngone: it is no longer in Trash."));
    EXPECT_EQ(tree.read(QStringLiteral("taken")), "t");
}

TEST(TrashJob, RedoThatCannotMoveEverythingLeavesNothingInTheTrash)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), "a");
    tree.writeFile(QStringLiteral("b"), "b");
    TrashRun job;
    job.run(itemsOf(tree, { QStringLiteral("a"), QStringLiteral("b") }));
    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    QFile::remove(tree.path(QStringLiteral("b")));

    // Redo is all or nothing here: a could be trashed but is found at its old place afterwards,
    // because b could not be.
    EXPECT_FALSE(awaitTask(job.services.undo.redo()));
    EXPECT_EQ(job.services.undoProblems.last(),
        QStringLiteral("Redo could not move all items to Trash:\nb: it is no longer at the original location."));
    EXPECT_EQ(tree.read(QStringLiteral("a")), "a");
    // The failed step stays available for another redo.
    EXPECT_EQ(job.services.undo.redoStack().size(), 1);
}

// The Trash place of an item is the one of its latest move there: a redo that finds the old name
// taken puts it under another, and the undo after it takes it from there. A place that another
// program emptied and gave to another item of the same name is no longer the item's: the undo
// leaves that item in the Trash.
TEST(TrashJob, UndoTakesBackOnlyTheItemsOwnEntryWhereverTheLastMoveToTheTrashPutIt)
{
    TempTree tree;
    const QString mine = tree.writeFile(QStringLiteral("mine/notes.txt"), "mine");
    const QString theirs = tree.writeFile(QStringLiteral("theirs/notes.txt"), "theirs");
    TrashRun job;
    job.run(itemsOf(tree, { QStringLiteral("mine/notes.txt") }));
    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    // The undo freed the name in the Trash, and this item takes it without the job knowing. The
    // redo must therefore settle for "notes 2.txt".
    const QString taken = Trash::moveToTrash(theirs);
    EXPECT_EQ(taken, homeTrashFolder(QStringLiteral("files/notes.txt")));

    ASSERT_TRUE(awaitTask(job.services.undo.redo()));
    const QList<Trash::Entry> entries = Trash::entriesFor(mine);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().trashPath, homeTrashFolder(QStringLiteral("files/notes 2.txt")));
    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("mine/notes.txt")), "mine");
    // The undo used the place of the latest move. Had it kept to the first one, it would have
    // restored the other item's contents.
    EXPECT_EQ(fileBytes(taken), "theirs");

    // Trashed again, then its place emptied by another program and taken by another item.
    ASSERT_TRUE(awaitTask(job.services.undo.redo()));
    // With no entry, value(0) gives a default one with an empty path, and the removals below would
    // fail the test instead of crashing it.
    const QString place = Trash::entriesFor(mine).value(0).trashPath;
    // Both halves have to go, the record and the file, for the name to be free again for the next
    // item.
    ASSERT_TRUE(QFile::remove(Trash::infoPathFor(place)));
    ASSERT_TRUE(QFile::remove(place));
    const QString other = tree.writeFile(QStringLiteral("other/notes.txt"), "other");
    // The new item gets exactly the path the undo step remembers. That something lies at that path
    // is thus no proof that it is the step's own item.
    EXPECT_EQ(Trash::moveToTrash(other), place);
    ASSERT_FALSE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(job.services.undoProblems.last(),
        QStringLiteral("Undo could not restore all items:\nnotes.txt: it is no longer in Trash."));
    EXPECT_FALSE(tree.exists(QStringLiteral("mine/notes.txt")));
    EXPECT_EQ(fileBytes(place), "other");
    EXPECT_EQ(Trash::entriesFor(other).size(), 1);
}

// An item reached through a linked folder (~/Documents a link to another disk): its Trash entry
// records the folder's real path, and the undo still knows the entry as the item's own.
TEST(TrashJob, UndoTakesBackAnItemTrashedThroughALinkedFolder)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("real/a.txt"), "a");
    tree.makeLink(QStringLiteral("link"), tree.path(QStringLiteral("real")));
    TrashRun job;
    // The item is named through the link, while the lookups further down use the real folder. Both
    // spellings mean the same file.
    const auto outcome = job.run(itemsOf(tree, { QStringLiteral("link/a.txt") }));
    EXPECT_TRUE(outcome.errorLines.isEmpty()) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(tree.exists(QStringLiteral("real/a.txt")));
    ASSERT_TRUE(awaitTask(job.services.undo.undo())) << job.services.undoProblems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("real/a.txt")), "a");
    EXPECT_TRUE(Trash::entriesFor(tree.path(QStringLiteral("real/a.txt"))).isEmpty());
}

TEST(TrashJob, FailedItemsAreReportedAndOfferedForRetry)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), "a");
    const auto items = itemsOf(tree, { QStringLiteral("a"), QStringLiteral("missing") });
    TrashRun job;
    const auto outcome = job.run(items);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 1 item to Trash"));
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("missing: ")));
    EXPECT_EQ(job.services.lastActivity().failedCount, 1);
    // Retrying the activity by its id calls the hook with the failed URLs alone. The item a, which
    // was moved, must not be among them.
    job.services.progress.retry(job.services.lastActivity().id);
    EXPECT_EQ(job.retried, QList<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("missing"))) });

    // Nothing moved: no undo step.
    TrashRun none;
    none.run(itemsOf(tree, { QStringLiteral("missing") }));
    EXPECT_TRUE(none.services.undo.undoStack().isEmpty());
    EXPECT_FALSE(none.services.lastActivity().canUndo);
}

TEST(TrashJob, BatchesSettleEveryItemAndAFailedOneDoesNotHoldUpTheOthers)
{
    TempTree tree;
    QStringList names;
    // writeFile returns the full path; section with -1 keeps the part after the last slash, the
    // name that itemsOf expects.
    for (int i = 0; i < 7; ++i)
        names << tree.writeFile(QStringLiteral("item %1").arg(i), QByteArray::number(i)).section(QLatin1Char('/'), -1);
    // Eight names in batches of three, cut in order: items 0 to 2, then the missing one with 3 and
    // 4, then 5 and 6. The failure has neighbours in its own batch and a batch after it, and the
    // last batch is not full.
    names.insert(3, QStringLiteral("missing"));
    TrashRun job;
    const auto outcome = job.run(itemsOf(tree, names), false, 3);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 7 items to Trash"));
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("missing: ")));
    EXPECT_EQ(job.services.lastActivity().succeededCount, 7);
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    for (int i = 0; i < 7; ++i) {
        const auto entries = Trash::entriesFor(tree.path(QStringLiteral("item %1").arg(i)));
        ASSERT_EQ(entries.size(), 1) << i;
        // The record alone is not enough: the item it describes must be in the Trash as well.
        EXPECT_TRUE(entries.first().itemPresent);
    }
    EXPECT_TRUE(Trash::entriesFor(tree.path(QStringLiteral("missing"))).isEmpty());

    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(entryNames(tree.path()).size(), 7);
    EXPECT_EQ(tree.read(QStringLiteral("item 6")), "6");
}

// A mount without a usable trash: the items are copied into the home trash and then removed.
TEST(TrashJob, ItemsOnAMountWithoutATrashGoToTheHomeTrashByCopy)
{
    // Declared before the tree, so that it is destroyed after it; the tree's files lie on this
    // mount.
    TrashlessMount mount;
    TempTree tree(mount.path());
    tree.writeFile(QStringLiteral("Album/one.jpg"), "one");
    tree.makeLink(QStringLiteral("Album/link"), QStringLiteral("one.jpg"));
    tree.writeFile(QStringLiteral("notes.txt"), "notes");
    TrashRun job;
    const auto outcome = job.run(itemsOf(tree, { QStringLiteral("Album"), QStringLiteral("notes.txt") }));
    EXPECT_TRUE(outcome.errorLines.isEmpty()) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(entryNames(tree.path()).isEmpty());
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    const QString homeFiles = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
    const auto entries = Trash::entriesFor(tree.path(QStringLiteral("Album")));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().trashPath.startsWith(homeFiles));
    // symLinkTarget gives an absolute path, worked out from where the link now lies. A link copied
    // with its relative text therefore points at the one.jpg beside it in the Trash.
    EXPECT_EQ(QFileInfo(entries.first().trashPath + QStringLiteral("/link")).symLinkTarget(),
        entries.first().trashPath + QStringLiteral("/one.jpg"));
    // No unfinished copy may stay behind. The names looked for begin with a dot, so the listing
    // has to ask for hidden entries or it would be empty in any case.
    EXPECT_TRUE(
        QDir(homeFiles).entryList({ QStringLiteral(".*corvalent-copy-*") }, QDir::AllEntries | QDir::Hidden).isEmpty());

    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("Album/one.jpg")), "one");
    EXPECT_EQ(tree.read(QStringLiteral("notes.txt")), "notes");
}

TEST(TrashJob, PaneRefusesWhileAnOperationRunsAndAsksBeforeDeleting)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("a"), "a");
    PaneViewModel pane;
    pane.navigate(QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));

    pane.deleteSelection(); // nothing selected
    EXPECT_FALSE(pane.deleteConfirmation().has_value());

    pane.setSelection({ QUrl::fromLocalFile(a) });
    pane.deleteSelection();
    ASSERT_TRUE(pane.deleteConfirmation().has_value());
    EXPECT_EQ(pane.deleteConfirmation()->location, DeleteLocation::local);
    EXPECT_TRUE(tree.exists(QStringLiteral("a")));

    // Stands in for a running operation. While it is open, confirming the deletion gives an error
    // and moves nothing.
    const ProgressHandle other = ProgressCenter::shared().begin(QStringLiteral("other"), 1, std::nullopt);
    pane.confirmDelete();
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_TRUE(tree.exists(QStringLiteral("a")));
    // Needed for the second attempt: the progress center is shared, and an operation left open
    // would go on blocking this pane and later tests.
    ProgressCenter::shared().finish(other, QStringLiteral("done"), 1, 0);

    pane.setSelection({ QUrl::fromLocalFile(a) });
    pane.deleteSelection();
    pane.confirmDelete();
    // The file goes before the operation reports its end, and the closing message is read next, so
    // both are waited for.
    EXPECT_TRUE(waitUntil([&] { return !tree.exists(QStringLiteral("a")) && !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), QStringLiteral("Moved 1 item to Trash"));
}

TEST(TrashJob, UninstallAsksForApplicationFilesAndMovesOnlyThemToTheTrash)
{
    TempTree tree;
    const QString tool = tree.writeFile(QStringLiteral("Tool.AppImage"), "elf");
    // The two spellings of the extension are both accepted. The contents are just the letters
    // "elf", so the decision does not depend on a real executable.
    const QString other = tree.writeFile(QStringLiteral("other.appimage"), "elf");
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "mine");
    // writeFile returns the path of the inner file; the cases below take its parent, a folder that
    // merely bears an application's name.
    const QString bundle = tree.writeFile(QStringLiteral("Bundle.AppImage/inside.txt"), "kept");
    const QString link = tree.makeLink(QStringLiteral("Link.AppImage"), QStringLiteral("Tool.AppImage"));
    tree.writeFile(QStringLiteral("Tool.AppImage.home/.config/settings"), "the app's own data");
    PaneViewModel pane;
    pane.navigate(QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 6; }));
    const auto select = [&](const QStringList &paths) {
        QSet<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        pane.setSelection(urls);
    };

    const struct {
        QStringList selection;
        bool uninstallable;
    } cases[] = {
        { {}, false }, { { tool, other }, true }, { { tool, notes }, false },
        { { PathNames::parent(bundle) }, false }, // a folder is no application file
        { { link }, false }, // nor is a link to one
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.selection.join(QLatin1Char(' ')).toStdString());
        select(example.selection);
        EXPECT_EQ(pane.canUninstallSelection(), example.uninstallable);
        pane.requestAppUninstall();
        EXPECT_EQ(pane.appUninstallConfirmation().has_value(), example.uninstallable);
        EXPECT_FALSE(pane.errorMessage().has_value()); // refused without a word
        // Clears the question so that it cannot be taken for the answer to the next selection.
        pane.setAppUninstallConfirmation(std::nullopt);
    }

    select({ tool, other });
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("other"), 1, std::nullopt);
    // An uninstall is refused when it is asked for, whereas a deletion is refused at its
    // confirmation. The selection survives, and the same request succeeds once the other operation
    // has finished.
    pane.requestAppUninstall();
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_FALSE(pane.appUninstallConfirmation().has_value());
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);

    pane.requestAppUninstall();
    ASSERT_TRUE(pane.appUninstallConfirmation().has_value());
    EXPECT_EQ(pane.appUninstallConfirmation()->title(), QStringLiteral("Uninstall 2 apps?"));
    EXPECT_TRUE(tree.exists(QStringLiteral("Tool.AppImage")));
    pane.confirmAppUninstall();
    EXPECT_FALSE(pane.appUninstallConfirmation().has_value());
    ASSERT_TRUE(waitUntil(
        [&] { return !tree.exists(QStringLiteral("other.appimage")) && !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), QStringLiteral("Uninstalled 2 apps (moved to Trash)"));
    // The link and the data folder stay although their names contain that of the application: just
    // the two selected files go.
    EXPECT_EQ(entryNames(tree.path()),
        (QStringList { QStringLiteral("Bundle.AppImage"), QStringLiteral("Link.AppImage"),
            QStringLiteral("Tool.AppImage.home"), QStringLiteral("notes.txt") }));
    EXPECT_EQ(tree.read(QStringLiteral("Tool.AppImage.home/.config/settings")), "the app's own data");
    EXPECT_EQ(Trash::entriesFor(tool).size(), 1);

    ASSERT_FALSE(UndoCenter::shared().undoStack().isEmpty()) << "the job left no undo step";
    // The undo center is shared, so steps of other tests may lie below. The last one must be this
    // job's, or the undo would restore something else.
    ASSERT_EQ(UndoCenter::shared().undoStack().last().name, QStringLiteral("Uninstall App"));
    EXPECT_TRUE(awaitTask(UndoCenter::shared().undo()));
    EXPECT_EQ(tree.read(QStringLiteral("Tool.AppImage")), "elf");
    EXPECT_EQ(tree.read(QStringLiteral("other.appimage")), "elf");
}

TEST(TrashJob, UninstallLeavesAloneWhatTookTheApplicationsNameSinceTheQuestion)
{
    TempTree tree;
    const QString tool = tree.writeFile(QStringLiteral("Tool.AppImage"), "elf");
    PaneViewModel pane;
    pane.navigate(QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));
    pane.setSelection({ QUrl::fromLocalFile(tool) });
    pane.requestAppUninstall();
    ASSERT_TRUE(pane.appUninstallConfirmation().has_value());
    EXPECT_EQ(pane.appUninstallConfirmation()->title(), QStringLiteral("Uninstall Tool.AppImage?"));

    // While the question is open, a folder of documents takes the file's name.
    ASSERT_TRUE(QFile::remove(tool));
    tree.writeFile(QStringLiteral("Tool.AppImage/report.txt"), "work");
    // The answer was given for a file, and the path now leads to a folder. The item is looked up
    // again after the confirmation, and what is found there is refused.
    pane.confirmAppUninstall();
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); })); // looked up off the GUI thread
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Tool.AppImage: it is no longer an application file."));
    EXPECT_FALSE(ProgressCenter::shared().isRunning());
    EXPECT_EQ(tree.read(QStringLiteral("Tool.AppImage/report.txt")), "work");
    EXPECT_TRUE(Trash::entriesFor(tool).isEmpty());
}

// Items that could not leave their folder: on a read-only disk, and a user's in a folder they may
// not change. Both disks lack a trash of the user's, so the items would go to the home Trash by
// copy: they are refused before their first byte is copied.
TEST(TrashJob, AnItemThatCouldNotLeaveItsFolderIsRefusedBeforeAnythingIsCopied)
{
    CORVALENT_REQUIRE_ROOT();
    // The helper supplies the disk, the way to close the folder and the expected text, and
    // expectTrashRefused is run with them.
    checkEachFolderItemsCannotLeave(expectTrashRefused);
}

// A folder taken into the home Trash by copy holding one the user could not empty (a read-only
// folder deep inside it): the copy's reading of the tree refuses it before its first byte, naming
// that folder. Nothing is left in the Trash, the journal is finished and the source is whole.
TEST(TrashJob, AFolderHoldingOneTheUserCouldNotEmptyIsRefusedBeforeAnythingIsCopied)
{
    CORVALENT_REQUIRE_ROOT();
    TmpfsDisk disk;
    ASSERT_TRUE(disk.mounted());
    const QString folder = disk.path() + QStringLiteral("/Work");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is handed over while still root, because the user could not create one at the top
    // of the disk for certain.
    ASSERT_TRUE(handToUnprivilegedUser(folder));
    runAsUnprivilegedUser([&] {
        // Created inside the callback, so the files belong to the unprivileged user and are
        // cleaned up under the same user.
        TempTree tree(folder);
        tree.writeFile(QStringLiteral("Album/one.jpg"), "one");
        tree.writeFile(QStringLiteral("Album/inner/locked/two.jpg"), "two");
        tree.writeFile(QStringLiteral("notes.txt"), "notes");
        const QString locked = tree.path(QStringLiteral("Album/inner/locked"));
        // Without write permission on the folder, its file can be read but not removed. Root would
        // not be held back by this, which is why the job runs as another user.
        setMode(locked, 0555);
        const QStringList trashedBefore = entryNames(homeTrashFolder(QStringLiteral("files")));
        const QStringList reservedBefore = entryNames(homeTrashFolder(QStringLiteral("info")));
        TrashRun job;
        const auto outcome = job.run(itemsOf(tree, { QStringLiteral("Album"), QStringLiteral("notes.txt") }));
        // The line starts with the item that was given and then names the folder deep inside that
        // stands in the way.
        EXPECT_EQ(outcome.errorLines, QStringList { QStringLiteral("Album: %1: Permission denied").arg(locked) });
        EXPECT_EQ(outcome.failedURLs, QList<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("Album"))) });
        EXPECT_EQ(outcome.message, QStringLiteral("Moved 1 item to Trash"));
        // The refusal of Album does not stop notes.txt, which is the one new name in the Trash.
        // Album leaves neither a partial copy nor a reserved name.
        EXPECT_EQ(entryNames(homeTrashFolder(QStringLiteral("files"))), trashedBefore + QStringList { "notes.txt" });
        EXPECT_EQ(entryNames(homeTrashFolder(QStringLiteral("info"))),
            reservedBefore + QStringList { "notes.txt.trashinfo" });
        EXPECT_TRUE(Trash::entriesFor(tree.path(QStringLiteral("Album"))).isEmpty());
        EXPECT_FALSE(job.services.journal.hasPendingOperation());
        EXPECT_EQ(tree.read(QStringLiteral("Album/one.jpg")), "one");
        EXPECT_EQ(tree.read(QStringLiteral("Album/inner/locked/two.jpg")), "two");
        // Makes the folder writable again, as the tree could not be cleaned up otherwise.
        setMode(locked, 0755);
    });
}

// Items taken into the home Trash by copy whose removal still fails after it: an append-only folder
// inside the album keeps its emptied folder, an immutable file stays whole. The album's line says
// the source went only in part and where the rest stays; the file's that it could not be removed.
// The recovery after them keeps both.
TEST(TrashJob, ASourceOnlyPartlyRemovedAfterItsCopyIsReportedWithWhereItsRestStays)
{
    CORVALENT_REQUIRE_ROOT();
    TrashlessMount mount;
    TempTree tree(mount.path());
    tree.writeFile(QStringLiteral("Album/Photos/one.jpg"), "one");
    tree.writeFile(QStringLiteral("Album/Photos/two.jpg"), "two");
    const QString key = tree.writeFile(QStringLiteral("key.txt"), "key");
    const QString album = tree.path(QStringLiteral("Album"));
    // Append-only applies to the album folder itself and not to what is below it. Photos can be
    // emptied, but its removal would take an entry out of the album, and that is refused.
    const InodeFlag appendOnly(album, FS_APPEND_FL);
    const InodeFlag immutable(key, FS_IMMUTABLE_FL);
    // Not every file system supports these flags. Without them both removals would succeed and the
    // test would check nothing.
    ASSERT_TRUE(appendOnly.isSet() && immutable.isSet());
    TrashRun job;
    const auto outcome = job.run(itemsOf(tree, { QStringLiteral("Album"), QStringLiteral("key.txt") }));
    const QString albumTrashed = Trash::entriesFor(album).value(0).trashPath;
    const QString keyTrashed = Trash::entriesFor(key).value(0).trashPath;
    ASSERT_FALSE(albumTrashed.isEmpty());
    ASSERT_FALSE(keyTrashed.isEmpty());
    // Two degrees of failure: the album has lost its pictures, so its line tells where the copy is
    // and where the rest stays. The file is whole, so its line just gives the reason. Both paths
    // go into one arg call, which fills them in a single pass.
    EXPECT_EQ(outcome.errorLines,
        (QStringList { QStringLiteral("Album: the copy in the Trash at %1 is complete, but the source was only partly "
                                      "removed; the rest of it stays at %2: %2/Photos: Operation not permitted")
                           .arg(albumTrashed, album),
            QStringLiteral("key.txt: the copy in the Trash is complete, but the source could not be removed: "
                           "Operation not permitted") }));
    EXPECT_EQ(fileBytes(albumTrashed + QStringLiteral("/Photos/one.jpg")), "one");
    EXPECT_EQ(fileBytes(albumTrashed + QStringLiteral("/Photos/two.jpg")), "two");
    EXPECT_EQ(fileBytes(keyTrashed), "key");
    EXPECT_EQ(entryNames(album + QStringLiteral("/Photos")), QStringList());
    EXPECT_EQ(tree.read(QStringLiteral("key.txt")), "key");
    // The copies are complete but the sources still exist, so the journal keeps the operation open
    // for a recovery.
    ASSERT_TRUE(job.services.journal.hasPendingOperation());

    const auto recovered = awaitTask(job.services.journal.recoverInterruptedOperation());
    ASSERT_TRUE(recovered.has_value());
    const QString kept
        = QStringLiteral("%1: the copy in the Trash at %2 is complete, but the source could not be removed; both "
                         "were kept");
    // The recovery reports key.txt before Album, the reverse of the order in which they were
    // trashed.
    EXPECT_EQ(recovered->errors,
        (QStringList {
            kept.arg(QStringLiteral("key.txt"), keyTrashed), kept.arg(QStringLiteral("Album"), albumTrashed) }));
    // The recovery must not delete the copies. For the two pictures they are now the only ones
    // left, as the source folder has been emptied.
    EXPECT_EQ(fileBytes(albumTrashed + QStringLiteral("/Photos/one.jpg")), "one");
    EXPECT_EQ(fileBytes(keyTrashed), "key");
}
