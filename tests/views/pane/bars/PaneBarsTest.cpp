/*
 * Tests the path bar and the status bar of a pane as a user meets them: crumbs, counts, shown and
 * copied paths, transfer progress and colours. Most tests start from one shell, a window with a
 * pane on a small folder, then change the pane's model and read the widgets back. Several unpack a
 * real archive, because the pane then stands in a generated folder while the bars have to name the
 * archive. Listings, searches and unpacking finish later, so results are waited for before they
 * are compared; changes that take effect at once are compared directly.
 */
#include "views/pane/bars/PanePathBar.h"
#include "views/pane/bars/PaneStatusBar.h"

#include "app/AppearanceSettings.h"
#include "app/ThemeManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/BrowsedArchives.h"
#include "core/FavoritesStore.h"
#include "core/ProgressCenter.h"
#include "core/SFTPConnectionActivity.h"
#include "pane/archives/PaneArchives.h"
#include "platform/AppPaths.h"
#include "platform/PathNames.h"
#include "support/ArchiveFixtures.h"
#include "support/GVfsSFTPMount.h"
#include "support/PaintedText.h"
#include "support/TextContrast.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneDrops.h"
#include "views/pane/bars/PaneNavigationRow.h"
#include "views/pane/previews/FileInfoPanel.h"
#include "views/window/SidebarModel.h"
#include "views/window/TabStripView.h"

#include "support/ToolTipText.h"
#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A shown window with a file pane on a folder whose name is not plain ASCII and which holds two
// files. The window is the view's parent and deletes it. Both go before the panes and tabs they
// refer to, because members are destroyed before the base class.
struct BarsShell : TabsFixture {
    BarsShell()
    {
        tree.writeFile(QStringLiteral("top/Ünïcode folder/b.txt"), "b");
        tree.writeFile(QStringLiteral("top/Ünïcode folder/a.txt"), "a");
        // Listed before the view is built, so the bars start out with two items to count.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("top/Ünïcode folder")), 2));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        window.resize(900, 500);
        window.show();
    }
    QUrl file(const char *name) const
    {
        return fileURL(tree.path(QStringLiteral("top/Ünïcode folder/") + QLatin1String(name)));
    }
    // Asks the path bar at each call, since its buttons are replaced when the pane moves.
    QStringList pathTitles() const
    {
        QStringList shown;
        for (const QToolButton *button : view->navigationRow()->pathBar()->componentButtons())
            shown << button->text();
        return shown;
    }

    QWidget window;
    FilePaneView *view;
};

} // namespace

TEST(PanePathBar, ComponentsAndTitles)
{
    // Joins the titles with a bar, so one comparison covers their number, order and text.
    const auto titlesOf = [](const QString &location) {
        QStringList titles;
        for (const QUrl &component : PanePathBar::components(QUrl(location)))
            titles << PanePathBar::title(component);
        return titles.join(QLatin1Char('|'));
    };
    EXPECT_EQ(titlesOf(QStringLiteral("file:///")), QStringLiteral("File System"));
    // The escaped space is decoded, and the slash at the end adds no empty component.
    EXPECT_EQ(titlesOf(QStringLiteral("file:///media/usb%20stick/")), QStringLiteral("File System|media|usb stick"));
    // The title leaves the port out, while the component's URL further down still has it.
    EXPECT_EQ(titlesOf(QStringLiteral("sftp://deploy@127.0.0.1:2222/")), QStringLiteral("deploy@127.0.0.1"));
    // A doubled slash gives no empty component between the two names.
    EXPECT_EQ(titlesOf(QStringLiteral("sftp://127.0.0.1/var//www")), QStringLiteral("127.0.0.1|var|www"));
    // Without a host there is nothing to name the server by, so a general title stands in.
    EXPECT_EQ(titlesOf(QStringLiteral("sftp:///srv")), QStringLiteral("SFTP Server|srv"));
    // A server folder keeps user, host and port on every component.
    EXPECT_EQ(PanePathBar::components(QUrl(QStringLiteral("sftp://deploy@127.0.0.1:2222/var/www"))).at(1),
        QUrl(QStringLiteral("sftp://deploy@127.0.0.1:2222/var")));
}

// Clicking the last crumb must leave history, selection and listing alone, while the crumb before
// it goes up one folder. The This PC button shows its text only while the pane is on This PC, and
// then there are no crumbs.
TEST(PanePathBar, ComponentsGoUpButTheCurrentOneChangesNothing)
{
    BarsShell shell;
    EXPECT_EQ(shell.pathTitles().last(), QStringLiteral("Ünïcode folder"));
    EXPECT_EQ(shell.pathTitles().first(), QStringLiteral("File System"));
    EXPECT_TRUE(shell.view->navigationRow()->pathBar()->thisPCButton()->text().isEmpty());

    shell.left().setSelection({ shell.file("a.txt") });
    // Both values are taken before the click, to be compared after it.
    const qsizetype history = shell.left().backStack().size();
    const qint64 revision = shell.left().contentsRevision();
    shell.view->navigationRow()->pathBar()->componentButtons().last()->click();
    EXPECT_EQ(shell.left().backStack().size(), history);
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { shell.file("a.txt") });
    // Nothing is listed again (every listing, even of an unchanged folder, is a new revision).
    QTest::qWait(500);
    // A listing that does not happen gives nothing to wait for, so half a second was allowed for
    // one before this comparison.
    EXPECT_EQ(shell.left().contentsRevision(), revision);

    const QList<QToolButton *> buttons = shell.view->navigationRow()->pathBar()->componentButtons();
    // The crumb before the last is the parent folder, "top".
    buttons.at(buttons.size() - 2)->click();
    ASSERT_TRUE(
        waitUntil([&] { return shell.left().currentURL() == fileURL(shell.tree.path(QStringLiteral("top"))); }));
    EXPECT_EQ(shell.pathTitles().last(), QStringLiteral("top"));

    shell.view->navigationRow()->pathBar()->thisPCButton()->click();
    EXPECT_TRUE(shell.left().showingThisPC());
    EXPECT_EQ(shell.view->navigationRow()->pathBar()->thisPCButton()->text(), QStringLiteral("This PC"));
    EXPECT_TRUE(shell.pathTitles().isEmpty());
}

// Inside a browsed archive the archive names the place, never its workspace's generated folder:
// in the path bar (the folders that hold it, the archive, the folders in it), on the tab, in the
// recent places; picked from those, the archive opens where it was unpacked.
TEST(PanePathBar, InsideABrowsedArchiveTheArchiveNamesThePlace)
{
    BarsShell shell;
    const QString folder = shell.tree.path(QStringLiteral("top/Ünïcode folder"));
    shell.tree.writeFile(QStringLiteral("src/docs/readme.txt"), "r");
    // The tool runs inside "src", so the archive's entries begin with "docs" and not with a path
    // on this machine. The archive itself is written into the folder that the pane shows.
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/zip"),
                  { QStringLiteral("-q"), QStringLiteral("-r"), folder + QStringLiteral("/bundle.zip"),
                      QStringLiteral("docs") },
                  shell.tree.path(QStringLiteral("src"))),
        0);
    const QUrl archive = fileURL(folder + QStringLiteral("/bundle.zip"));
    PaneViewModel &pane = shell.left();
    browseArchive(pane, archive, QStringLiteral("bundle.zip"), std::nullopt);
    // The pane first has to leave the folder and then list the archive's single entry, "docs".
    // Unpacking takes time, hence the long limit.
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() != fileURL(folder) && pane.items().size() == 1; }, 60000));
    // The generated folder the archive was unpacked into; the crumbs must lead back to it later.
    const QUrl workspace = pane.currentURL();
    // Compares the end of the path only, because the crumbs before it depend on where the
    // temporary tree lies.
    const auto lastTitles = [&](int count) { return shell.pathTitles().mid(shell.pathTitles().size() - count); };
    EXPECT_EQ(lastTitles(3),
        (QStringList { QStringLiteral("top"), QStringLiteral("Ünïcode folder"), QStringLiteral("bundle.zip") }));
    EXPECT_EQ(TabStripView::title(false, workspace), QStringLiteral("bundle.zip"));

    pane.navigate(fileURL(workspace.toLocalFile() + QStringLiteral("/docs")));
    // The archive's root holds one item as well, so the count alone could be satisfied by the old
    // listing; the name tells them apart.
    ASSERT_TRUE(waitUntil(
        [&] { return pane.items().size() == 1 && pane.items().first().name == QStringLiteral("readme.txt"); }));
    EXPECT_EQ(lastTitles(3),
        (QStringList { QStringLiteral("Ünïcode folder"), QStringLiteral("bundle.zip"), QStringLiteral("docs") }));
    EXPECT_EQ(TabStripView::title(false, pane.currentURL()), QStringLiteral("docs"));
    const QList<QToolButton *> &crumbs = shell.view->navigationRow()->pathBar()->componentButtons();
    // The tooltips spell out the archive's path on disk followed by the path inside it, although
    // the pane's own location lies in the workspace.
    EXPECT_EQ(toolTipAsRead(crumbs.last()->toolTip()), folder + QStringLiteral("/bundle.zip/docs"));
    EXPECT_EQ(toolTipAsRead(crumbs.at(crumbs.size() - 2)->toolTip()), folder + QStringLiteral("/bundle.zip"));

    // The archive is what the recent and frequent places hold; no place inside its workspace.
    ASSERT_TRUE(waitUntil([&] { return shell.recents.locations().value(0) == archive; }));
    // placeOf() has a value for a location inside a workspace, so an empty result means that the
    // recorded place is an ordinary one.
    for (const QUrl &place : shell.recents.locations() + shell.recents.frequentLocations())
        EXPECT_FALSE(BrowsedArchives::placeOf(place).has_value()) << place.toString().toStdString();
    EXPECT_TRUE(shell.recents.frequentLocations().contains(archive));

    // The crumbs lead back to the archive's root and out to the folder that holds it; the
    // recorded archive is browsed again.
    const qsizetype archiveCrumb = crumbs.size() - 2;
    // The index is kept instead of the button, since a click rebuilds the crumbs. With top,
    // folder, bundle.zip, docs it points at bundle.zip; at the archive's root the same index is
    // the last crumb, and the one before it is the folder.
    crumbs.at(archiveCrumb)->click();
    EXPECT_EQ(pane.currentURL(), workspace);
    shell.view->navigationRow()->pathBar()->componentButtons().at(archiveCrumb - 1)->click();
    EXPECT_EQ(pane.currentURL(), fileURL(folder));
    goToPlace(pane, archive);
    // Browsing again is recognised as before, by leaving the folder and finding one item.
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() != fileURL(folder) && pane.items().size() == 1; }, 60000));
    const std::optional<BrowsedArchives::Place> again = BrowsedArchives::placeOf(pane.currentURL());
    // An assertion, because the lines after it read the value.
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->archive, archive);
    // The inner path is empty at the archive's root.
    EXPECT_TRUE(again->innerPath.isEmpty());
    // A folder named like an archive is a folder still.
    const QString named = shell.tree.makeFolder(QStringLiteral("top/old.zip"));
    // The ending ".zip" must not be enough: what lies on disk decides, and this is a folder.
    goToPlace(pane, fileURL(named));
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(named); }));
    EXPECT_FALSE(pane.errorMessage().has_value());
}

// Up from a browsed archive's root leads beside the archive, and the status bar writes the
// archive's own path; no private folder of the application is ever a recent place.
TEST(PanePathBar, UpFromABrowsedArchiveLeadsBesideItAndTheStatusBarNamesTheArchive)
{
    BarsShell shell;
    const QString folder = shell.tree.path(QStringLiteral("top/Ünïcode folder"));
    shell.tree.writeFile(QStringLiteral("src/docs/readme.txt"), "r");
    // The name has a dot in its version and a double ending, and the bars must show it whole. The
    // tool runs in "src", so the entries begin with "docs".
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("-czf"), folder + QStringLiteral("/tool-1.2.tar.gz"), QStringLiteral("docs") },
                  shell.tree.path(QStringLiteral("src"))),
        0);
    const QString archive = folder + QStringLiteral("/tool-1.2.tar.gz");
    PaneViewModel &pane = shell.left();
    browseArchive(pane, fileURL(archive), QStringLiteral("tool-1.2.tar.gz"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() != fileURL(folder) && pane.items().size() == 1; }, 60000));
    const QUrl workspace = pane.currentURL();
    PaneStatusBar *status = shell.view->statusBar();
    // At the archive's root nothing is added after the archive's own path.
    EXPECT_EQ(status->displayedPath(), archive);
    pane.navigate(fileURL(workspace.toLocalFile() + QStringLiteral("/docs")));
    ASSERT_TRUE(waitUntil(
        [&] { return pane.items().size() == 1 && pane.items().first().name == QStringLiteral("readme.txt"); }));
    EXPECT_EQ(status->displayedPath(), archive + QStringLiteral("/docs"));
    pane.setSelection({ pane.items().first().url() });
    // With an item selected the bar names that item instead of the folder.
    EXPECT_EQ(status->displayedPath(), archive + QStringLiteral("/docs/readme.txt"));
    EXPECT_EQ(toolTipAsRead(status->pathLabel()->toolTip()), archive + QStringLiteral("/docs/readme.txt"));

    QToolButton *up = shell.view->navigationRow()->upButton();
    // The first step up stays in the archive and goes from "docs" to its root; the second leaves
    // it.
    up->click();
    EXPECT_EQ(pane.currentURL(), workspace);
    // At the root the button has to stay enabled, since the way up now leads out to the folder
    // that holds the archive.
    ASSERT_TRUE(up->isEnabled());
    up->click();
    EXPECT_EQ(pane.currentURL(), fileURL(folder));
    // The two text files and the archive beside them.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 3; }));
    EXPECT_EQ(status->displayedPath(), folder);

    // A place typed into the pane that lies in the private folders is not recorded either.
    pane.navigate(fileURL(PathNames::parent(workspace.toLocalFile())));
    // Left again at once, so the visit to the private folder would stand between two ordinary ones
    // if it were recorded.
    pane.navigate(fileURL(folder));
    // Visits are recorded in the order they were made: this one ends after all of them.
    QCoro::waitFor(shell.recents.recordVisit(fileURL(folder)));
    EXPECT_EQ(shell.recents.locations().value(0), fileURL(folder));
    // The places are compared with the base of the private folders, which covers the workspace and
    // its parent alike.
    const QString privateBase = AppPaths::privateTempBaseLocation();
    for (const QUrl &place : shell.recents.locations() + shell.recents.frequentLocations())
        EXPECT_FALSE(place.toLocalFile().startsWith(privateBase)) << place.toString().toStdString();
    // The latest place comes first. The visits end with archive, folder, private folder, folder,
    // so the archive is second only if the private folder was left out.
    EXPECT_EQ(shell.recents.locations().value(1), fileURL(archive));
}

// Whatever the pane shows or copies as a path names the archive and the path inside it, for an
// item, a link's target and the folder; a drag still carries the unpacked file, which another
// program can open.
TEST(PaneBars, InsideABrowsedArchiveCopiedAndShownPathsNameTheArchive)
{
    BarsShell shell;
    const QString folder = shell.tree.path(QStringLiteral("top/Ünïcode folder"));
    shell.tree.writeFile(QStringLiteral("src/docs/readme.txt"), "r");
    // The target is relative, so it still resolves to the file beside the link after unpacking.
    shell.tree.makeLink(QStringLiteral("src/docs/latest"), QStringLiteral("readme.txt"));
    const QString archive = folder + QStringLiteral("/tool-1.2.tar.gz");
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"), { QStringLiteral("-czf"), archive, QStringLiteral("docs") },
                  shell.tree.path(QStringLiteral("src"))),
        0);
    PaneViewModel &pane = shell.left();
    browseArchive(pane, fileURL(archive), QStringLiteral("tool-1.2.tar.gz"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() != fileURL(folder) && pane.items().size() == 1; }, 60000));
    const QString docs = pane.currentURL().toLocalFile() + QStringLiteral("/docs");
    pane.navigate(fileURL(docs));
    // Two items, the text file and the link; the root had one, and the location is checked too.
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(docs) && pane.items().size() == 2; }));
    const QUrl readme = fileURL(docs + QStringLiteral("/readme.txt"));

    QToolButton *copyPath = shell.view->statusBar()->copyPathButton();
    // Given in the opposite order to the listing: the copied text has "latest" before
    // "readme.txt", one path on each line.
    pane.setSelection({ readme, fileURL(docs + QStringLiteral("/latest")) });
    copyPath->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
        archive + QStringLiteral("/docs/latest\n") + archive + QStringLiteral("/docs/readme.txt"));
    pane.setSelection({});
    // With nothing selected the button copies the folder's path.
    copyPath->click();
    EXPECT_EQ(QApplication::clipboard()->text(), archive + QStringLiteral("/docs"));

    pane.setShowInfoPanel(true);
    const FileInfoPanel &info = *shell.view->infoPanel();
    pane.setSelection({ readme });
    // The panel fills its rows after the selection changes, so a row is waited for before it is
    // read.
    ASSERT_TRUE(waitUntil([&] { return info.rowValue(QStringLiteral("Path")).has_value(); }));
    EXPECT_EQ(info.rowValue(QStringLiteral("Path")), archive + QStringLiteral("/docs/readme.txt"));
    EXPECT_EQ(info.rowValue(QStringLiteral("Where")), archive + QStringLiteral("/docs"));
    pane.setSelection({ fileURL(docs + QStringLiteral("/latest")) });
    // Waits for the row that belongs to a link, because a Path row may still be there from the
    // file selected before.
    ASSERT_TRUE(waitUntil([&] { return info.rowValue(QStringLiteral("Link Target")).has_value(); }));
    // The relative target is shown as a full path, written through the archive and not through the
    // workspace.
    EXPECT_EQ(info.rowValue(QStringLiteral("Link Target")), archive + QStringLiteral("/docs/readme.txt"));

    pane.setSelection({ readme });
    // dragData() hands over a raw pointer, and the test takes charge of deleting it.
    const std::unique_ptr<QMimeData> drag(PaneDrops::dragData(*pane.firstSelectedItem()));
    // Unlike the copied text, the drag holds the file's real location in the workspace, where its
    // content can be read.
    ASSERT_EQ(drag->urls(), QList<QUrl> { readme });
    EXPECT_EQ(fileBytes(readme.toLocalFile()), QByteArray("r"));
}

// Inside an archive's subfolder the path is cut in its middle to fit the room left of the
// copy-path button: its end, the subfolder's whole name, shows in full, none of it under the button,
// however the room changes as the pane changes.
TEST(PaneStatusBar, AnElidedPathEndsWithTheWholeLastNameBesideTheCopyButton)
{
    BarsShell shell;
    const QString folder = shell.tree.path(QStringLiteral("top/Ünïcode folder"));
    shell.tree.writeFile(QStringLiteral("src/holidays/beach.txt"), "b");
    shell.tree.writeFile(QStringLiteral("src/holidays/hills.txt"), "h");
    // Long enough that the whole path cannot fit in the bar at the widths used below.
    const QString archive = folder + QStringLiteral("/a rather long archive name for the trip photos.tar.gz");
    ASSERT_EQ(
        runTool(QStringLiteral("/usr/bin/bsdtar"), { QStringLiteral("-czf"), archive, QStringLiteral("holidays") },
            shell.tree.path(QStringLiteral("src"))),
        0);
    PaneViewModel &pane = shell.left();
    browseArchive(pane, fileURL(archive), QFileInfo(archive).fileName(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() != fileURL(folder) && pane.items().size() == 1; }, 60000));
    const QString holidays = pane.currentURL().toLocalFile() + QStringLiteral("/holidays");
    pane.navigate(fileURL(holidays));
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(holidays) && pane.items().size() == 2; }));

    // Narrower than the 900 pixels of the window, to force the path to be cut.
    shell.view->resize(600, shell.view->height());
    PaneStatusBar &bar = *shell.view->statusBar();
    // The full path is known to end this way, so a missing end in the painted text must come from
    // the cutting.
    ASSERT_TRUE(bar.displayedPath().endsWith(QStringLiteral(".tar.gz/holidays")));
    // Looks at what the label really paints, not at the text it was given. An ASSERT that fails in
    // here leaves the lambda only, and the later checks still run.
    const auto check = [&](const char *when, const QString &end) {
        // Adds the stage to each failure message, since all stages fail on the same lines.
        SCOPED_TRACE(when);
        // Lets pending layout and text changes take effect before the label is painted.
        QApplication::processEvents();
        const PaintedContent painted = paintedContent(*bar.pathLabel());
        // The path must be painted as one piece for its end and its right edge to be those of the
        // whole text.
        ASSERT_EQ(painted.runs.size(), 1);
        const PaintedRun &run = painted.runs.constFirst();
        EXPECT_TRUE(run.text.endsWith(end)) << run.text.toStdString();
        // The ellipsis proves that the path was cut; a path that fitted would pass the check of
        // its end in any case.
        EXPECT_TRUE(run.text.contains(QStringLiteral("…"))) << run.text.toStdString();
        // The text ends where the label's room ends, not under the button.
        const QRect label(bar.pathLabel()->mapTo(&shell.window, QPoint()), bar.pathLabel()->size());
        // Label and button are both mapped to the window, so their edges can be compared.
        const QRect button(bar.copyPathButton()->mapTo(&shell.window, QPoint()), bar.copyPathButton()->size());
        // QRect::right() is the last pixel inside, left + width − 1. A label at 50 that is 100
        // wide has right() 149 but its edge at 150, hence the extra one.
        EXPECT_LE(run.area.right(), label.right() + 1) << run.text.toStdString();
        EXPECT_LE(run.area.right(), button.left()) << run.text.toStdString();
    };
    // The first of five stages. Each changes the room or the path, and the end of the path must
    // stay whole in all of them.
    check("listed", QStringLiteral("/holidays"));
    // The selection's count takes room from the path, which now names the selected file.
    const QUrl beach = fileURL(holidays + QStringLiteral("/beach.txt"));
    pane.setSelection({ beach });
    check("a file selected", QStringLiteral("/beach.txt"));
    // "Copied" beside the button's symbol takes room too.
    bar.copyPathButton()->click();
    check("copied", QStringLiteral("/beach.txt"));
    pane.setSelection({});
    check("the selection cleared", QStringLiteral("/holidays"));
    // From 600 to 480 pixels, with no change of folder or selection, so the resize alone has to
    // cut the path anew.
    shell.view->resize(shell.view->width() - 120, shell.view->height());
    check("narrower", QStringLiteral("/holidays"));
}

// A folder on a GVfs mount is shown under GIO's name for the mount ("alice on example.org"), never
// under the gvfs-fuse folders that hold it; its path stays the real one.
TEST(PanePathBar, OnAGVfsMountTheMountsNameNamesThePlace)
{
    // The macro gives the name f to the server fixture, whose user, host and home folder the test
    // uses below.
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    CORVALENT_REQUIRE_GVFS_SFTP();
    BarsShell shell;
    AppearanceSettings settings;
    TabStripView strip(shell.tabs, settings);
    FavoritesStore favorites;
    SavedSSHConnectionsStore connections { [](const QString &) {} };
    SFTPConnectionActivity activity;
    // The sidebar is declared after the stores it reads, so it is destroyed before them.
    SidebarModel sidebar(favorites, shell.recents, connections, activity);
    GVfsSFTPMount server(f);
    // The server has to run before it can be mounted; the reason for a failure goes into the
    // message.
    ASSERT_TRUE(server.startServer()) << server.failure().toStdString();
    ASSERT_TRUE(server.mount()) << server.failure().toStdString();
    const QString root = server.path();
    // Makes sure that the path goes through GVfs's own folder, or the names below would prove
    // nothing.
    ASSERT_TRUE(root.contains(QStringLiteral("/gvfs/sftp:host="))) << root.toStdString();
    // GVfs's own name for an sftp mount with a user.
    const QString name = QStringLiteral("%1 on %2").arg(f.passwordUser, f.host);

    PaneViewModel &pane = shell.left();
    pane.navigate(fileURL(root));
    // A folder on a mount is listed over the connection, so it gets more time than a local one.
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(root) && !pane.items().isEmpty(); }, 30000));
    // GIO may report the mount a moment after it answered the mount call.
    EXPECT_TRUE(waitUntil([&] { return shell.pathTitles() == QStringList { name }; }))
        << shell.pathTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(strip.tabText(0), name);
    const QList<QToolButton *> rootCrumbs = shell.view->navigationRow()->pathBar()->componentButtons();
    // One crumb: the local folders above the mount point are left out.
    ASSERT_EQ(rootCrumbs.size(), 1);
    EXPECT_EQ(toolTipAsRead(rootCrumbs.first()->toolTip()), root);
    ASSERT_TRUE(waitUntil([&] { return shell.recents.locations().value(0) == fileURL(root); }));
    // A result of zero or more is the place of a line that was found, so the recent place is
    // listed under the mount's name too.
    EXPECT_GE(sidebar.findLine(SidebarModel::Section::Recent, SidebarModel::LineKind::Row, name), 0);

    // Below the root: the mount, then the server's folders.
    const QString home = root + f.passwordUserHome;
    // The home path starts with a slash and can be appended to the root as it is.
    pane.navigate(fileURL(home));
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(home); }, 30000));
    QStringList expected { name };
    // For a home of "/home/alice" the crumbs are the mount, "home" and "alice"; skipping empty
    // parts drops the piece before the first slash.
    expected << f.passwordUserHome.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    EXPECT_EQ(shell.pathTitles(), expected);
    EXPECT_EQ(strip.tabText(0), f.passwordUser);
    EXPECT_EQ(pane.currentURL(), fileURL(home));
    // The first crumb is the mount and leads to its root, not to the root of the local file
    // system.
    shell.view->navigationRow()->pathBar()->componentButtons().first()->click();
    EXPECT_EQ(pane.currentURL(), fileURL(root));
}

// Follows the bar through its states on one folder: nothing selected, two files selected, a
// search, and the folder emptied file by file.
TEST(PaneStatusBar, CountsSelectionAndPath)
{
    BarsShell shell;
    PaneStatusBar &bar = *shell.view->statusBar();
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("2 items"));
    EXPECT_FALSE(bar.selectionLabel()->isVisibleTo(&bar));
    EXPECT_EQ(bar.displayedPath(), shell.tree.path(QStringLiteral("top/Ünïcode folder")));
    EXPECT_FALSE(bar.transferIndicator()->isVisibleTo(&bar));

    // The first selected item in listing order, whatever order the selection was made in.
    shell.left().setSelection({ shell.file("b.txt"), shell.file("a.txt") });
    // The bar in front belongs to the label's text, so it disappears together with the count.
    EXPECT_EQ(bar.selectionLabel()->text(), QStringLiteral("|  2 selected"));
    EXPECT_TRUE(bar.selectionLabel()->isVisibleTo(&bar));
    // b.txt was given first, yet a.txt is named because it is listed first.
    EXPECT_EQ(bar.displayedPath(), shell.file("a.txt").toLocalFile());

    // One of a kind reads as one; a search counts its results.
    shell.left().setSearchScope(SearchScope::currentFolder);
    shell.left().setSearchText(QStringLiteral("a.txt"));
    // The search reports its results later, so the text is waited for; the name matches one of the
    // two files, and ".txt" below matches both.
    ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("1 result"); }));
    shell.left().setSearchText(QStringLiteral(".txt"));
    ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("2 results"); }));
    shell.left().clearSearch();
    // Removed on disk and then read again with reload(), so the test does not depend on the pane
    // noticing the change by itself.
    QFile::remove(shell.file("b.txt").toLocalFile());
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("1 item"); }));
    QFile::remove(shell.file("a.txt").toLocalFile());
    shell.left().reload();
    ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("0 items"); }))
        << bar.countLabel()->text().toStdString();
}

// While a large folder shows the entries read so far, the count says it is still loading and how
// many it has read; the whole listing then gives its count.
TEST(PaneStatusBar, CountSaysLoadingWhileALargeFolderIsRead)
{
    BarsShell shell;
    PaneStatusBar &bar = *shell.view->statusBar();
    for (int i = 0; i < 2500; ++i)
        shell.tree.writeFile(QStringLiteral("large/item %1.txt").arg(i));
    // Without a delay the partial listing is shown even on a machine that reads the folder
    // quickly.
    shell.left().setEntriesSoFarDelay(std::chrono::milliseconds(0));
    QStringList countsWhileLoading;
    // Notes the count at the moment of the change, because it is soon replaced by the final one.
    // Qt calls direct connections in the order they were made, and the bar was built before this
    // one.
    QObject::connect(&shell.left(), &PaneViewModel::itemsChanged, [&] {
        if (shell.left().showsEntriesSoFar())
            countsWhileLoading << bar.countLabel()->text();
    });
    shell.left().navigate(fileURL(shell.tree.path(QStringLiteral("large"))));
    ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("2500 items"); }));
    // Exactly one partial listing is expected before the whole one.
    ASSERT_EQ(countsWhileLoading.size(), 1);
    const QRegularExpressionMatch loading
        = QRegularExpression(QStringLiteral("^Loading… (\\d+) items so far$")).match(countsWhileLoading.first());
    ASSERT_TRUE(loading.hasMatch()) << countsWhileLoading.first().toStdString();
    // The partial count lies between 1024 and the 2500 files of the folder.
    EXPECT_GE(loading.captured(1).toInt(), 1024);
    EXPECT_LE(loading.captured(1).toInt(), 2500);
}

// A bar made in the light theme and then shown in the dark one: its texts take the dark theme's
// secondary colour, which reads on what is drawn behind them.
TEST(PaneStatusBar, TextsReadOnTheBarAfterASwitchToTheDarkTheme)
{
    // The theme changes the palette of the whole application, so the old one is put back at the
    // end for the tests that follow.
    const QPalette startPalette = QApplication::palette();
    // No bus connection has this name, so the object is disconnected and the desktop's own colour
    // scheme cannot interfere.
    DesktopColorScheme desktop(QDBusConnection(QStringLiteral("none")));
    ThemeManager theme(desktop);
    // The bar is built in the light theme in both rounds; the light round changes nothing, the
    // dark one switches under a bar that already exists.
    for (const AppTheme each : { AppTheme::Light, AppTheme::Dark }) {
        theme.setTheme(AppTheme::Light);
        BarsShell shell;
        theme.setTheme(each);
        PaneStatusBar &bar = *shell.view->statusBar();
        shell.left().setSelection({ shell.file("a.txt") });
        // The new palette reaches the widgets through posted events.
        QApplication::sendPostedEvents();
        // Renders the bar to an image, so the background compared is the one really drawn.
        const QImage drawn = bar.grab().toImage();
        // The bar's left margin holds no text.
        const QColor behind = drawn.pixelColor(2, drawn.height() / 2);
        // The text colour is read from the palette by the label's own role, which avoids measuring
        // the blended edges of letters.
        for (const QLabel *label : { bar.countLabel(), bar.selectionLabel(), bar.pathLabel() }) {
            EXPECT_GE(contrastRatio(label->palette().color(label->foregroundRole()), behind), 4.5)
                << AppThemes::rawValue(each).toStdString() << ": " << label->text().toStdString();
        }
        // The buttons' symbols are drawn again in the new theme: the light one's near-black
        // stood near 2:1 on the dark bar until a restart.
        for (const QToolButton *button : bar.findChildren<QToolButton *>()) {
            // A hidden button or one without a symbol has nothing to compare.
            if (!button->isVisibleTo(&bar) || button->icon().isNull())
                continue;
            const QImage symbol = button->icon().pixmap(button->iconSize()).toImage();
            QColor strongest;
            for (int y = 0; y < symbol.height(); ++y) {
                for (int x = 0; x < symbol.width(); ++x) {
                    // Symbols have soft edges, so the most opaque pixel stands for the symbol's
                    // colour. A new QColor is invalid, which lets the first pixel in.
                    if (!strongest.isValid() || symbol.pixelColor(x, y).alpha() > strongest.alpha())
                        strongest = symbol.pixelColor(x, y);
                }
            }
            // The contrast is measured for the full colour, without what remains of its
            // transparency.
            strongest.setAlpha(255);
            EXPECT_GE(contrastRatio(strongest, behind), 3.0)
                << AppThemes::rawValue(each).toStdString() << ": " << button->toolTip().toStdString();
        }
    }
    QApplication::setPalette(startPalette);
}

// Checks the short confirmation after a copy: symbol text and tooltip change at once and return to
// normal by themselves.
TEST(PaneStatusBar, CopiedShowsForItsDurationAfterACopy)
{
    BarsShell shell;
    PaneStatusBar &bar = *shell.view->statusBar();
    shell.left().setSelection({ shell.file("b.txt") });
    QElapsedTimer clock;
    // Started before the click, so the measured time cannot come out shorter than the time the
    // text was shown.
    clock.start();
    bar.copyPathButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), shell.file("b.txt").toLocalFile());
    EXPECT_EQ(bar.copyPathButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(bar.copyPathButton()->toolTip(), QStringLiteral("Path copied"));
    // The limit is well above the duration, so a late end is reported by the checks on the clock.
    ASSERT_TRUE(waitUntil([&] { return !bar.isPathCopied(); }, 5000));
    // 1.6 s, with room above for a busy machine.
    EXPECT_GE(clock.elapsed(), 1600);
    EXPECT_LT(clock.elapsed(), 2400);
    EXPECT_EQ(bar.copyPathButton()->toolTip(), QStringLiteral("Copy path"));
    EXPECT_TRUE(bar.copyPathButton()->text().isEmpty());
}

// On a server folder the indicator follows the running operation: a text while its size is
// unknown, a percentage once there is a total, hidden when it finishes.
TEST(PaneStatusBar, TransferIndicatorOnAServerFolderWhileAnOperationRuns)
{
    TabsFixture shell;
    UndoCenter undo;
    ProgressCenter progress(undo, std::chrono::seconds(10));
    // A closed loopback port: the pane is on a server folder without ever reaching one.
    shell.left().navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    // True right after navigate(), without waiting for a connection that cannot succeed.
    ASSERT_TRUE(shell.left().isRemoteLocation());
    FilePaneView view(shell.left(), true, false, false, false, {}, nullptr, &shell.tabs);
    // A bar of its own, tied to this test's progress centre, so no other operation can show up in
    // it.
    PaneStatusBar bar(view, &progress);
    EXPECT_FALSE(bar.transferIndicator()->isVisibleTo(&bar));

    // A total of 0 means that the size is unknown, so there is no fraction to show.
    const ProgressHandle unsized = progress.begin(QStringLiteral("Download 1 item"), 0, std::nullopt);
    EXPECT_TRUE(bar.transferIndicator()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.transferTextLabel()->isVisibleTo(&bar));
    EXPECT_EQ(bar.transferTextLabel()->text(), QStringLiteral("Transferring…"));
    EXPECT_EQ(toolTipAsRead(bar.transferIndicator()->toolTip()), QStringLiteral("Download 1 item"));
    progress.finish(unsized, QStringLiteral("Done"), 1, 0);
    EXPECT_FALSE(bar.transferIndicator()->isVisibleTo(&bar));

    // Each row holds the count done, the total and the text. 1 of 8 is 12.5 and becomes 13%, 4 of
    // 1000 is 0.4 and becomes 0%, 999 of 1000 is 99.9 and becomes 100%.
    const std::pair<std::pair<int, int>, QString> fractions[] = { { { 1, 8 }, QStringLiteral("13%") },
        { { 4, 1000 }, QStringLiteral("0%") }, { { 999, 1000 }, QStringLiteral("100%") } };
    for (const auto &[counts, text] : fractions) {
        const ProgressHandle handle = progress.begin(QStringLiteral("Download"), counts.second, std::nullopt);
        progress.update(handle, counts.first, counts.second, QStringLiteral("photo.jpg"));
        EXPECT_TRUE(bar.percentLabel()->isVisibleTo(&bar));
        // The percentage and the general text exclude each other.
        EXPECT_FALSE(bar.transferTextLabel()->isVisibleTo(&bar));
        EXPECT_EQ(bar.percentLabel()->text(), text);
        // Finished before the next round begins, so one operation runs at a time.
        progress.finish(handle, QStringLiteral("Done"), 1, 0);
    }
    // 0.005 is half a percent, and a half is rounded up to 1.
    EXPECT_EQ(PaneStatusBar::percentOf(0.005), 1);
}

// The operation is left running while the bar is checked, so it is the local folder that keeps the
// indicator hidden.
TEST(PaneStatusBar, NoTransferIndicatorOnALocalPane)
{
    BarsShell shell;
    UndoCenter undo;
    ProgressCenter progress(undo, std::chrono::seconds(10));
    PaneStatusBar bar(*shell.view, &progress);
    progress.begin(QStringLiteral("Upload"), 4, std::nullopt);
    EXPECT_FALSE(bar.transferIndicator()->isVisibleTo(&bar));
}

// Names that look like markup must come out of a tooltip unchanged, in the path bar and in the
// status bar, for a folder as for a file.
TEST(PaneBars, NamesInTooltipsReadAsTheyAre)
{
    TabsFixture shell;
    // Holds tags, an entity and an image, all of which rich text would swallow or change. The tags
    // are not closed because a file name cannot contain a slash.
    const QString marked = shell.tree.makeFolder(QStringLiteral("<b>bold<b> &amp; <img src=\"pic.png\">"));
    shell.tree.writeFile(QStringLiteral("<b>bold<b> &amp; <img src=\"pic.png\">/<i>note.txt"), "n");
    ASSERT_TRUE(showFolder(shell.left(), marked, 1));
    QWidget window;
    auto *view = new FilePaneView(shell.left(), true, true, false, false, {}, &window, &shell.tabs);
    window.resize(900, 500);
    window.show();

    const QList<QToolButton *> components = view->navigationRow()->pathBar()->componentButtons();
    ASSERT_FALSE(components.isEmpty());
    EXPECT_EQ(toolTipAsRead(components.last()->toolTip()), marked);
    // The folder was made directly in the tree, so the crumb before it is the tree's root.
    EXPECT_EQ(toolTipAsRead(components.at(components.size() - 2)->toolTip()), shell.tree.path());
    PaneStatusBar &bar = *view->statusBar();
    EXPECT_EQ(toolTipAsRead(bar.pathLabel()->toolTip()), marked);
    shell.left().setSelection({ fileURL(marked + QStringLiteral("/<i>note.txt")) });
    EXPECT_EQ(toolTipAsRead(bar.pathLabel()->toolTip()), marked + QStringLiteral("/<i>note.txt"));
}

TEST(PaneStatusBar, ASearchShowsItsScope)
{
    BarsShell shell;
    PaneStatusBar &bar = *shell.view->statusBar();
    EXPECT_FALSE(bar.scopeItem()->isVisibleTo(&bar));
    // Each row pairs a scope with the text and the symbol that the bar shows for it.
    const std::tuple<SearchScope, QString, QString> scopes[] = {
        { SearchScope::subfolders, QStringLiteral("Including subfolders"), QStringLiteral("folder.badge.gearshape") },
        { SearchScope::currentFolder, QStringLiteral("This folder"), QStringLiteral("folder") },
    };
    for (const auto &[scope, text, symbol] : scopes) {
        shell.left().setSearchScope(scope);
        shell.left().setSearchText(QStringLiteral("a.txt"));
        // Both scopes find the same single file, because the folder has no subfolders; only the
        // scope's text and symbol differ.
        ASSERT_TRUE(waitUntil([&] { return bar.countLabel()->text() == QStringLiteral("1 result"); }))
            << text.toStdString();
        EXPECT_TRUE(bar.scopeItem()->isVisibleTo(&bar));
        EXPECT_EQ(bar.scopeLabel()->text(), text);
        EXPECT_EQ(bar.scopeSymbol(), symbol);
        shell.left().clearSearch();
        // Hidden at once when the search ends, and the next round starts from that state.
        EXPECT_FALSE(bar.scopeItem()->isVisibleTo(&bar)) << text.toStdString();
    }
}

// This PC is not a folder, so the count, the selection and the path of the folder shown before
// must all give way, then return with it.
TEST(PaneStatusBar, ThisPCNeitherCountsNorNamesTheFolderLeft)
{
    BarsShell shell;
    PaneStatusBar &bar = *shell.view->statusBar();
    // Selected first, so that there is a selection text that has to disappear.
    shell.left().setSelection({ shell.file("a.txt") });
    shell.left().showThisPC();
    EXPECT_FALSE(bar.countLabel()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.selectionLabel()->isVisibleTo(&bar));
    EXPECT_EQ(bar.displayedPath(), QStringLiteral("This PC"));
    EXPECT_EQ(bar.pathLabel()->text(), QStringLiteral("This PC"));
    // This PC has no path that could be copied.
    EXPECT_FALSE(bar.copyPathButton()->isEnabled());

    // Back in the folder, the bar counts and names it again.
    shell.left().navigate(shell.left().currentURL());
    // While This PC is shown, currentURL() is still the folder that was left, so navigating to it
    // leads back. The wait covers both the switch and the listing of the two files.
    ASSERT_TRUE(waitUntil([&] { return !shell.left().showingThisPC() && shell.left().items().size() == 2; }));
    EXPECT_TRUE(bar.countLabel()->isVisibleTo(&bar));
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("2 items"));
    EXPECT_EQ(bar.displayedPath(), shell.tree.path(QStringLiteral("top/Ünïcode folder")));
    EXPECT_TRUE(bar.copyPathButton()->isEnabled());
}
