/*
 * Drives a pane's command bar on real folders and checks when its commands are enabled or shown,
 * which way the move arrow points and what its New menu does. The tests change selection, location
 * and pane order on the models and read the buttons back, so they cover the updates that run from
 * model to bar. The fixture lists both panes before a test builds a view. The tab decides which
 * folder is the other pane's destination, and one test asks it directly.
 */
#include "views/pane/bars/PaneCommandBar.h"

#include "views/pane/FilePaneView.h"
#include "views/pane/bars/CommandButton.h"

#include "views/pane/PaneViewFixture.h"

#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Puts the left pane on a folder with two files and the right one on an empty folder; the counts
// given to showFolder match. The checks are EXPECT because a failing ASSERT returns from its
// function, which a constructor does not allow.
struct CommandBarFixture : TabsFixture {
    CommandBarFixture()
    {
        tree.writeFile(QStringLiteral("left/a.txt"), "a");
        tree.writeFile(QStringLiteral("left/b.txt"), "b");
        tree.makeFolder(QStringLiteral("right"));
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("left")), 2));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("right")), 0));
    }
    QUrl leftFile(const char *name) const { return fileURL(tree.path(QStringLiteral("left/") + QLatin1String(name))); }
};

} // namespace

TEST(PaneCommandBar, SelectionDecidesWhichCommandsAreEnabled)
{
    CommandBarFixture shell;
    FilePaneView view(shell.left(), true, true, false, true, {}, nullptr, &shell.tabs);
    PaneCommandBar &bar = *view.commandBar();
    // Reads the buttons anew at each call, in the order delete, copy, move.
    const auto states = [&] {
        return QList<bool> { bar.deleteButton()->isCommandEnabled(), bar.copyAcrossButton()->isCommandEnabled(),
            bar.moveAcrossButton()->isCommandEnabled() };
    };
    // The parentheses keep the commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(states(), (QList<bool> { false, false, false }));
    EXPECT_TRUE(bar.newButton()->isCommandEnabled());
    EXPECT_FALSE(bar.deleteButton()->isEnabled()); // disabled, not only dimmed

    shell.left().setSelection({ shell.leftFile("a.txt") });
    EXPECT_EQ(states(), (QList<bool> { true, true, true }));
    shell.left().setSelection({ shell.leftFile("a.txt"), shell.leftFile("b.txt") });
    EXPECT_EQ(states(), (QList<bool> { true, true, true }));
}

TEST(PaneCommandBar, AcrossCommandsNeedAUsableOtherPane)
{
    CommandBarFixture shell;
    FilePaneView view(shell.left(), true, true, false, true, {}, nullptr, &shell.tabs);
    PaneCommandBar &bar = *view.commandBar();
    // A selection is made first, so that the other pane alone decides what changes from here on.
    shell.left().setSelection({ shell.leftFile("a.txt") });
    ASSERT_TRUE(bar.copyAcrossButton()->isCommandEnabled());

    // Both panes on one folder (also spelled differently), or the other pane on This PC: shown
    // but disabled.
    shell.right().navigate(fileURL(shell.tree.path(QStringLiteral("right/../left/."))));
    // The right pane was empty before, so two items mean that the left folder's listing has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return shell.right().items().size() == 2; }));
    // The view itself is never shown, so isVisible() would be false here; isVisibleTo() tells
    // whether the button would appear along with the view.
    EXPECT_TRUE(bar.copyAcrossButton()->isVisibleTo(&view));
    EXPECT_FALSE(bar.copyAcrossButton()->isCommandEnabled());
    EXPECT_FALSE(bar.moveAcrossButton()->isCommandEnabled());
    ASSERT_TRUE(showFolder(shell.right(), shell.tree.path(QStringLiteral("right")), 0));
    // The left pane and its selection have not changed: the bar also follows the other pane.
    EXPECT_TRUE(bar.copyAcrossButton()->isCommandEnabled());
    shell.right().showThisPC();
    EXPECT_FALSE(bar.copyAcrossButton()->isCommandEnabled());

    // A single-pane tab hides both.
    shell.tab().setDualPane(false);
    EXPECT_FALSE(bar.copyAcrossButton()->isVisibleTo(&view));
    EXPECT_FALSE(bar.moveAcrossButton()->isVisibleTo(&view));
    EXPECT_FALSE(shell.tab().otherPane(shell.left()));
}

TEST(PaneCommandBar, MoveAcrossPointsTowardsTheOtherPane)
{
    CommandBarFixture shell;
    FilePaneView leftView(shell.left(), true, true, false, true, {}, nullptr, &shell.tabs);
    FilePaneView rightView(shell.right(), false, true, false, true, {}, nullptr, &shell.tabs);
    // The views were told different sides when built, and those arguments stay as they are when
    // the panes swap below; the arrow has to follow the tab's current order.
    EXPECT_EQ(leftView.commandBar()->moveAcrossButton()->label().systemImage, QStringLiteral("arrow.right.square"));
    EXPECT_EQ(rightView.commandBar()->moveAcrossButton()->label().systemImage, QStringLiteral("arrow.left.square"));
    // After the panes change sides, so do the arrows.
    shell.tab().swapPanes();
    EXPECT_EQ(leftView.commandBar()->moveAcrossButton()->label().systemImage, QStringLiteral("arrow.left.square"));
    EXPECT_EQ(rightView.commandBar()->moveAcrossButton()->label().systemImage, QStringLiteral("arrow.right.square"));
}

TEST(PaneCommandBar, OtherPaneDestinationIsAnExistingDifferentFolder)
{
    CommandBarFixture shell;
    const QString right = shell.tree.path(QStringLiteral("right"));
    // Each pane's destination is the folder that the opposite pane shows.
    ASSERT_EQ(shell.tab().otherPaneDestination(shell.left()), fileURL(right));
    EXPECT_EQ(shell.tab().otherPaneDestination(shell.right()), fileURL(shell.tree.path(QStringLiteral("left"))));
    // A pane of another tab has no other pane here.
    PaneViewModel stranger;
    EXPECT_FALSE(shell.tab().otherPaneDestination(stranger));
    // The other pane's folder deleted meanwhile: once that pane's listing says so (the disk is
    // not asked at each selection change), no destination, and Copy Across does nothing.
    ASSERT_TRUE(QDir(right).removeRecursively());
    shell.right().reload();
    ASSERT_TRUE(waitUntil([&] { return shell.right().listingFailed(); }));
    EXPECT_FALSE(shell.tab().otherPaneDestination(shell.left()));
    shell.left().setSelection({ shell.leftFile("a.txt") });
    // Called on the tab directly, past the button, so the command itself has to cope with having
    // no destination.
    shell.tab().copyAcross(shell.left());
    EXPECT_FALSE(shell.left().conflictPrompt());
    // The copy must not bring the deleted folder back.
    EXPECT_FALSE(QFileInfo::exists(right));
}

TEST(PaneCommandBar, NewMenuMakesATab)
{
    CommandBarFixture shell;
    FilePaneView view(shell.left(), true, true, false, true, {}, nullptr, &shell.tabs);
    QMenu *menu = view.commandBar()->newMenu();
    // Stays null when no entry has this text, and the assertion then stops the test before
    // trigger() is called on it.
    QAction *tab = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Tab"))
            tab = action;
    }
    ASSERT_TRUE(tab);
    const qsizetype before = shell.tabs.tabs().size();
    tab->trigger();
    EXPECT_EQ(shell.tabs.tabs().size(), before + 1);
    // The new tab is added at the end and becomes the selected one.
    EXPECT_EQ(shell.tabs.selectedID(), shell.tabs.tabs().last()->id());
    EXPECT_EQ(view.commandBar()->newButton()->toolTip(), QStringLiteral("New folder / tab"));
}
