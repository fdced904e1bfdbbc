/*
 * Checks renaming in a pane, both of a single item and of a batch: refused names, names already
 * taken, entries that fail, and undo and redo when the disk has changed in between. A rename that
 * moves something pushes a step on the shared UndoCenter, and the tests use the growth of that
 * stack or a message in the pane as the sign that the work off the GUI thread is done. An undo or
 * redo that cannot finish yields false, explains itself in the pane and keeps its step, so that it
 * can be repeated. The last test covers the request that starts a rename from the selection.
 */
#include "core/UndoCenter.h"
#include "pane/PaneEditTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PaneRename, RefusalsChangeNothing)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    tree.writeFile(QStringLiteral("b.txt"), "b");
    // A link without a target still occupies its name. A check that follows links would miss it,
    // and the rename could then replace the link.
    tree.makeLink(QStringLiteral("dangling"), tree.path(QStringLiteral("missing")));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 3);
    const FileItem a = listed(pane, QStringLiteral("a.txt"));
    const auto steps = UndoCenter::shared().undoStack().size();
    // An empty expectation means silence: renaming to the item's own name or to an empty name does
    // nothing and shows no message.
    const struct {
        QString newName;
        QString expected;
    } cases[] = {
        { QStringLiteral("a.txt"), QString() },
        { QString(), QString() },
        { QStringLiteral("b.txt"), QStringLiteral("\"b.txt\" already exists.") },
        { QStringLiteral("dangling"), QStringLiteral("\"dangling\" already exists.") },
        { QStringLiteral("x/y"), QStringLiteral("The file name is not valid.") },
        { QStringLiteral(".."), QStringLiteral("The file name is not valid.") },
    };
    for (const auto &c : cases) {
        // The wait below relies on this reset as well: with an old message in place it would end
        // at once, before the lookup had answered.
        pane.setErrorMessage(std::nullopt);
        pane.renameItem(a, c.newName);
        if (!c.expected.isEmpty()) { // a taken name is looked up off the GUI thread
            ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
        }
        EXPECT_EQ(message(pane), c.expected) << c.newName.toStdString();
    }
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "a");
    EXPECT_EQ(tree.read(QStringLiteral("b.txt")), "b");
    EXPECT_EQ(UndoCenter::shared().undoStack().size(), steps);

    pane.registerArchiveEditSession({ url(tree.path(QStringLiteral("x.zip"))), url(tree.path()), {} });
    pane.renameItem(a, QStringLiteral("c.txt"));
    EXPECT_EQ(message(pane),
        QStringLiteral("ZIP contents can only be changed by editing an existing file with Open or Open With."));
    EXPECT_TRUE(tree.exists(QStringLiteral("a.txt")));
}

TEST(PaneRename, RenameIsUndoneAndRedone)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "a");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);
    // The selection is filled so that its emptying can serve as the signal that the rename is
    // done: the old URL leaves it once the item has moved.
    pane.setSelection({ url(tree.path(QStringLiteral("a.txt"))) });
    pane.renameItem(listed(pane, QStringLiteral("a.txt")), QStringLiteral(" c.txt"));
    ASSERT_TRUE(waitUntil([&] { return pane.selection().isEmpty(); }));
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_EQ(tree.read(QStringLiteral(" c.txt")), "a") << "names are not trimmed";

    UndoCenter &undo = UndoCenter::shared();
    ASSERT_EQ(undo.undoStack().last().name, QStringLiteral("Rename"));
    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("a.txt") });
    // The new name taken meanwhile: the redo moves nothing, replaces nothing, says so and stays.
    tree.writeFile(QStringLiteral(" c.txt"), "new");
    // Taken after the undo, so the count includes the rename step that the refused redo has to
    // leave in place.
    const auto redoSteps = undo.redoStack().size();
    EXPECT_FALSE(awaitTask(undo.redo()));
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "a");
    EXPECT_EQ(tree.read(QStringLiteral(" c.txt")), "new");
    EXPECT_EQ(undo.redoStack().size(), redoSteps);
    EXPECT_TRUE(message(pane).startsWith(QStringLiteral("Redo could not rename all items:\na.txt: ")))
        << message(pane).toStdString();

    // Once the name is free again the same step goes through.
    QFile::remove(tree.path(QStringLiteral(" c.txt")));
    pane.setErrorMessage(std::nullopt);
    EXPECT_TRUE(awaitTask(undo.redo()));
    EXPECT_EQ(tree.read(QStringLiteral(" c.txt")), "a");
    EXPECT_FALSE(pane.errorMessage().has_value());
}

// A name that differs only in case, or one that hides the item, is a rename like any other.
TEST(PaneRename, ACaseOnlyOrHidingRenameMovesTheItemAndIsUndone)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("notes.txt"), "n");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 1);
    UndoCenter &undo = UndoCenter::shared();
    // Both rounds start from "notes.txt", so each has to restore that name on disk and in the pane
    // before the next begins.
    for (const QString &newName : { QStringLiteral("Notes.txt"), QStringLiteral(".notes.txt") }) {
        SCOPED_TRACE(newName.toStdString());
        const auto steps = undo.undoStack().size();
        pane.renameItem(listed(pane, QStringLiteral("notes.txt")), newName);
        ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1; }));
        EXPECT_FALSE(pane.errorMessage().has_value()) << message(pane).toStdString();
        EXPECT_EQ(entryNames(tree.path()), QStringList { newName });
        EXPECT_EQ(tree.read(newName), "n");
        ASSERT_TRUE(awaitTask(undo.undo()));
        EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("notes.txt") });
        // The pane may still hold the rows from before the undo, and the next round looks
        // "notes.txt" up among them. The size is tested first because first() must not be called
        // on an empty list.
        pane.reload();
        ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 1 && pane.items().first().name == "notes.txt"; }));
    }
}

// An entry whose rename fails after its free name was found (longer than a name may be) gives its
// line; the undo step holds only what moved, so undoing it goes through without a word.
TEST(PaneRename, ABatchEntryThatFailsToMoveIsLeftOutOfTheUndoStep)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), "A");
    tree.writeFile(QStringLiteral("b"), "B");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 2);
    UndoCenter &undo = UndoCenter::shared();
    const auto steps = undo.undoStack().size();
    // Longer than the 255 bytes that common Linux file systems allow, so the name passes the
    // search for a free one and fails in the move itself.
    const QString tooLong(300, QLatin1Char('x'));

    pane.batchRename({ { url(tree.path(QStringLiteral("a"))), tooLong } });
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_EQ(message(pane), QStringLiteral("a: File name too long"));
    EXPECT_EQ(undo.undoStack().size(), steps) << "nothing moved, no step";

    pane.setErrorMessage(std::nullopt);
    // One entry fails and one moves, which gives both a message line and an undo step. The step is
    // waited for, and the message is already there by then.
    pane.batchRename({ { url(tree.path(QStringLiteral("a"))), tooLong },
        { url(tree.path(QStringLiteral("b"))), QStringLiteral("c") } });
    ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1; }));
    EXPECT_EQ(message(pane), QStringLiteral("a: File name too long"));
    EXPECT_EQ(entryNames(tree.path()), (QStringList { QStringLiteral("a"), QStringLiteral("c") }));
    pane.setErrorMessage(std::nullopt);
    // A step that also held the failed entry would look for an item under the 300-character name
    // and report it; success without a message shows that it holds only the move from "b" to "c".
    EXPECT_TRUE(awaitTask(undo.undo()));
    EXPECT_FALSE(pane.errorMessage().has_value()) << message(pane).toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("a")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("b")), "B");
    EXPECT_EQ(undo.undoStack().size(), steps);
}

TEST(PaneRename, BatchReportsItsLinesAndUndoesOnlyWhatMoved)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), "A");
    tree.writeFile(QStringLiteral("b"), "B");
    PaneViewModel pane;
    showFolder(pane, tree.path(), 2);
    UndoCenter &undo = UndoCenter::shared();
    const auto steps = undo.undoStack().size();

    // Every entry fails: no undo step, yet the selection is cleared and the lines are shown.
    pane.setSelection({ url(tree.path(QStringLiteral("a"))) });
    pane.batchRename({ { url(tree.path(QStringLiteral("a"))), QStringLiteral(".") },
        { url(tree.path(QStringLiteral("b"))), QStringLiteral("x/y") } });
    // No wait is needed, since invalid names are reported within the call. The lines follow the
    // order of the entries and are joined by a line break.
    EXPECT_EQ(message(pane), QStringLiteral("a: invalid file name\nb: invalid file name"));
    EXPECT_TRUE(pane.selection().isEmpty());
    EXPECT_EQ(undo.undoStack().size(), steps);

    pane.setErrorMessage(std::nullopt);
    // The two entries ask for a swap and are handled in order. While "b" still exists, "a" has to
    // settle for "b 2"; that frees "a", so the second entry gets exactly the name it asked for.
    pane.batchRename({ { url(tree.path(QStringLiteral("a"))), QStringLiteral("b") },
        { url(tree.path(QStringLiteral("b"))), QStringLiteral("a") } });
    ASSERT_TRUE(waitUntil([&] { return undo.undoStack().size() == steps + 1; }));
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_EQ(tree.read(QStringLiteral("b 2")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("a")), "B");
    ASSERT_EQ(undo.undoStack().size(), steps + 1);
    EXPECT_EQ(undo.undoStack().last().name, QStringLiteral("Batch Rename"));

    // One renamed item gone: the undo brings back what it can, names what it cannot, and the
    // step stays on top; the repeat passes over what already went back.
    QFile::rename(tree.path(QStringLiteral("b 2")), tree.path(QStringLiteral("elsewhere")));
    // The item now called "a" can go back to "b", but "b 2" is no longer there to become "a"
    // again. One missing item is enough for the undo to yield false.
    EXPECT_FALSE(awaitTask(undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("b")), "B");
    EXPECT_TRUE(message(pane).startsWith(QStringLiteral("Undo could not rename all items back:\nb 2: ")))
        << message(pane).toStdString();
    ASSERT_EQ(undo.undoStack().size(), steps + 1);
    EXPECT_EQ(undo.undoStack().last().name, QStringLiteral("Batch Rename"));
    QFile::rename(tree.path(QStringLiteral("elsewhere")), tree.path(QStringLiteral("b 2")));
    pane.setErrorMessage(std::nullopt);
    // With "b 2" in place again, the repeat moves it back to "a". The entry for "b" adds no line,
    // although its item is no longer under the new name.
    EXPECT_TRUE(awaitTask(undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("a")), "A");
    EXPECT_EQ(tree.read(QStringLiteral("b")), "B");
    EXPECT_FALSE(pane.errorMessage().has_value());
    EXPECT_EQ(undo.undoStack().size(), steps);
}

TEST(PaneRename, RenameRequestNeedsExactlyOneSelectedItem)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"));
    tree.writeFile(QStringLiteral("b"));
    PaneViewModel pane;
    showFolder(pane, tree.path(), 2);
    // Nothing is selected yet, and after selectAll there are two items; in neither case is a
    // request made.
    pane.beginRenameSelection();
    EXPECT_FALSE(pane.renameRequest().has_value());
    pane.selectAll();
    pane.beginRenameSelection();
    EXPECT_FALSE(pane.renameRequest().has_value());
    pane.setSelection({ url(tree.path(QStringLiteral("b"))) });
    pane.beginRenameSelection();
    // An ASSERT, because the next line dereferences the optional. The second item is the selected
    // one, so a request that simply took the first row would be noticed.
    ASSERT_TRUE(pane.renameRequest().has_value());
    EXPECT_EQ(pane.renameRequest()->name, QStringLiteral("b"));
}
