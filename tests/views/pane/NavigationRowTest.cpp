/*
 * Drives the pane's navigation row through its own buttons and reads the effects back from the
 * pane, the path bar and the favourites store. Each test first shows a folder of the fixture's
 * tree in the left pane and only then builds the row on it, so the buttons start from a known
 * location and history.
 */
#include "views/pane/PaneNavigationRow.h"

#include "core/FavoritesStore.h"
#include "views/pane/IconButtonStyle.h"
#include "views/pane/PanePathBar.h"

#include "PaneViewFixture.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(PaneNavigationRow, HistoryButtonsFollowThePane)
{
    TabsFixture shell;
    shell.tree.makeFolder(QStringLiteral("top/inner"));
    PaneViewModel &pane = shell.left();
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
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(shell.tree.path()); }));
    // Going up is awaited, but this step back is checked right after the click, so currentURL()
    // has to change within the click itself.
    row.backButton()->click();
    EXPECT_EQ(pane.currentURL(), fileURL(shell.tree.path(QStringLiteral("top"))));
    EXPECT_TRUE(row.forwardButton()->isEnabled());
    EXPECT_EQ(row.pathBar()->componentButtons().last()->text(), QStringLiteral("top"));

    // The root has no parent, so the up button must be off as soon as navigate() returns.
    pane.navigate(QUrl::fromLocalFile(QStringLiteral("/")));
    EXPECT_FALSE(row.upButton()->isEnabled());
}

TEST(PaneNavigationRow, StarAddsAndRemovesTheFolderFromFavorites)
{
    TabsFixture shell;
    PaneViewModel &pane = shell.left();
    ASSERT_TRUE(showFolder(pane, shell.tree.path(), 0));
    FavoritesStore favorites;
    // With the root stored beforehand, last() shows that the star appends its folder, and the
    // final size of 1 shows that the second click takes out that folder alone.
    favorites.add(QUrl::fromLocalFile(QStringLiteral("/")));
    PaneNavigationRow row(pane, favorites, shell.tabs);
    EXPECT_TRUE(row.favoriteButton()->isVisibleTo(&row));
    EXPECT_FALSE(row.disconnectButton()->isVisibleTo(&row));
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Add this folder to Favorites"));

    row.favoriteButton()->click();
    EXPECT_EQ(favorites.favorites().last(), fileURL(shell.tree.path()));
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Remove this folder from Favorites"));
    row.favoriteButton()->click();
    EXPECT_FALSE(favorites.contains(fileURL(shell.tree.path())));
    EXPECT_EQ(favorites.favorites().size(), 1);
    EXPECT_EQ(row.favoriteButton()->toolTip(), QStringLiteral("Add this folder to Favorites"));
}
