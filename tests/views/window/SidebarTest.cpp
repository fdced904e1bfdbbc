/*
 * Drives a shown sidebar with mouse clicks and menu items, and checks the lines of its model, the
 * state of the stores and the requests it sends to the window. A fixture owns the stores and
 * records each request in a list or counter, so no window is needed. Adding a favourite changes
 * the lines at once, while the subfolders of a row are listed later through the event loop, so
 * tests wait for a listing before they rely on it. A row is just an index that shifts when lines
 * above it come or go, which is why many tests look it up again before each use. One separate test
 * covers the name order used for sorting folders.
 */
#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FavoritesStore.h"
#include "core/RecentLocationsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "core/URLNameOrder.h"
#include "platform/MountedVolumes.h"
#include "platform/Settings.h"
#include "views/window/SidebarEntries.h"
#include "views/window/SidebarListView.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Section = SidebarModel::Section;
using Kind = SidebarModel::LineKind;
using Zone = SidebarListView::Zone;

// A sidebar over stores of the test's own, recording what it asks the window to do.
struct SidebarFixture : ::testing::Test {
    // This body runs after the initialisers of the members below, so the user folders and the
    // stores already exist when the settings are cleared. The sidebar is built later still, in
    // SetUp().
    SidebarFixture() { Settings::open().clear(); }

    // A fresh home with two of the user folders, before the sidebar first lists them.
    bool userFolders = QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"))
        && QDir().mkpath(QDir::homePath() + QStringLiteral("/Downloads"));
    // The body runs before any member is destroyed, so the settings are emptied while the sidebar
    // and its stores are still alive.
    ~SidebarFixture() override { Settings::open().clear(); }

    // Members are destroyed in reverse order. The stores must stay declared above the sidebar, so
    // that the sidebar goes first and does not outlive a store it was given.
    FavoritesStore favorites;
    RecentLocationsStore recents;
    SavedSSHConnectionsStore connections { [](const QString &) {} };
    SFTPConnectionActivity activity;
    ThemeManager theme;
    BackgroundManager background;
    AppearanceSettings settings;
    // Tests compare this list as a whole, so a missing, repeated or misordered request fails as
    // well as a wrong URL.
    QList<QUrl> selected;
    int thisPCRequests = 0;
    QList<QString> connected, disconnected;
    // One entry per request to manage connections: the id of the profile to edit, or nullopt when
    // the request came without a profile.
    QList<std::optional<QUuid>> managed;
    int settingsRequests = 0;
    std::unique_ptr<SidebarView> sidebar;

    // The sidebar is built here and not in the constructor because the ASSERT macros return from
    // the function they stand in, which GoogleTest does not allow in a constructor.
    void SetUp() override
    {
        // The callbacks are matched by position. Connect and disconnect have the same signature,
        // so swapping those two would still compile and would show up just as wrong records.
        SidebarActions actions {
            [this](const QUrl &url) { selected << url; },
            [this] { ++thisPCRequests; },
            [this](const SavedSSHConnection &profile) { connected << profile.name; },
            [this](const SavedSSHConnection &profile) { disconnected << profile.name; },
            [this](const std::optional<SavedSSHConnection> &profile) {
                managed << (profile ? std::optional(profile->id) : std::nullopt);
            },
            [this] { ++settingsRequests; },
        };
        sidebar = std::make_unique<SidebarView>(std::move(actions),
            SidebarView::Stores { favorites, recents, connections, activity, theme, background, settings });
        // The height decides which rows are on screen, and so which folders list their subfolders.
        // OnlyFolderRowsOnScreenListTheirSubfolders needs its first subfolder visible and its 80th
        // out of view at this size.
        sidebar->resize(258, 900);
        sidebar->show();
        // Rows list their folders once they are on screen, and clicks need laid-out rows, so no
        // test starts before the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
    }

    SidebarModel &model() const { return sidebar->model(); }
    SidebarListView &list() const { return sidebar->list(); }

    // Clicks the centre of one zone of a row. A failed assertion here ends this function but not
    // the test that called it, which goes on with its next line. A row of -1, the result of a
    // lookup that found nothing, is caught by the first check.
    void click(int row, Zone zone)
    {
        ASSERT_GE(row, 0);
        // Scrolling comes before the rectangle is read: the click goes to viewport coordinates,
        // which change when the list scrolls.
        list().scrollTo(model().index(row));
        const QRect area = list().zoneRect(row, zone);
        ASSERT_FALSE(area.isEmpty());
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, area.center());
    }

    // The titles of the folder lines of a section, each with its depth.
    QStringList folderLines(Section section) const
    {
        // Each level of depth adds two spaces, so a folder at depth 2 named "inner" reads "
        // inner". One string list thus checks order, nesting and which folders are unfolded.
        QStringList lines;
        for (int row = 0; row < model().rowCount(); ++row) {
            const SidebarModel::Line &line = model().line(row);
            // The kind is tested before the node is read, so lines of other kinds, such as headers
            // and hints, are left out without touching their node.
            if (line.section == section && line.kind == Kind::Folder)
                lines << QString(line.node->depth * 2, QLatin1Char(' ')) + line.title;
        }
        return lines;
    }

    // False both when no row shows the folder and when its listing has not come back, so a test
    // can poll this before the row exists. True means the listing has ended, not that it found
    // anything.
    bool listed(Section section, const QUrl &url) const
    {
        const int row = model().findFolder(section, url);
        return row >= 0 && model().line(row).node->listed;
    }

    // Finds the item by its exact text and triggers it. The menu belongs to the caller of
    // contextMenuFor(), so it is deleted on the found path and on the failing one. A row without a
    // menu fails at the first assertion.
    void triggerMenuItem(int row, const QString &text)
    {
        QMenu *menu = sidebar->contextMenuFor(row);
        ASSERT_TRUE(menu);
        // Collected for the failure message, which then shows what the menu offered instead.
        QStringList texts;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            if (action->text() == text) {
                // The action runs to its end before the menu is deleted, and the function returns
                // at once because the loop's actions must not be touched after that.
                action->trigger();
                delete menu;
                return;
            }
        }
        delete menu;
        FAIL() << "no item " << text.toStdString() << " in " << texts.join(QStringLiteral(", ")).toStdString();
    }
};

// Takes ownership of the menu and deletes it, so a call can be written in one expression. A null
// menu gives an empty list, and deleting null does nothing.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    if (menu)
        for (QAction *action : menu->actions())
            texts << action->text();
    delete menu;
    return texts;
}

} // namespace

TEST(URLNameOrder, NamesCompareByNumberAndWithoutCaseAndEqualNamesKeepTheirOrder)
{
    QList<QUrl> urls;
    for (const char *path : { "/a/x 10", "/b/X 9", "/c/x 9", "/d/alpha", "/e/Beta", "/f/x 1" })
        urls << QUrl::fromLocalFile(QString::fromUtf8(path));
    // The parent folders count for nothing: "x 1", "X 9" and "x 10" sort by 1, 9 and 10, not by
    // their paths. "/b/X 9" and "/c/x 9" have equal names, so they stay in the order they were
    // added.
    sortURLsByName(urls);
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.path();
    EXPECT_EQ(paths, QStringList({ "/d/alpha", "/e/Beta", "/f/x 1", "/b/X 9", "/c/x 9", "/a/x 10" }));
    EXPECT_TRUE(urlNameOrderedBefore(QUrl::fromLocalFile("/z/x 9"), QUrl::fromLocalFile("/a/x 10")));
    // Equal names must give false, since a sort needs a strict order in which neither of two equal
    // items comes before the other.
    EXPECT_FALSE(urlNameOrderedBefore(QUrl::fromLocalFile("/z/same"), QUrl::fromLocalFile("/a/Same")));
}

TEST_F(SidebarFixture, TheFavoritesHintGivesWayToARowAsSoonAsAFavoriteIsAdded)
{
    const int hint = model().findLine(Section::Favorites, Kind::FavoritesHint);
    ASSERT_GE(hint, 0);
    EXPECT_EQ(model().line(hint).title, QStringLiteral("Click ⭐ in a pane or right-click a folder → Add to Favorites"));
    EXPECT_GE(
        model().findLine(Section::Recent, Kind::EmptyText, QStringLiteral("Folders you open will appear here.")), 0);
    EXPECT_GE(model().findLine(
                  Section::Frequent, Kind::EmptyText, QStringLiteral("Your most opened folders will appear here.")),
        0);

    TempTree tree;
    favorites.add(QUrl::fromLocalFile(tree.makeFolder(QStringLiteral("Projects"))));
    // Nothing lets the event loop run between add() and this check, so the model has to replace
    // the hint within the call itself.
    EXPECT_EQ(model().findLine(Section::Favorites, Kind::FavoritesHint), -1);
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "Projects" }));

    // A click selects the folder; "Remove from Favorites" brings the hint back.
    const int row = model().findLine(Section::Favorites, Kind::Folder, QStringLiteral("Projects"));
    click(row, Zone::Body);
    EXPECT_EQ(selected, QList<QUrl>({ QUrl::fromLocalFile(tree.path(QStringLiteral("Projects"))) }));
    triggerMenuItem(row, QStringLiteral("Remove from Favorites"));
    EXPECT_TRUE(favorites.favorites().isEmpty());
    EXPECT_GE(model().findLine(Section::Favorites, Kind::FavoritesHint), 0);
}

TEST_F(SidebarFixture, RecentAndFrequentRowsOfferFavoritesAndRemovalFromBothLists)
{
    TempTree tree;
    const QUrl reports = QUrl::fromLocalFile(tree.makeFolder(QStringLiteral("Reports")));
    // Recording a visit is a coroutine, so the test blocks until it has finished. A single visit
    // is enough to put the folder in both the recent and the frequent list.
    QCoro::waitFor(recents.recordVisit(reports));
    favorites.add(reports);
    // Both rows are looked up after the visit and the favourite are in place, because either
    // change can move the lines.
    const int recent = model().findLine(Section::Recent, Kind::Row, QStringLiteral("Reports"));
    const int frequent = model().findLine(Section::Frequent, Kind::Row, QStringLiteral("Reports"));
    ASSERT_GE(recent, 0);
    ASSERT_GE(frequent, 0);
    EXPECT_EQ(model().line(frequent).trailingImage, QStringLiteral("pin"));

    // Already a favourite: nothing changes.
    QSignalSpy favoritesChanged(&favorites, &FavoritesStore::favoritesChanged);
    triggerMenuItem(recent, QStringLiteral("Add to Favorites"));
    EXPECT_EQ(favorites.favorites(), QList<QUrl>({ reports }));
    EXPECT_EQ(favoritesChanged.count(), 0);

    click(recent, Zone::Body);
    EXPECT_EQ(selected, QList<QUrl>({ reports }));

    EXPECT_EQ(menuTexts(sidebar->contextMenuFor(frequent)),
        QStringList({ QStringLiteral("Add to Favorites"), QStringLiteral("Remove from Recent") }));
    // The item is triggered on the frequent row, yet the folder must leave both lists, in the
    // model and in the store.
    triggerMenuItem(model().findLine(Section::Frequent, Kind::Row, QStringLiteral("Reports")),
        QStringLiteral("Remove from Recent"));
    EXPECT_EQ(model().findLine(Section::Recent, Kind::Row, QStringLiteral("Reports")), -1);
    EXPECT_EQ(model().findLine(Section::Frequent, Kind::Row, QStringLiteral("Reports")), -1);
    EXPECT_TRUE(recents.locations().isEmpty());
    EXPECT_TRUE(recents.frequentLocations().isEmpty());
}

TEST_F(SidebarFixture, ThisPCRowAndSectionsToggle)
{
    const int thisPC = model().findLine(Section::ThisPC, Kind::Row, QStringLiteral("This PC"));
    click(thisPC, Zone::Body);
    EXPECT_EQ(thisPCRequests, 1);
    // "/" is always listed, titled File System.
    EXPECT_GE(model().findLine(Section::ThisPC, Kind::Folder, QStringLiteral("File System")), 0);
    // The This PC row stands for no folder of its own and gets no menu, unlike the recent and
    // frequent rows.
    EXPECT_TRUE(sidebar->contextMenuFor(thisPC) == nullptr);

    // Folding a section takes its rows out of the model instead of hiding them, so the lookup
    // below gives -1. The header line stays and is clicked again to bring them back.
    click(model().findLine(Section::ThisPC, Kind::Header), Zone::Header);
    EXPECT_FALSE(model().isExpanded(Section::ThisPC));
    EXPECT_EQ(model().findLine(Section::ThisPC, Kind::Row), -1);
    click(model().findLine(Section::ThisPC, Kind::Header), Zone::Header);
    EXPECT_GE(model().findLine(Section::ThisPC, Kind::Row), 0);
}

TEST_F(SidebarFixture, AMountedDiskJoinsThisPCWithoutAnyUserActionAndLeavesOnUnmount)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("SidebarDisk"), 10);
    ASSERT_TRUE(disk.ready());
    const QUrl root = QUrl::fromLocalFile(disk.path());
    // A lambda, because the row appears, moves and disappears during the test; a stored number
    // would go stale.
    const auto diskRow = [&] { return model().findFolder(Section::ThisPC, root); };
    // As the window does once its first rows are shown.
    MountedVolumes::startMonitor();
    ASSERT_TRUE(
        waitUntil([&] { return model().findLine(Section::ThisPC, Kind::Folder, QStringLiteral("File System")) >= 0; }));
    // Waiting until the other entries have loaded gives the next check its meaning: -1 then says
    // that the disk is not mounted, not that the sidebar is still empty.
    ASSERT_TRUE(waitUntil([&] { return !model().quickAccess().isEmpty(); }));
    EXPECT_EQ(diskRow(), -1);

    ASSERT_TRUE(disk.mount());
    ASSERT_TRUE(waitUntil([&] { return diskRow() >= 0; }));
    click(diskRow(), Zone::Body);
    EXPECT_EQ(selected, QList<QUrl>({ root }));
    // It unfolds like any folder (a new ext4 disk holds "lost+found").
    EXPECT_TRUE(waitUntil([&] { return folderLines(Section::ThisPC).contains(QStringLiteral("  lost+found")); }))
        << folderLines(Section::ThisPC).join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(disk.unmount());
    ASSERT_TRUE(waitUntil([&] { return diskRow() == -1; }));
    EXPECT_GE(model().findLine(Section::ThisPC, Kind::Folder, QStringLiteral("File System")), 0);
}

TEST_F(SidebarFixture, FoldersUnfoldIntoTheirVisibleSubfoldersInNameOrder)
{
    TempTree tree;
    // The last path also creates "a" and "b" on the way to "c", which gives a chain deep enough
    // for the indentation check. The hidden folder, the file and the link to a folder must not
    // show up as rows.
    for (const char *folder : { "root/x 10", "root/x 9", "root/Alpha", "root/.hidden", "root/x 9/a/b/c" })
        tree.makeFolder(QString::fromUtf8(folder));
    tree.writeFile(QStringLiteral("root/file.txt"));
    tree.makeLink(QStringLiteral("root/link"), tree.path(QStringLiteral("root/Alpha")));
    const QUrl root = QUrl::fromLocalFile(tree.path(QStringLiteral("root")));
    favorites.add(root);

    // The row lists its subfolders as soon as it is on screen, before any click.
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, root); }));
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "root" }));
    click(model().findFolder(Section::Favorites, root), Zone::Body);
    EXPECT_EQ(selected, QList<QUrl>({ root }));
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "root", "  Alpha", "  x 9", "  x 10" }));

    // The disclosure control unfolds without selecting; a row at depth 3 is indented 42 px.
    const QUrl nine = QUrl::fromLocalFile(tree.path(QStringLiteral("root/x 9")));
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, nine); }));
    // Each level is waited for before it is clicked: "x 9" gets a row when the root unfolds, then
    // lists its own subfolders, and the same goes for "a".
    click(model().findFolder(Section::Favorites, nine), Zone::Disclosure);
    const QUrl a = QUrl::fromLocalFile(tree.path(QStringLiteral("root/x 9/a")));
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, a); }));
    click(model().findFolder(Section::Favorites, a), Zone::Disclosure);
    EXPECT_EQ(selected.size(), 1);
    const int depth3
        = model().findFolder(Section::Favorites, QUrl::fromLocalFile(tree.path(QStringLiteral("root/x 9/a/b"))));
    ASSERT_GE(depth3, 0);
    EXPECT_EQ(model().line(depth3).node->depth, 3);
    // Measured against the root's row, so the list's own margin cancels out. The root has depth 0
    // and "b" depth 3, so 42 px cover three levels, 14 px a level on average.
    EXPECT_EQ(list().zoneRect(depth3, Zone::Disclosure).left()
            - list().zoneRect(model().findFolder(Section::Favorites, root), Zone::Disclosure).left(),
        42);
    EXPECT_EQ(list().zoneRect(depth3, Zone::Body).left()
            - list().zoneRect(model().findFolder(Section::Favorites, root), Zone::Body).left(),
        42);

    // A click on an unfolded folder selects it and folds it; shown again, its rows start folded.
    click(model().findFolder(Section::Favorites, root), Zone::Body);
    // "x 9" and "a" were unfolded too. The next unfolding shows just the first level, so folding a
    // row also resets the rows below it.
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "root" }));
    click(model().findFolder(Section::Favorites, root), Zone::Disclosure);
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "root", "  Alpha", "  x 9", "  x 10" }));
}

TEST_F(SidebarFixture, OnlyFolderRowsOnScreenListTheirSubfolders)
{
    TempTree tree;
    // The number is padded to two digits, as in "f07", so the folders run from f00 to f79. Each
    // holds one subfolder to list.
    for (int index = 0; index < 80; ++index)
        tree.makeFolder(QStringLiteral("root/f%1/inner").arg(index, 2, 10, QLatin1Char('0')));
    const QUrl root = QUrl::fromLocalFile(tree.path(QStringLiteral("root")));
    favorites.add(root);
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, root); }));
    click(model().findFolder(Section::Favorites, root), Zone::Body);
    const auto subfolder = [&](int index) {
        return QUrl::fromLocalFile(tree.path(QStringLiteral("root/f%1").arg(index, 2, 10, QLatin1Char('0'))));
    };
    const auto onScreen = [&](int index) {
        return list().viewport()->rect().intersects(
            list().visualRect(model().index(model().findFolder(Section::Favorites, subfolder(index)))));
    };
    // True from the moment a listing starts, not just when it ends, so an off-screen row that has
    // merely begun its listing is caught as well.
    const auto asked = [&](int index) {
        const SidebarModel::FolderNode &node
            = *model().line(model().findFolder(Section::Favorites, subfolder(index))).node;
        return node.listing || node.listed;
    };
    ASSERT_TRUE(onScreen(0));
    ASSERT_FALSE(onScreen(79));
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, subfolder(0)); }));
    // Rows on screen come first in the list, and waiting for them keeps the event loop running,
    // which gives a wrongly started listing further down time to show.
    for (int index = 0; index < 80; ++index) {
        if (onScreen(index))
            EXPECT_TRUE(waitUntil([&] { return listed(Section::Favorites, subfolder(index)); })) << index;
        else
            EXPECT_FALSE(asked(index)) << index;
    }

    // Scrolled into view, the last rows list theirs.
    list().scrollToBottom();
    ASSERT_TRUE(onScreen(79));
    EXPECT_TRUE(waitUntil([&] { return listed(Section::Favorites, subfolder(79)); }));
}

TEST_F(SidebarFixture, AClickUnfoldsTheRowClickedWhenAnotherRowShowsTheSameFolder)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("root/child/inner"));
    const QUrl root = QUrl::fromLocalFile(tree.path(QStringLiteral("root")));
    const QUrl child = QUrl::fromLocalFile(tree.path(QStringLiteral("root/child")));
    // "child" is a favourite of its own, above "root", and also shows as root's subfolder.
    favorites.add(child);
    favorites.add(root);
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, root); }));
    ASSERT_EQ(folderLines(Section::Favorites), QStringList({ "child", "root" }));
    click(model().findFolder(Section::Favorites, root), Zone::Body);
    ASSERT_EQ(folderLines(Section::Favorites), QStringList({ "child", "root", "  child" }));

    // The subfolder row is the last line of the section; its twin above stays folded.
    int subfolder = -1;
    // findFolder() takes just a URL and cannot tell the two rows apart, so the subfolder is picked
    // by its depth: 1 under "root", where the favourite of its own has 0.
    for (int row = 0; row < model().rowCount(); ++row) {
        const SidebarModel::Line &line = model().line(row);
        if (line.kind == Kind::Folder && line.url == child && line.node->depth == 1)
            subfolder = row;
    }
    ASSERT_GE(subfolder, 0);
    ASSERT_TRUE(waitUntil([&] { return model().line(subfolder).node->listed; }));
    for (const Zone zone : { Zone::Body, Zone::Disclosure }) {
        // The row number stays valid through all four clicks, because "inner" appears below the
        // row and the twin above stays folded.
        click(subfolder, zone);
        EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "child", "root", "  child", "    inner" }))
            << int(zone);
        click(subfolder, zone);
        EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "child", "root", "  child" })) << int(zone);
    }
    // One selection for the root and two for the body clicks on the child. The two disclosure
    // clicks add none.
    EXPECT_EQ(selected, QList<QUrl>({ root, child, child }));
}

TEST_F(SidebarFixture, AFolderThatCannotBeListedLosesItsDisclosureAndAClickOnlySelects)
{
    TempTree tree;
    // The folder is never created. The favourite is still accepted and gets a row.
    const QUrl gone = QUrl::fromLocalFile(tree.path(QStringLiteral("gone")));
    favorites.add(gone);
    const int row = model().findFolder(Section::Favorites, gone);
    ASSERT_GE(row, 0);
    // Until the listing returns the control is offered.
    EXPECT_TRUE(model().line(row).node->hasDisclosure());
    // A failed listing also counts as listed, so the wait ends here; the lost disclosure control
    // is what marks the failure.
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, gone); }));
    EXPECT_FALSE(model().line(model().findFolder(Section::Favorites, gone)).node->hasDisclosure());
    const int lines = model().rowCount();
    click(model().findFolder(Section::Favorites, gone), Zone::Body);
    EXPECT_EQ(selected, QList<QUrl>({ gone }));
    EXPECT_EQ(model().rowCount(), lines);
}

// A remote favourite is never taken for the local folder of the same path.
TEST_F(SidebarFixture, ARemoteFavoriteUnfoldsNothingAndSelectsItsRemoteLocation)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("srv/data/inside"));
    // The local path starts with a slash, so it joins straight on to the port. The same path
    // exists locally and holds "inside", so treating the URL as a local folder would give the row
    // a disclosure control and a subfolder.
    const QUrl remote(QStringLiteral("sftp://user@example.org:2222") + tree.path(QStringLiteral("srv/data")));
    favorites.add(remote);
    ASSERT_TRUE(waitUntil([&] { return listed(Section::Favorites, remote); }));
    const int row = model().findFolder(Section::Favorites, remote);
    EXPECT_FALSE(model().line(row).node->hasDisclosure());
    click(row, Zone::Body);
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "data" }));
    EXPECT_EQ(selected, QList<QUrl>({ remote }));
}

TEST_F(SidebarFixture, ClickingAFolderBeforeItsListingUnfoldsItWhenTheListingArrives)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("deep/one"));
    const QUrl deep = QUrl::fromLocalFile(tree.path(QStringLiteral("deep")));
    favorites.add(deep);
    const int row = model().findFolder(Section::Favorites, deep);
    // Clicked at once, in the same turn of the event loop as the row appeared.
    model().toggleFolder(row);
    // The wish to unfold is kept on the node while the section still shows one line. The second
    // line comes when the listing arrives, without another click.
    EXPECT_TRUE(model().line(row).node->expanded);
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "deep" }));
    ASSERT_TRUE(waitUntil([&] { return folderLines(Section::Favorites).size() == 2; }));
    EXPECT_EQ(folderLines(Section::Favorites), QStringList({ "deep", "  one" }));
}

TEST_F(SidebarFixture, QuickAccessListsTheUserFoldersAndApplicationsOnlyWhenPresent)
{
    ASSERT_TRUE(userFolders);
    // The model fills its quick access entries later, so an empty list here means not loaded yet.
    ASSERT_TRUE(waitUntil([&] { return !model().quickAccess().isEmpty(); }));
    QStringList names;
    for (const SidebarEntry &entry : model().quickAccess())
        names << entry.name;
    EXPECT_EQ(names, QStringList({ "Documents", "Downloads" }));

    // The desktop's own names for its folders; a folder set to the home folder is turned off.
    const QString home = QDir::homePath();
    for (const char *folder : { "/Applications", "/Schreibtisch", "/Bilder", "/Filme" })
        ASSERT_TRUE(QDir().mkpath(home + QLatin1String(folder)));
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Music points at the home folder itself and so gets no row. Documents and Downloads are not
    // named in the file and keep their usual folders.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/\"\n"
               "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    dirs.close();
    QList<std::pair<QString, QString>> rows;
    for (const SidebarEntry &entry : SidebarEntries::quickAccessEntries())
        rows.append({ entry.name, entry.url.toLocalFile() });
    // Titles stay as they are while the URLs follow the file: "Desktop" opens "Schreibtisch". The
    // order is fixed and not alphabetical, with Applications between Pictures and Videos.
    EXPECT_EQ(rows,
        (QList<std::pair<QString, QString>> { { "Desktop", home + "/Schreibtisch" },
            { "Documents", home + "/Documents" }, { "Downloads", home + "/Downloads" },
            { "Pictures", home + "/Bilder" }, { "Applications", home + "/Applications" },
            { "Videos", home + "/Filme" } }));
}

TEST_F(SidebarFixture, TheThemeControlShowsTheChosenThemeAndTheBackdropFollowsIt)
{
    theme.setTheme(AppTheme::Auto);
    for (QAbstractButton *segment : sidebar->themeButtons())
        EXPECT_FALSE(segment->isChecked()) << segment->text().toStdString();
    // The loop above would pass with no buttons at all; this check rules that out and covers the
    // indices 0 to 2 used below.
    ASSERT_EQ(sidebar->themeButtons().size(), 3);
    QTest::mouseClick(sidebar->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsRequests, 1);

    QTest::mouseClick(sidebar->themeButtons()[2], Qt::LeftButton);
    EXPECT_EQ(theme.theme(), AppTheme::Glass);
    EXPECT_TRUE(sidebar->themeButtons()[2]->isChecked());
    EXPECT_FALSE(sidebar->themeButtons()[0]->isChecked());
    // Under Glass the expected colour is worked out from the current intensity setting, so the
    // check holds whatever its default is.
    EXPECT_EQ(sidebar->backdropColor(), Materials::ultraThin(true, settings.glassEffectIntensity()));

    QTest::mouseClick(sidebar->themeButtons()[0], Qt::LeftButton);
    EXPECT_EQ(theme.theme(), AppTheme::Light);
    // The light scheme keeps its solid colour even over a custom image.
    background.setMode(CorvalentBackgroundMode::CustomImage);
    EXPECT_EQ(sidebar->backdropColor(), ColorPalette::frost);
    // The custom image set under the light theme takes effect with this button. The setting is a
    // transparency and the colour takes its complement, so 0.3 would be passed as 0.7.
    QTest::mouseClick(sidebar->themeButtons()[1], Qt::LeftButton);
    EXPECT_EQ(sidebar->backdropColor(), Materials::overImage(true, 1.0 - background.sidebarTransparency()));
}

TEST_F(SidebarFixture, ConnectionRowsFollowTheActivityOfTheirServer)
{
    // No profile: one button that opens the connect sheet blank.
    const int save = model().findLine(Section::SSH, Kind::ConnectionsButton);
    EXPECT_EQ(model().line(save).title, QStringLiteral("Save a server for quick reconnect"));
    click(save, Zone::Body);
    EXPECT_EQ(managed, QList<std::optional<QUuid>>({ std::nullopt }));

    const SavedSSHConnection capitals = connections.upsert(std::nullopt, QStringLiteral("Build"),
        QStringLiteral("Build.Example.ORG"), 2222, QStringLiteral("dev"), QStringLiteral("/"), {}, false, false);
    // The manage button must come directly after the single profile. If both lines were missing
    // the lookups would give -1 and 0, so the check would still fail.
    EXPECT_EQ(model().findLine(Section::SSH, Kind::ConnectionsButton, QStringLiteral("Manage Connections…")),
        model().findLine(Section::SSH, Kind::Connection, QStringLiteral("Build")) + 1);
    const auto row = [&] { return model().findLine(Section::SSH, Kind::Connection, QStringLiteral("Build")); };
    // Taken once and used again after the state changes, which works because the row neither moves
    // nor changes size between the two uses.
    const QPoint body = list().zoneRect(row(), Zone::Body).center();
    EXPECT_EQ(list().helpText(body), QStringLiteral("dev@Build.Example.ORG:2222"));
    EXPECT_EQ(list().helpText(list().zoneRect(row(), Zone::ConnectionButton).center()), QStringLiteral("Log in"));

    // The activity names the host in lower case.
    activity.markConnecting(QStringLiteral("dev@build.example.org:2222"));
    // The profile keeps the host as typed, in mixed case, so a match here shows that the case of
    // the host is ignored when a profile is paired with its activity.
    EXPECT_EQ(model().connectionState(*model().line(row()).profile), SidebarModel::ConnectionState::SigningIn);
    EXPECT_TRUE(list().isAnimating());
    // While a login is under way both the row and its button ignore clicks. The disconnected list
    // is checked further down, where a single entry proves that this button click did not log out
    // either.
    click(row(), Zone::Body);
    click(row(), Zone::ConnectionButton);
    EXPECT_TRUE(connected.isEmpty());
    EXPECT_EQ(menuTexts(sidebar->contextMenuFor(row())),
        QStringList({ QStringLiteral("Reconnect"), QStringLiteral("Edit Connection…") }));

    activity.markOnline(QStringLiteral("dev@build.example.org:2222"));
    EXPECT_FALSE(list().isAnimating());
    EXPECT_EQ(list().helpText(body), QStringLiteral("Reconnect: dev@Build.Example.ORG:2222"));
    EXPECT_EQ(menuTexts(sidebar->contextMenuFor(row())),
        QStringList({ QStringLiteral("Log out"), QStringLiteral("Edit Connection…") }));
    // The same button now logs out. The fixture merely records the request and leaves the activity
    // online, so the next click still meets an online row and asks for a reconnect.
    click(row(), Zone::ConnectionButton);
    EXPECT_EQ(disconnected, QStringList({ "Build" }));
    click(row(), Zone::Body);
    EXPECT_EQ(connected, QStringList({ "Build" }));
    triggerMenuItem(row(), QStringLiteral("Edit Connection…"));
    // Editing passes the profile's id, where the button for an empty list passed nullopt.
    EXPECT_EQ(managed.last(), std::optional(capitals.id));
}
