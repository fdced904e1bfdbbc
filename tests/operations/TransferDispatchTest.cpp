/*
 * Drives a pane's copies, moves and drops on real files in a temporary tree and checks what
 * happens between the request and the transfer. A request may raise the prompt for large folders,
 * be refused because a folder would land in itself, or ask about names already taken before it
 * reaches the operation queue. These answers arrive after the call returns, so the tests poll with
 * waitUntil for a prompt, an error, a row or a file before they assert. The queue and the progress
 * center are shared by the whole program: a test that pauses the queue must resume it.
 */
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "operations/OperationScope.h"
#include "pane/PaneViewModel.h"
#include "platform/ByteCount.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A sparse file: its size counts without writing the bytes.
void writeSized(TempTree &tree, const QString &relative, qint64 size)
{
    // writeFile creates the file with its parent folders and gives back its full path. Opening it
    // ReadWrite and resizing leaves a hole of the wanted length, so sizes near 100 MiB cost
    // neither time nor disk space.
    QFile file(tree.writeFile(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size));
}

// The pane lists its folder after navigate returns, so this waits for the row count. Count only
// what the pane shows: a hidden entry has no row and the contents of subfolders do not count. A
// failed ASSERT ends this helper, not the test that called it.
void showFolder(PaneViewModel &pane, const QString &folder, int expectedItems)
{
    pane.navigate(fileUrl(folder));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == expectedItems; }));
}

} // namespace

TEST(TransferDispatch, ScopeThresholdsCountEntriesAndBytesBelowTheSelectedFolders)
{
    // Either limit alone raises the prompt. 24 files of 4,325,376 bytes make 103,809,024 bytes and
    // pass on both counts; 25 empty files prompt by number alone. Two files of 52,428,800 bytes
    // reach 104,857,600 and prompt, while one byte less in each gives 104,857,598 and does not.
    const struct {
        int files;
        qint64 bytesEach;
        bool prompts;
    } cases[] = {
        { 24, 99 * 1024 * 1024 / 24, false },
        { 25, 0, true },
        { 2, 104'857'600 / 2, true }, // exactly 100 MiB
        { 2, 104'857'600 / 2 - 1, false },
    };
    for (const auto &c : cases) {
        TempTree tree;
        for (int i = 0; i < c.files; ++i)
            writeSized(tree, QStringLiteral("Folder/f%1").arg(i), c.bytesEach);
        // A hidden folder adds neither entries nor bytes. Were it counted, the folder and its file
        // would take the first case from 24 to 26 entries, and their 11 bytes would push the last
        // case over the byte limit.
        tree.writeFile(QStringLiteral("Folder/.hidden/inside"), "not counted");
        const OperationScope scope = scanOperationScope({ fileUrl(tree.path(QStringLiteral("Folder"))) });
        EXPECT_EQ(scope.itemCount, c.files);
        EXPECT_EQ(scope.totalBytes, c.files * c.bytesEach);
        EXPECT_EQ(scope.needsPrompt(), c.prompts) << c.files << " files of " << c.bytesEach;
    }
}

TEST(TransferDispatch, LargeMovePromptsAndANewerCheckDropsTheOlder)
{
    TempTree tree;
    for (int i = 0; i < 24; ++i)
        tree.writeFile(QStringLiteral("Folder/sub/f%1").arg(i));
    tree.makeLink(QStringLiteral("LinkToFolder"), tree.path(QStringLiteral("Folder")));
    PaneViewModel pane;
    // Counts the callbacks. The check that must be dropped adds 10 where the others add 1, so the
    // total tells which of them ran.
    int proceeded = 0;
    // No such folder is created: the check needs the destination for the wording of its prompt,
    // and the callbacks here transfer nothing.
    const QUrl dest = fileUrl(tree.path(QStringLiteral("dest")));

    // 25 entries: the folder "sub" and its 24 files. A link to a folder is never scanned.
    pane.runOperationSafetyCheck(FileOperationSafetyKind::move,
        { fileUrl(tree.path(QStringLiteral("Folder"))), fileUrl(tree.path(QStringLiteral("LinkToFolder"))) }, dest,
        [&] { ++proceeded; });
    ASSERT_TRUE(waitUntil([&] { return pane.operationSafetyPrompt().has_value(); }));
    EXPECT_EQ(proceeded, 0);
    // Two items were given but one folder is reported, because the link does not count as a
    // folder. The size is that of 24 empty files.
    EXPECT_EQ(pane.operationSafetyPrompt()->message(),
        QStringLiteral("This includes 1 folder, containing 25 items (%1). Destination: dest.")
            .arg(ByteCount::format(0)));
    // Confirming runs the waiting callback and clears the prompt before it returns, which is why
    // no wait follows.
    pane.confirmOperationSafetyPrompt();
    EXPECT_EQ(proceeded, 1);
    EXPECT_FALSE(pane.operationSafetyPrompt().has_value());

    // Files alone are never scanned and go once known to be files (looked up off the GUI thread);
    // they also drop a scan still running.
    pane.runOperationSafetyCheck(FileOperationSafetyKind::trash, { fileUrl(tree.path(QStringLiteral("Folder"))) },
        std::nullopt, [&] { proceeded += 10; });
    // Replaces the check of Folder, which may still be scanning. Folder holds 25 entries and would
    // end in a prompt; if its callback ran instead, the count would go from 1 to at least 11 and
    // could never be the 2 awaited next.
    pane.runOperationSafetyCheck(FileOperationSafetyKind::trash,
        { fileUrl(tree.path(QStringLiteral("Folder/sub/f1"))) }, std::nullopt, [&] { ++proceeded; });
    ASSERT_TRUE(waitUntil([&] { return proceeded == 2; }));
    // A small folder goes after its scan; by then the dropped scan has not raised its prompt.
    tree.writeFile(QStringLiteral("Small/one"));
    pane.runOperationSafetyCheck(FileOperationSafetyKind::trash, { fileUrl(tree.path(QStringLiteral("Small"))) },
        std::nullopt, [&] { ++proceeded; });
    // Even a small folder's callback does not run inside the call: the count is still 2 here and
    // becomes 3 once the scan has ended.
    EXPECT_EQ(proceeded, 2);
    ASSERT_TRUE(waitUntil([&] { return proceeded == 3; }));
    EXPECT_FALSE(pane.operationSafetyPrompt().has_value());
}

TEST(TransferDispatch, FiltersRefuseTransfersIntoTheSourceItself)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("Folder/sub/file"), "f");
    tree.writeFile(QStringLiteral("a.txt"), "a");
    tree.makeLink(QStringLiteral("Here"), tree.path());
    PaneViewModel pane;
    showFolder(pane, tree.path(), 3);

    pane.setSelection({ fileUrl(tree.path(QStringLiteral("Folder"))) });
    // The destination lies below the selected folder, so the copy would have to contain itself.
    // The refusal comes as an error message some time after the call.
    pane.copySelectionTo(fileUrl(tree.path(QStringLiteral("Folder/sub"))));
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Choose a folder outside the selected folder."));

    // The current folder reached through a link is still the current folder.
    pane.setErrorMessage(std::nullopt);
    pane.setSelection({ fileUrl(tree.path(QStringLiteral("a.txt"))) });
    // Here leads back to the folder the pane shows, so the move would put a.txt where it already
    // is. The message was cleared first, or the wait below would be met by the one from the copy.
    pane.moveSelectionTo(fileUrl(tree.path(QStringLiteral("Here"))));
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_EQ(pane.errorMessage(),
        QStringLiteral("Choose a folder outside the selected folder and different from the current location."));
    // A refused move keeps the selection, so the user can choose another destination for the same
    // items.
    EXPECT_EQ(pane.selection().size(), 1);

    // A drop where the items already are does nothing and says nothing.
    pane.setErrorMessage(std::nullopt);
    // The last argument of dropItems is true for a copy and false for a move. This is a move onto
    // the item's own folder, the next a copy of a folder into its own subfolder; unlike the menu's
    // transfers, neither raises an error.
    pane.dropItems({ fileUrl(tree.path(QStringLiteral("a.txt"))) }, fileUrl(tree.path()), false);
    pane.dropItems(
        { fileUrl(tree.path(QStringLiteral("Folder"))) }, fileUrl(tree.path(QStringLiteral("Folder/sub"))), true);
    // Nothing visible comes of these drops, so the end of their checks is the one thing to wait
    // for. Testing for a missing message any earlier would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return pane.transferChecksRunning() == 0; }));
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_FALSE(pane.conflictPrompt().has_value());
}

// A link is no folder of its own: it may be dropped into the folder it leads to, while a folder
// reached through a link still cannot go inside itself.
TEST(TransferDispatch, DroppedLinksGoIntoTheirTargetButNoFolderIntoItself)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("Folder/sub/file"), "f");
    tree.makeLink(QStringLiteral("LinkToFolder"), tree.path(QStringLiteral("Folder")));
    tree.makeLink(QStringLiteral("Other/LinkToSub"), tree.path(QStringLiteral("Folder/sub")));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 3);

    // Compared as text, neither of these two destinations lies under Folder, yet both lead to
    // Folder/sub. The links have to be resolved before the paths are compared.
    pane.dropItems({ fileUrl(tree.path(QStringLiteral("Folder"))) },
        fileUrl(tree.path(QStringLiteral("LinkToFolder/sub"))), false);
    pane.dropItems(
        { fileUrl(tree.path(QStringLiteral("Folder"))) }, fileUrl(tree.path(QStringLiteral("Other/LinkToSub"))), true);
    ASSERT_TRUE(waitUntil([&] { return pane.transferChecksRunning() == 0; }));
    EXPECT_TRUE(tree.exists(QStringLiteral("Folder/sub/file")));
    EXPECT_FALSE(tree.exists(QStringLiteral("Folder/sub/Folder")));

    pane.dropItems(
        { fileUrl(tree.path(QStringLiteral("LinkToFolder"))) }, fileUrl(tree.path(QStringLiteral("Folder"))), false);
    // The link itself must arrive as a link, not as a copy of the folder it leads to. Its old name
    // is then gone, which shows that it was moved.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(tree.path(QStringLiteral("Folder/LinkToFolder"))).isSymLink(); }));
    EXPECT_FALSE(QFileInfo(tree.path(QStringLiteral("LinkToFolder"))).isSymLink());
    EXPECT_FALSE(pane.errorMessage().has_value());
}

// The drop looks up which items are folders once: a large folder dropped for a move asks first,
// a link to it is no folder and goes at once.
TEST(TransferDispatch, ADroppedLargeFolderAsksFirstButALinkToItGoesAtOnce)
{
    TempTree tree;
    // 25 files without a subfolder are just enough for the prompt: 24 would go without a question.
    for (int i = 0; i < 25; ++i)
        tree.writeFile(QStringLiteral("src/Folder/f%1").arg(i));
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeLink(QStringLiteral("src/LinkToFolder"), tree.path(QStringLiteral("src/Folder")));
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel pane;
    showFolder(pane, tree.path(QStringLiteral("dest")), 0);

    pane.dropItems(
        { fileUrl(tree.path(QStringLiteral("src/a.txt"))), fileUrl(tree.path(QStringLiteral("src/Folder"))) },
        fileUrl(tree.path(QStringLiteral("dest"))), false);
    ASSERT_TRUE(waitUntil([&] { return pane.operationSafetyPrompt().has_value(); }));
    // The loose a.txt counts neither as a folder nor among the 25 items, which are those inside
    // Folder.
    EXPECT_EQ(pane.operationSafetyPrompt()->folderCount, 1);
    EXPECT_EQ(pane.operationSafetyPrompt()->itemCount, 25);
    // Dismissing gives up the whole drop, including a.txt, which needed no question of its own.
    // Its presence in src is checked at the end.
    pane.dismissOperationSafetyPrompt();

    pane.dropItems(
        { fileUrl(tree.path(QStringLiteral("src/LinkToFolder"))) }, fileUrl(tree.path(QStringLiteral("dest"))), false);
    // The pane shows dest, so the arriving link is its first row. No prompt comes, though the
    // folder behind the link holds 25 files.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));
    EXPECT_TRUE(pane.items().first().isSymbolicLink);
    EXPECT_FALSE(pane.operationSafetyPrompt().has_value());
    EXPECT_TRUE(tree.exists(QStringLiteral("src/a.txt")));
    EXPECT_TRUE(tree.exists(QStringLiteral("src/Folder/f0")));
}

// A finished move shows its items where they arrived and drops them where they left without
// reading either folder again: the rows, their order and the selection are those a reload gives.
TEST(TransferDispatch, MovedItemsShowAsAReloadShowsThem)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dest/b.txt"), "bb");
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.writeFile(QStringLiteral("src/c.txt"), "cccc");
    tree.writeFile(QStringLiteral("src/.hidden"), "h");
    tree.writeFile(QStringLiteral("src/Folder/inside"), "i");
    tree.makeLink(QStringLiteral("src/toA"), QStringLiteral("a.txt"));
    tree.writeFile(QStringLiteral("src/stay.txt"), "s");
    const QString dest = tree.path(QStringLiteral("dest"));
    PaneViewModel destination;
    showFolder(destination, dest, 1);
    // The false asks for descending order, so a new row has to be sorted into place by size and
    // cannot simply be added at the end.
    destination.setSortOrder({ SortKey { SortField::size, false } });
    destination.setSelection({ fileUrl(tree.path(QStringLiteral("dest/b.txt"))) });
    PaneViewModel source;
    showFolder(source, tree.path(QStringLiteral("src")), 5);

    // Compares what the pane worked out for itself with a fresh listing. The rows should be equal
    // before and after, so they cannot tell when the reload is done; the rise of the contents
    // revision does.
    const auto expectSameAfterReload = [](PaneViewModel &pane) {
        const QList<FileItem> shown = pane.items();
        const QSet<QUrl> selected = pane.selection();
        const qint64 revision = pane.contentsRevision();
        pane.reload();
        ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > revision; }));
        EXPECT_EQ(pane.items(), shown);
        EXPECT_EQ(pane.selection(), selected);
    };

    // Dropped onto the destination's pane: hidden items stay hidden there.
    destination.dropItems(
        { fileUrl(tree.path(QStringLiteral("src/a.txt"))), fileUrl(tree.path(QStringLiteral("src/.hidden"))),
            fileUrl(tree.path(QStringLiteral("src/Folder"))), fileUrl(tree.path(QStringLiteral("src/toA"))) },
        fileUrl(dest), false);
    // Four rows are b.txt and the three visible arrivals. The hidden file arrives on disk too but
    // gets no row.
    ASSERT_TRUE(waitUntil([&] { return destination.items().size() == 4; }));
    EXPECT_TRUE(tree.exists(QStringLiteral("dest/.hidden")));
    // By size the link comes first with 5 bytes, then b.txt with 2 and a.txt with 1; the folder
    // precedes them whatever its size.
    QStringList names;
    for (const FileItem &item : destination.items())
        names << item.name;
    // Largest first, folders before all; the link's size is that of its text, "a.txt".
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("Folder"), QStringLiteral("toA"), QStringLiteral("b.txt"), QStringLiteral("a.txt") }));
    expectSameAfterReload(destination);

    // Moved away from the source's own pane.
    source.reload();
    // The drop was made on the other pane, so this one is reloaded to start from the true state:
    // c.txt and stay.txt remain visible.
    ASSERT_TRUE(waitUntil([&] { return source.items().size() == 2; }));
    source.setSelection({ fileUrl(tree.path(QStringLiteral("src/c.txt"))) });
    source.moveSelectionTo(fileUrl(dest));
    // Waits for the row to go and for the file to arrive, as either may be seen first.
    ASSERT_TRUE(waitUntil([&] { return source.items().size() == 1 && tree.exists(QStringLiteral("dest/c.txt")); }));
    EXPECT_EQ(source.items().first().name, QStringLiteral("stay.txt"));
    expectSameAfterReload(source);
}

// Only the names of the items that go are asked about: an item dropped back onto its own folder
// is passed over, though its name is there.
TEST(TransferDispatch, TheConflictQuestionNamesOnlyTheItemsThatGo)
{
    TempTree tree;
    const QString here = tree.writeFile(QStringLiteral("dest/here.txt"), "here");
    tree.writeFile(QStringLiteral("dest/taken.txt"), "old");
    const QString taken = tree.writeFile(QStringLiteral("src/taken.txt"), "new");
    const QString free = tree.writeFile(QStringLiteral("src/free.txt"), "free");
    const QUrl dest = fileUrl(tree.path(QStringLiteral("dest")));
    PaneViewModel pane;
    showFolder(pane, tree.path(QStringLiteral("dest")), 2);

    pane.dropItems({ fileUrl(here), fileUrl(free) }, dest, false);
    // Wait for the check to end before testing that there is no question; until then a missing
    // prompt could just mean that it has not come yet.
    ASSERT_TRUE(waitUntil([&] { return pane.transferChecksRunning() == 0; }));
    EXPECT_FALSE(pane.conflictPrompt().has_value());
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/free.txt")); }));

    pane.dropItems({ fileUrl(here), fileUrl(taken) }, dest, false);
    ASSERT_TRUE(waitUntil([&] { return pane.conflictPrompt().has_value(); }));
    // here.txt also exists in dest, but it is already at home and is not transferred, so there is
    // nothing to ask about it.
    EXPECT_EQ(pane.conflictPrompt()->names, QStringList { QStringLiteral("taken.txt") });
    pane.resolveConflict(FileConflictPolicy::replace);
    ASSERT_TRUE(waitUntil([&] { return !tree.exists(QStringLiteral("src/taken.txt")); }));
    // The source's name disappears before the operation has reported its end. Waiting for the
    // progress center lets the listing of dest below show the final state, without a leftover of
    // the replaced file.
    ASSERT_TRUE(waitUntil([&] { return !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(tree.read(QStringLiteral("dest/taken.txt")), "new");
    EXPECT_EQ(tree.read(QStringLiteral("dest/here.txt")), "here");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))),
        (QStringList { QStringLiteral("free.txt"), QStringLiteral("here.txt"), QStringLiteral("taken.txt") }));
}

// An answer belongs to its own copy: two copies answered differently and waiting in the queue
// together each act on their own names with their own answer.
TEST(TransferDispatch, CopiesWaitingTogetherKeepTheirOwnAnswers)
{
    TempTree tree;
    for (const QString &name : { QStringLiteral("a.txt"), QStringLiteral("b.txt") }) {
        // The same names with different contents on both sides, so that each file in dest shows
        // which answer was applied to it.
        tree.writeFile(QStringLiteral("src/") + name, "new");
        tree.writeFile(QStringLiteral("dest/") + name, "old");
    }
    const QUrl dest = fileUrl(tree.path(QStringLiteral("dest")));
    PaneViewModel pane;
    showFolder(pane, tree.path(QStringLiteral("src")), 2);
    FileOperationQueue &queue = FileOperationQueue::shared();
    // Paused before the first copy, so that both are answered before either runs. Otherwise the
    // first could finish before the second was asked about.
    queue.setPaused(true);
    // The queue is shared with the other tests, and a failed ASSERT returns early. The guard lifts
    // the pause on that path too.
    const auto resume = qScopeGuard([&] { queue.setPaused(false); });
    std::optional<bool> first;
    std::optional<bool> second;
    // The completion keeps a reference to done, which is written long after this lambda has
    // returned, so first and second must live until both copies are finished.
    const auto copy = [&](const QString &name, FileConflictPolicy answer, std::optional<bool> &done) {
        pane.setSelection({ fileUrl(tree.path(QStringLiteral("src/") + name)) });
        pane.copySelectionTo(dest, [&done](bool success) { done = success; });
        ASSERT_TRUE(waitUntil([&] { return pane.conflictPrompt().has_value(); }));
        EXPECT_EQ(pane.conflictPrompt()->names, QStringList { name });
        pane.resolveConflict(answer);
    };
    copy(QStringLiteral("a.txt"), FileConflictPolicy::replace, first);
    copy(QStringLiteral("b.txt"), FileConflictPolicy::skip, second);
    EXPECT_EQ(queue.queuedCount(), 2);

    queue.setPaused(false);
    queue.startEligibleOperations();
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && second.has_value(); }));
    // Were the two answers exchanged or the last one used for both, at least one of these two
    // contents would differ.
    EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "new");
    EXPECT_EQ(tree.read(QStringLiteral("dest/b.txt")), "old");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))),
        (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
}

TEST(TransferDispatch, CopyIntoItsOwnFolderAsksThenKeepsBoth)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);
    pane.setSelection({ fileUrl(tree.path(QStringLiteral("a.txt"))) });
    std::optional<bool> result;
    pane.copySelectionTo(fileUrl(tree.path()), [&](bool success) { result = success; });
    ASSERT_TRUE(waitUntil([&] { return pane.conflictPrompt().has_value(); }));
    EXPECT_EQ(pane.conflictPrompt()->names, QStringList { QStringLiteral("a.txt") });

    pane.resolveConflict(FileConflictPolicy::keepBoth);
    // The prompt is cleared inside the call, while the copy itself ends later and reports through
    // the completion.
    EXPECT_FALSE(pane.conflictPrompt().has_value());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(tree.read(QStringLiteral("a 2.txt")), "a");

    // Dismissing transfers nothing and calls no completion.
    result.reset();
    // The earlier result was reset, so a value here could only come from this copy. With a 2.txt
    // already there, the next free name would be a 3.txt, which must not appear.
    pane.copySelectionTo(fileUrl(tree.path()), [&](bool success) { result = success; });
    ASSERT_TRUE(waitUntil([&] { return pane.conflictPrompt().has_value(); }));
    pane.dismissConflictPrompt();
    EXPECT_FALSE(pane.conflictPrompt().has_value());
    EXPECT_FALSE(tree.exists(QStringLiteral("a 3.txt")));
    EXPECT_FALSE(result.has_value());
}

// A folder goes into a sibling whose name begins with its own ("Folder" into "Folder 2") by every
// way a transfer starts; a copy dropped onto its own folder asks about the name, then keeps both.
TEST(TransferDispatch, AFolderGoesIntoASiblingWhoseNameBeginsWithItsOwn)
{
    const struct {
        const char *way;
        // Each way gets the same pane, folder and destination, and moves says whether the source
        // must be gone afterwards.
        std::function<void(PaneViewModel &, const QUrl &folder, const QUrl &destination)> transfer;
        bool moves;
    } ways[] = {
        { "copy",
            [](PaneViewModel &pane, const QUrl &folder, const QUrl &destination) {
                pane.setSelection({ folder });
                pane.copySelectionTo(destination);
            },
            false },
        { "move",
            [](PaneViewModel &pane, const QUrl &folder, const QUrl &destination) {
                pane.setSelection({ folder });
                pane.moveSelectionTo(destination);
            },
            true },
        { "drop copy",
            [](PaneViewModel &pane, const QUrl &folder, const QUrl &destination) {
                pane.dropItems({ folder }, destination, true);
            },
            false },
        { "drop move",
            [](PaneViewModel &pane, const QUrl &folder, const QUrl &destination) {
                pane.dropItems({ folder }, destination, false);
            },
            true },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        TempTree tree;
        tree.writeFile(QStringLiteral("Folder/inner"), "i");
        tree.makeFolder(QStringLiteral("Folder 2"));
        PaneViewModel pane;
        showFolder(pane, tree.path(), 2);
        way.transfer(
            pane, fileUrl(tree.path(QStringLiteral("Folder"))), fileUrl(tree.path(QStringLiteral("Folder 2"))));
        // The path of Folder is a textual prefix of that of Folder 2. A test for "inside itself"
        // that ignored the separator after the name would refuse this transfer.
        ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("Folder 2/Folder/inner")); }));
        // In a move the copy can be visible before the source has gone, so the source is looked at
        // only when nothing runs any more.
        ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));
        EXPECT_EQ(tree.exists(QStringLiteral("Folder/inner")), !way.moves);
        EXPECT_FALSE(pane.errorMessage().has_value()) << pane.errorMessage().value_or(QString()).toStdString();
    }

    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);
    // A copy dropped onto the item's own folder is a real request, unlike a move there, which is
    // passed over.
    pane.dropItems({ fileUrl(tree.path(QStringLiteral("a.txt"))) }, fileUrl(tree.path()), true);
    ASSERT_TRUE(waitUntil([&] { return pane.conflictPrompt().has_value(); }));
    EXPECT_EQ(pane.conflictPrompt()->names, QStringList { QStringLiteral("a.txt") });
    pane.resolveConflict(FileConflictPolicy::keepBoth);
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("a 2.txt")); }));
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(tree.read(QStringLiteral("a 2.txt")), "a");
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "a");
}
