/*
 * Exercises the pane view with real mouse events on two panes side by side, then inside the
 * window's own content and shared command bar. A click or a model call starts an operation, and
 * the tests wait until the panes' listings show its result before they compare names, selections
 * and file contents. Activation is followed the same way, from a press in a pane through its
 * callback to the tab and back to the views. The undo history outlives a single test, so the
 * delete test has to pick out its own step.
 */
#include "views/pane/FilePaneView.h"

#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"

#include "core/UndoCenter.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/bars/PaneNavigationRow.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"

#include "PaneViewFixture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both folders hold a "report.txt" but with different contents, so copying across meets a conflict
// and the contents tell afterwards which file is which.
struct TwoPanes : TabsFixture {
    TwoPanes()
    {
        tree.writeFile(QStringLiteral("left/report.txt"), "fresh");
        tree.writeFile(QStringLiteral("right/report.txt"), "older");
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("left")), 1));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("right")), 1));
        window.resize(1000, 600);
        auto *layout = new QHBoxLayout(&window);
        // The callback only tells the tab which pane is active. The view's own active state is
        // separate and changes through `setActive()`, which nothing in this fixture calls.
        leftView = new FilePaneView(
            left(), true, true, false, true, [this] { tab().setActivePane(0); }, &window, &tabs);
        rightView = new FilePaneView(
            right(), false, true, false, true, [this] { tab().setActivePane(1); }, &window, &tabs);
        layout->addWidget(leftView);
        layout->addWidget(rightView);
        window.show();
    }
    QStringList rightRows() const
    {
        QStringList names;
        // Reads the rows of the list's model rather than the pane's items, so a test sees what the
        // list shows, in row order.
        const FileListModel &model = rightView->listView()->listModel();
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.item(row).name;
        return names;
    }

    // Owns both views below, and is destroyed before the tabs and models of the base that they
    // use.
    QWidget window;
    FilePaneView *leftView;
    FilePaneView *rightView;
};

QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
}

} // namespace

TEST(FilePaneView, CopyAcrossKeepBothShowsBothFilesInTheOtherPane)
{
    TwoPanes shell;
    // The user clicks the row, then Copy Across.
    PaneListView *list = shell.leftView->listView();
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_EQ(shell.left().selection().size(), 1);
    CommandButton *copyAcross = shell.leftView->commandBar()->copyAcrossButton();
    ASSERT_TRUE(copyAcross->isEnabled());
    QTest::mouseClick(copyAcross, Qt::LeftButton);

    // The names are looked up off the GUI thread, then the question opens.
    ASSERT_TRUE(waitUntil([&] { return shell.leftView->dialogs()->conflictDialog() != nullptr; }));
    QMessageBox *box = shell.leftView->dialogs()->conflictDialog();
    EXPECT_TRUE(box->text().contains(QStringLiteral("Duplicates found")));
    QTest::mouseClick(buttonTitled(box, QStringLiteral("Keep both (rename new copies)")), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return shell.rightRows().size() == 2; }));
    // The comparison includes the row order, with the numbered copy first.
    EXPECT_EQ(shell.rightRows(), (QStringList { "report 2.txt", "report.txt" }));
    // The contents show that the older file kept its name, the copy took the new one, and the
    // source stayed where it was.
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/report.txt")), "older");
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/report 2.txt")), "fresh");
    EXPECT_EQ(shell.tree.read(QStringLiteral("left/report.txt")), "fresh");
}

TEST(FilePaneView, MoveAcrossSelectsTheMovedItemsInTheOtherPane)
{
    TwoPanes shell;
    shell.tree.writeFile(QStringLiteral("left/plan.md"), "p");
    shell.left().reload();
    // The file was written after the first listing, so the pane has to list it before it can be
    // selected.
    ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 2; }));
    shell.left().setSelection({ fileURL(shell.tree.path(QStringLiteral("left/plan.md"))) });
    QTest::mouseClick(shell.leftView->commandBar()->moveAcrossButton(), Qt::LeftButton);
    const QUrl moved = fileURL(shell.tree.path(QStringLiteral("right/plan.md")));
    // Waits for the selection, not just the row: it must hold the item's URL in its new folder.
    ASSERT_TRUE(waitUntil([&] { return shell.right().selection() == QSet<QUrl> { moved }; }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("left/plan.md")));
    EXPECT_EQ(shell.rightView->listView()->selectedURLs(), QSet<QUrl> { moved });
}

TEST(FilePaneView, ADropMovedOutOfOnePaneLeavesItsListing)
{
    // The drop runs in the pane that receives it; the pane the items came from has to list again,
    // and so does a pane of another tab showing either folder.
    TwoPanes shell;
    shell.tree.writeFile(QStringLiteral("left/plan.md"), "p");
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 2; }));
    // These references stay with the first tab's panes after another tab is opened below.
    PaneViewModel &left = shell.left();
    PaneViewModel &right = shell.right();
    shell.tabs.newTab();
    PaneViewModel &elsewhere = *shell.tabs.tabs().last()->leftPane();
    // Lists the folder with one item before the drop, so the count of two at the end proves that
    // this pane listed again.
    ASSERT_TRUE(showFolder(elsewhere, shell.tree.path(QStringLiteral("right")), 1));

    // With false as the last argument the drop moves the file: it leaves the left listing below.
    right.dropItems({ fileURL(shell.tree.path(QStringLiteral("left/plan.md"))) },
        fileURL(shell.tree.path(QStringLiteral("right"))), false);
    ASSERT_TRUE(waitUntil([&] { return shell.rightRows().contains(QStringLiteral("plan.md")); }));
    ASSERT_TRUE(waitUntil([&] { return left.items().size() == 1; }));
    EXPECT_EQ(left.items().first().name, QStringLiteral("report.txt"));
    ASSERT_TRUE(waitUntil([&] { return elsewhere.items().size() == 2; }));
}

TEST(FilePaneView, DeleteConfirmedGoesToTheTrashAndUndoBringsItBack)
{
    TwoPanes shell;
    UndoCenter &undo = UndoCenter::shared();
    // Notes the newest undo step, or 0 when there is none. If an earlier test left step 7 on top,
    // the wait further down goes on until the last id is no longer 7.
    const quint64 newestBefore = undo.undoStack().isEmpty() ? 0 : undo.undoStack().last().id;
    shell.left().setSelection({ fileURL(shell.tree.path(QStringLiteral("left/report.txt"))) });
    QTest::mouseClick(shell.leftView->commandBar()->deleteButton(), Qt::LeftButton);
    // Read without waiting: the question must be up by the time the click returns.
    QMessageBox *box = shell.leftView->dialogs()->deleteDialog();
    ASSERT_TRUE(box);
    QTest::mouseClick(buttonTitled(box, QStringLiteral("Move to Trash")), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return shell.left().items().isEmpty(); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("left/report.txt")));
    // Compares the whole trash folder, so this holds only if nothing else was left in it.
    EXPECT_EQ(entryNames(trashFolder()), QStringList { "report.txt" });
    EXPECT_EQ(shell.leftView->listView()->model()->rowCount(), 0);

    // The step of this Trash, not one an earlier test of the process left.
    ASSERT_TRUE(waitUntil([&] { return undo.canUndo() && undo.undoStack().last().id != newestBefore; }));
    // Undoes by id, and waits for the task to end before looking at the disk.
    ASSERT_TRUE(awaitTask(undo.undoStep(undo.undoStack().last().id)));
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("left/report.txt")); }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("left/report.txt")), "fresh");
    EXPECT_TRUE(entryNames(trashFolder()).isEmpty());
}

TEST(FilePaneView, PressOrSelectionInTheInactivePaneActivatesItOnceAfterTheEvent)
{
    TwoPanes shell;
    int requests = 0;
    // Both callbacks only count, into one shared counter, so a request from either view shows up
    // in the checks below.
    FilePaneView inactive(
        shell.right(), false, false, false, true, [&] { ++requests; }, nullptr, &shell.tabs);
    FilePaneView active(
        shell.left(), true, false, false, true, [&] { ++requests; }, nullptr, &shell.tabs);
    inactive.resize(500, 400);
    active.resize(500, 400);
    inactive.show();
    active.show();

    // The press on a row of the inactive pane still selects the row; the request comes after it.
    PaneListView *list = inactive.listView();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    // No events have been processed since the press, so a count of 0 here proves the request is
    // put off, while the selection is already made.
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(shell.right().selection().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return requests >= 1; }));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    // Taken after the release and after pending events have run, so that a late request from this
    // click is not blamed on the next one.
    const int afterPress = requests;

    // A press in the navigation row of the active pane asks for nothing.
    QTest::mouseClick(active.navigationRow()->refreshButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, afterPress);

    // Clearing the inactive pane's selection asks nothing; selecting by an operation asks.
    requests = 0;
    shell.right().setSelection({});
    // Requests arrive through the event loop; without this call a count of 0 would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);
    // The URLs given to `reload()` are selected once the folder is listed, which stands for a
    // selection made by an operation and not by a press.
    shell.right().reload({ fileURL(shell.tree.path(QStringLiteral("right/report.txt"))) });
    ASSERT_TRUE(waitUntil([&] { return requests > 0; }));
}

TEST(FilePaneView, SharedCommandBarShowsOnlyTheBarAndTheCardFollowsActivation)
{
    TwoPanes shell;
    // The third flag makes this a bar-only view: it has a command bar but builds no navigation
    // row, list or dialogs.
    FilePaneView bar(
        shell.left(), false, true, true, false, [] {}, nullptr, &shell.tabs);
    EXPECT_TRUE(bar.commandBar());
    EXPECT_FALSE(bar.navigationRow());
    EXPECT_FALSE(bar.listView());
    EXPECT_FALSE(bar.dialogs());

    EXPECT_EQ(shell.leftView->activeness(), 1.0);
    EXPECT_EQ(shell.rightView->activeness(), 0.0);
    shell.leftView->setActive(false);
    shell.rightView->setActive(true);
    // Activeness reaches its new value some time after `setActive()`, and must end at exactly 1.0
    // and 0.0.
    ASSERT_TRUE(waitUntil([&] { return shell.rightView->activeness() == 1.0 && shell.leftView->activeness() == 0.0; }));

    // Switching to the gallery turns the info panel on; leaving it changes nothing.
    shell.left().setShowInfoPanel(false);
    shell.left().setViewMode(ViewMode::gallery);
    EXPECT_TRUE(shell.left().showInfoPanel());
    shell.left().setShowInfoPanel(false);
    shell.left().setViewMode(ViewMode::list);
    EXPECT_FALSE(shell.left().showInfoPanel());
    EXPECT_GE(shell.leftView->minimumWidth(), FilePaneView::minimumPaneWidth);
}

TEST(FilePaneView, TheWindowBuildsItsPaneSlotsAndCommandBarFromThePaneView)
{
    TwoPanes shell;
    ThemeManager theme;
    AppearanceSettings settings;
    // Has to come before the content and the bar are built, since they get their pane views from
    // what is registered here.
    FilePaneView::registerWithWindow();
    {
        TabContentView content(shell.tab(), theme, settings);
        SharedCommandBar bar(shell.tab());
        auto *left = qobject_cast<FilePaneView *>(content.leftView());
        auto *right = qobject_cast<FilePaneView *>(content.rightView());
        ASSERT_TRUE(left && right);
        // Compares addresses: the window's view must work on the tab's own pane model, not on
        // another one.
        EXPECT_EQ(&left->vm(), &shell.left());
        EXPECT_TRUE(left->isActive() && left->usesRoundedChrome() && !left->showsCommandBar());
        EXPECT_FALSE(right->isActive());
        auto *commands = bar.findChild<FilePaneView *>();
        ASSERT_TRUE(commands);
        EXPECT_TRUE(commands->commandBarOnly());
        EXPECT_EQ(&commands->vm(), &shell.left());

        // A press in the right pane makes the right side active; the window updates the views in
        // place and moves the shared command bar to the right pane.
        content.resize(900, 500);
        content.show();
        QTest::mouseClick(right->navigationRow()->refreshButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return shell.tab().activePane() == 1; }));
        // The same pointer as before the click, so the view was updated and not rebuilt.
        EXPECT_EQ(content.rightView(), right);
        EXPECT_TRUE(right->isActive());
        EXPECT_FALSE(left->isActive());
        ASSERT_TRUE(waitUntil([&] {
            // Looked up anew on each try, because the bar may replace its view when it moves to
            // the other pane; `commands` from above must not be used here.
            auto *now = bar.findChild<FilePaneView *>();
            return now && &now->vm() == &shell.right();
        }));

        // One pane: square chrome.
        shell.tab().setDualPane(false);
        auto *single = qobject_cast<FilePaneView *>(content.leftView());
        ASSERT_TRUE(single);
        EXPECT_FALSE(single->usesRoundedChrome());
    }
    // The builder outlives this test, so it is cleared for later ones, after the inner scope has
    // destroyed the content and the bar.
    PaneViewFactory::setBuilder({});
}
