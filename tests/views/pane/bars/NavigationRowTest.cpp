/*
 * Checks the row above a pane that holds the history buttons, the path's crumbs and the favourites
 * star. Each test puts a pane on a folder first, then builds the row on that pane, clicks its
 * buttons and compares the pane's location, the crumbs or the favourites store with what the click
 * should have done. Navigation and scrolling may finish later, so the tests wait for them where
 * needed.
 */
#include "views/pane/bars/PaneNavigationRow.h"

#include "core/FavoritesStore.h"
#include "views/pane/bars/IconButtonStyle.h"
#include "views/pane/bars/PanePathBar.h"

#include "views/pane/PaneViewFixture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(PaneNavigationRow, HistoryButtonsFollowThePane)
{
    TabsFixture shell;
    shell.tree.makeFolder(QStringLiteral("top/inner"));
    PaneViewModel &pane = shell.left();
    // The one item expected is the folder "inner".
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("top")), 1));
    FavoritesStore favorites;
    PaneNavigationRow row(pane, favorites, shell.tabs);
    for (QToolButton *button : { row.backButton(), row.forwardButton(), row.upButton(), row.refreshButton() }) {
        EXPECT_EQ(button->style(), IconButtonStyle::shared());
        EXPECT_EQ(button->toolTip(), button->text());
        EXPECT_GE(button->sizeHint().width(), IconButtonStyle::minimumSide);
    }
    EXPECT_TRUE(row.backButton()->isEnabled()); // the home folder before
    EXPECT_FALSE(row.forwardButton()->isEnabled());

    row.upButton()->click();
    // The back click must come after the pane has moved up, or there would be no step from "top"
    // to undo.
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(shell.tree.path()); }));
    row.backButton()->click();
    EXPECT_EQ(pane.currentURL(), fileURL(shell.tree.path(QStringLiteral("top"))));
    // Going back leaves the parent folder ahead in the history.
    EXPECT_TRUE(row.forwardButton()->isEnabled());
    EXPECT_EQ(row.pathBar()->componentButtons().last()->text(), QStringLiteral("top"));

    // The root has no parent, so there is nowhere to go up to.
    pane.navigate(QUrl::fromLocalFile(QStringLiteral("/")));
    EXPECT_FALSE(row.upButton()->isEnabled());
}

TEST(PaneNavigationRow, ALongPathKeepsTheCurrentFolderInView)
{
    TabsFixture shell;
    const QString deep = QStringLiteral("first folder/second folder/third folder/the current folder");
    shell.tree.makeFolder(deep);
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(deep), 0));
    FavoritesStore favorites;
    PaneNavigationRow row(pane, favorites, shell.tabs);
    // Too narrow for the whole path, so part of the crumbs has to be scrolled out of view.
    row.resize(360, row.sizeHint().height());
    row.show();
    // Positions are worth comparing only after the window is up and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    // The path bar's parent is the area that clips it. The crumb is mapped into that area and must
    // lie in it entirely; a part that is cut off counts as not in view.
    const auto inView = [&](QToolButton *crumb) {
        QWidget *viewport = row.pathBar()->parentWidget();
        const QRect shown(crumb->mapTo(viewport, QPoint(0, 0)), crumb->size());
        return viewport->rect().contains(shown);
    };
    EXPECT_TRUE(waitUntil([&] { return inView(row.pathBar()->componentButtons().last()); }));
    // Proves that the path really overflows; if it all fitted, the check before this one would
    // hold without any scrolling.
    EXPECT_FALSE(inView(row.pathBar()->componentButtons().first()));

    // Going up rebuilds the crumbs; the new current folder is the one in view.
    row.upButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        return pane.currentURL() == fileURL(shell.tree.path(QStringLiteral("first folder/second folder/third folder")));
    }));
    EXPECT_TRUE(waitUntil([&] {
        // Fetched again on each try, because the rebuild replaces the buttons and a kept pointer
        // could refer to a deleted one.
        QToolButton *last = row.pathBar()->componentButtons().last();
        return last->text() == QStringLiteral("third folder") && inView(last);
    }));
}

TEST(PaneNavigationRow, StarAddsAndRemovesTheFolderFromFavorites)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 0));
    FavoritesStore favorites;
    // A favourite is there from the start, so the test can see that the new one is added at the
    // end and that removing it leaves the other in place.
    favorites.add(QUrl::fromLocalFile(QStringLiteral("/")));
    PaneNavigationRow row(pane, favorites, shell.tabs);
    EXPECT_TRUE(row.favoriteButton()->isVisibleTo(&row));
    EXPECT_FALSE(row.disconnectButton()->isVisibleTo(&row));
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Add this folder to Favorites"));

    row.favoriteButton()->click();
    // The row writes to the store it was given, so the store is what gets checked, along with the
    // tooltip that names the next action.
    EXPECT_EQ(favorites.favorites().last(), fileURL(shell.tree.path()));
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Remove this folder from Favorites"));
    row.favoriteButton()->click();
    EXPECT_FALSE(favorites.contains(fileURL(shell.tree.path())));
    EXPECT_EQ(favorites.favorites().size(), 1);
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Add this folder to Favorites"));
}
