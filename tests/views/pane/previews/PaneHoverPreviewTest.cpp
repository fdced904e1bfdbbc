#include "app/AppearanceSettings.h"
#include "pane/FolderHoverPreviewStore.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneIconGrid.h"
#include "views/pane/items/PaneListView.h"
#include "views/pane/previews/FolderHoverPresenter.h"
#include "views/pane/previews/FolderHoverPreviewCard.h"

#include "views/pane/PaneViewFixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The left pane on "target": the folder "nine" (nine files), the empty folder "empty" and the file
// "file.txt", listed in that order (folders first).
struct HoverShell : TabsFixture {
    QWidget window;
    FilePaneView *view = nullptr;

    HoverShell()
    {
        for (int i = 1; i <= 9; ++i)
            tree.writeFile(QStringLiteral("target/nine/entry%1.txt").arg(i));
        tree.makeFolder(QStringLiteral("target/empty"));
        tree.writeFile(QStringLiteral("target/file.txt"));
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("target")), 3));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        // Narrow enough that the card fits beside the list's name column on the screen.
        window.resize(700, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~HoverShell() { AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderHoverPreviewsEnabled, true); }

    FolderHoverPreviewCard &card() const { return view->hoverPresenter()->card(); }
    FolderHoverPreviewStore &store() const { return view->hoverPresenter()->store(); }
    int row(const QString &name) const
    {
        const FileListModel &model = view->listView()->listModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.item(row).name == name)
                return row;
        }
        return -1;
    }

    // Shows the presentation of `mode`; what the pointer rests on is the item's name cell in the
    // list and its tile in the grid.
    QWidget *present(ViewMode mode)
    {
        left().setViewMode(mode);
        QWidget *viewport = mode == ViewMode::icons ? view->iconGrid()->viewport() : view->listView()->viewport();
        EXPECT_TRUE(waitUntil([&] { return viewport->isVisible() && itemRect(mode, 2).isValid(); }));
        return viewport;
    }
    QRect itemRect(ViewMode mode, int row) const
    {
        if (mode == ViewMode::icons)
            return view->iconGrid()->tileRect(row);
        PaneListView *list = view->listView();
        return list->visualRect(list->listModel().index(row, FileListModel::nameColumn));
    }
    void rest(ViewMode mode, const QString &name)
    {
        QWidget *viewport = mode == ViewMode::icons ? view->iconGrid()->viewport() : view->listView()->viewport();
        QTest::mouseMove(viewport, itemRect(mode, row(name)).center());
    }
};

} // namespace

TEST(PaneHoverPreview, FolderRowsAndTilesShowTheCardOfThePanesOneStore)
{
    HoverShell shell;
    FolderHoverPreviewCard &card = shell.card();
    for (const ViewMode mode : { ViewMode::list, ViewMode::icons }) {
        SCOPED_TRACE(mode == ViewMode::list ? "list" : "icons");
        QWidget *viewport = shell.present(mode);
        const bool cached = mode == ViewMode::icons;

        shell.rest(mode, QStringLiteral("nine"));
        ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }));
        EXPECT_FALSE(card.isActiveWindow());
        // Beside the name or the tile, at its trailing edge.
        const QRect item = shell.itemRect(mode, shell.row(QStringLiteral("nine")));
        EXPECT_EQ(card.x(), viewport->mapToGlobal(item.topRight()).x() + 1);
        if (cached) {
            // The list previewed the folder already: the grid shows it at once, from the same store.
            EXPECT_EQ(card.lines().size(), 10);
        } else {
            EXPECT_EQ(card.lines(), QStringList({ "nine", "Loading folder preview…" }));
        }
        ASSERT_TRUE(waitUntil([&] { return card.lines().size() == 10; }));
        EXPECT_EQ(card.lines().last(), QStringLiteral("More items…"));

        // A file shows no card; another folder replaces the one shown.
        shell.rest(mode, QStringLiteral("file.txt"));
        EXPECT_TRUE(waitUntil([&] { return !card.isVisible(); }));
        shell.rest(mode, QStringLiteral("empty"));
        EXPECT_TRUE(waitUntil([&] { return card.lines() == QStringList({ "empty", "This folder is empty" }); }));

        // Pressing, like leaving, ends the presentation.
        QTest::mousePress(viewport, Qt::LeftButton, {}, shell.itemRect(mode, shell.row("empty")).center());
        EXPECT_TRUE(waitUntil([&] { return !card.isVisible(); }));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, shell.itemRect(mode, shell.row("empty")).center());
        shell.rest(mode, QStringLiteral("file.txt"));
    }
    EXPECT_EQ(shell.store().cacheOrder().size(), 2);
}

TEST(PaneHoverPreview, ANewListingOrPreviewsSwitchedOffCloseTheCard)
{
    HoverShell shell;
    FolderHoverPreviewCard &card = shell.card();
    shell.present(ViewMode::icons);
    shell.rest(ViewMode::icons, QStringLiteral("nine"));
    ASSERT_TRUE(waitUntil([&] { return card.lines().size() == 10; }));

    // A reload resets the store: the card goes and the cache is emptied.
    const qint64 revision = shell.left().contentsRevision();
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return shell.left().contentsRevision() > revision; }));
    EXPECT_TRUE(waitUntil([&] { return !card.isVisible(); }));
    EXPECT_TRUE(shell.store().cacheOrder().isEmpty());
    // The next hover lists the folder again.
    shell.rest(ViewMode::icons, QStringLiteral("file.txt"));
    shell.rest(ViewMode::icons, QStringLiteral("nine"));
    ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }));
    EXPECT_EQ(card.lines(), QStringList({ "nine", "Loading folder preview…" }));

    AppearanceSettings::shared().setValue(AppearanceSettings::Key::FolderHoverPreviewsEnabled, false);
    EXPECT_FALSE(card.isVisible());
    EXPECT_FALSE(shell.store().presentedFolder());
    shell.rest(ViewMode::icons, QStringLiteral("file.txt"));
    shell.rest(ViewMode::icons, QStringLiteral("nine"));
    EXPECT_FALSE(shell.store().presentedFolder());
    EXPECT_FALSE(card.isVisible());
}
