/*
 * Fills the pane's item, move and more menus for a real FilePaneView, triggers their entries and
 * checks the outcome in the pane models, the shared stores, the clipboard, the files and the
 * programs started. MenuShell provides the folders and the view, and entry() and isEnabled() find
 * actions by title, in submenus too. One QMenu is often filled several times, and the actions are
 * looked up anew after each refill. Favourites, tags, recent folders and the theme live in shared
 * objects, so what a test changes there is not undone with its MenuShell.
 */
#include "views/pane/PaneMenus.h"

#include "app/ThemeManager.h"
#include "core/FavoritesStore.h"
#include "core/FileTagStore.h"
#include "platform/DesktopApplications.h"
#include "platform/Settings.h"
#include "platform/TerminalLauncher.h"
#include "support/TestApplications.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/MoveDestinations.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"

#include "PaneViewFixture.h"
#include "support/FileDialogDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A dual-pane tab on real folders: the left pane on "work" (a.txt, b.txt, the folder "docs"),
// the right one on "other".
struct MenuShell : TabsFixture {
    MenuShell()
    {
        tree.writeFile(QStringLiteral("work/a.txt"), "a");
        tree.writeFile(QStringLiteral("work/b.txt"), "b");
        tree.makeFolder(QStringLiteral("work/docs"));
        tree.makeFolder(QStringLiteral("other"));
        tab().setDualPane(true);
        // The numbers are the entry counts of the folders: two files and "docs" on the left,
        // nothing on the right.
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("work")), 3));
        EXPECT_TRUE(showFolder(right(), tree.path(QStringLiteral("other")), 0));
        view = new FilePaneView(left(), true, true, false, true, {}, &window, &tabs);
        window.resize(900, 600);
        window.show();
    }
    // An empty name gives the "work" folder itself, which is how the utilities test gets back to
    // it.
    QUrl work(const char *name) const { return fileURL(tree.path(QStringLiteral("work/") + QLatin1String(name))); }

    QWidget window;
    FilePaneView *view;
};

// Every entry of `menu` and its submenus by title, submenus included as entries.
QAction *entry(const QMenu &menu, const QString &title)
{
    // Searches depth first in menu order and returns the first match, or null when there is none.
    // An action's own title is compared before its submenu is searched. Separators are compared as
    // well, so a section title can match before a row of the same name further down.
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
        if (action->menu()) {
            if (QAction *inner = entry(*action->menu(), title))
                return inner;
        }
    }
    return nullptr;
}

QStringList titles(const QMenu &menu)
{
    // Lists the top level only. A dash marks a separator, so a section titled Favorites reads
    // "—Favorites" and a plain line reads "—".
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("—") + action->text() : action->text());
    return shown;
}

bool isEnabled(const QMenu &menu, const QString &title)
{
    // A missing entry fails the test here and also returns false. Without that,
    // EXPECT_FALSE(isEnabled(...)) would pass for an entry that is not in the menu at all.
    QAction *action = entry(menu, title);
    EXPECT_TRUE(action) << title.toStdString();
    return action && action->isEnabled();
}

} // namespace

TEST(PaneMenus, ItemMenuEnablesEntriesByItsTargets)
{
    MenuShell shell;
    QMenu menu;
    struct Case {
        const char *what;
        QSet<QUrl> targets;
        QStringList enabled;
        QStringList disabled;
    };
    // No targets stand for the empty area. Titles in the last list must be present but greyed out:
    // with two files, "Rename" is still shown and merely disabled.
    const Case cases[] = {
        { "the empty area", {}, { "Paste", "Copy Path", "Tag", "New folder", "New file" },
            { "Open", "Cut", "Copy", "Rename", "Delete", "Move to…", "Secure Delete…", "Share To…", "Print…" } },
        { "one text file", { shell.work("a.txt") }, { "Open", "Cut", "Rename", "Delete", "Share To…", "Print…" }, {} },
        { "two files", { shell.work("a.txt"), shell.work("b.txt") }, { "Open", "Cut", "Delete", "Share To…" },
            { "Rename", "Print…" } },
        { "a folder", { shell.work("docs") }, { "Rename", "Add to Favorites" }, { "Print…" } },
    };
    for (const Case &test : cases) {
        // Each fill has to replace the rows of the case before. entry() returns the first match,
        // so a leftover row would be tested in place of the new one.
        PaneMenus::fillItemMenu(menu, *shell.view, test.targets);
        for (const QString &title : test.enabled)
            EXPECT_TRUE(isEnabled(menu, title)) << test.what << ": " << title.toStdString();
        for (const QString &title : test.disabled)
            EXPECT_FALSE(isEnabled(menu, title)) << test.what << ": " << title.toStdString();
    }
    // The favourites entry only for one local folder; files and the empty area have none.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("a.txt") });
    // Here the entry must be absent, not just disabled, so entry() is asked directly; isEnabled()
    // would report a failure.
    EXPECT_FALSE(entry(menu, QStringLiteral("Add to Favorites")));
    PaneMenus::fillItemMenu(menu, *shell.view, {});
    EXPECT_FALSE(entry(menu, QStringLiteral("Add to Favorites")));
}

TEST(PaneMenus, FavouritesEntryFlipsAndTagsLeaveTheSelectionAlone)
{
    MenuShell shell;
    QMenu menu;
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("docs") });
    entry(menu, QStringLiteral("Add to Favorites"))->trigger();
    EXPECT_TRUE(FavoritesStore::shared().contains(shell.work("docs")));
    // The title is chosen when the menu is filled, so the menu is filled again to see it flip.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("docs") });
    ASSERT_TRUE(entry(menu, QStringLiteral("Remove from Favorites")));
    entry(menu, QStringLiteral("Remove from Favorites"))->trigger();
    EXPECT_FALSE(FavoritesStore::shared().contains(shell.work("docs")));

    // The selection is a file outside the targets. Tags must land on "b.txt" and "docs" only, and
    // "a.txt" must stay selected and untagged throughout.
    shell.left().setSelection({ shell.work("a.txt") });
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("b.txt"), shell.work("docs") });
    entry(menu, QStringLiteral("Important"))->trigger();
    EXPECT_EQ(FileTagStore::shared().tag(shell.work("b.txt")), FileTag::important);
    EXPECT_EQ(FileTagStore::shared().tag(shell.work("docs")), FileTag::important);
    EXPECT_FALSE(FileTagStore::shared().tag(shell.work("a.txt")));
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { shell.work("a.txt") });
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("b.txt") });
    entry(menu, QStringLiteral("Remove Tag"))->trigger();
    EXPECT_FALSE(FileTagStore::shared().tag(shell.work("b.txt")));
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { shell.work("a.txt") });
}

TEST(PaneMenus, RightClickActsOnTheSelectionOnlyWhenTheRowIsInIt)
{
    MenuShell shell;
    PaneListView &list = *shell.view->listView();
    shell.left().setSelection({ shell.work("a.txt"), shell.work("b.txt") });
    const auto rowPoint = [&](const QString &name) {
        for (int row = 0; row < list.listModel().rowCount(); ++row) {
            if (list.listModel().item(row).name == name)
                return list.visualRect(list.listModel().index(row, 0)).center();
        }
        return QPoint();
    };
    // "Rename" tells how many targets the menu has, as it is enabled for one and disabled for two.
    // The row of "b.txt" is in the selection, so both files count; "docs" is not, so it stands
    // alone.
    QMenu *menu = shell.view->showItemMenu(rowPoint(QStringLiteral("b.txt")));
    EXPECT_FALSE(isEnabled(*menu, QStringLiteral("Rename"))); // both selected files
    menu = shell.view->showItemMenu(rowPoint(QStringLiteral("docs")));
    EXPECT_TRUE(isEnabled(*menu, QStringLiteral("Rename"))); // the folder alone
    // Four pixels above the lower edge of the viewport lies below the three rows, so this click
    // hits no item.
    menu = shell.view->showItemMenu(QPoint(20, list.viewport()->height() - 4));
    EXPECT_FALSE(isEnabled(*menu, QStringLiteral("Open")));

    // "Copy Path" of the empty area copies the folder and empties the selection.
    entry(*menu, QStringLiteral("Copy Path"))->trigger();
    EXPECT_TRUE(shell.left().selection().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), shell.tree.path(QStringLiteral("work")));
    menu->close();
}

TEST(PaneMenus, ARealRightClickOpensTheMenuOfTheRowUnderThePointer)
{
    MenuShell shell;
    PaneListView &list = *shell.view->listView();
    for (int row = 0; row < list.listModel().rowCount(); ++row) {
        const FileItem item = list.listModel().item(row);
        const QPoint point = list.visualRect(list.listModel().index(row, 0)).center();
        // Unlike the test above, which calls showItemMenu() itself, this goes through the event
        // handling of the list, so a wrong mapping of the click position would show up here.
        QContextMenuEvent click(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
        QApplication::sendEvent(list.viewport(), &click);
        QMenu *shown = nullptr;
        // The view can have other menus among its children, so only a visible one counts as the
        // menu just opened.
        for (QMenu *menu : shell.view->findChildren<QMenu *>()) {
            if (menu->isVisible())
                shown = menu;
        }
        ASSERT_TRUE(shown) << item.name.toStdString();
        EXPECT_TRUE(isEnabled(*shown, QStringLiteral("Rename"))) << item.name.toStdString();
        // The clipboard tells which row the menu belongs to: a click position that is off by one
        // row would copy the path of a neighbour.
        entry(*shown, QStringLiteral("Copy Path"))->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), item.path()) << "the menu acts on " << item.name.toStdString();
        // Closed before the next round, or two visible menus could be found and the wrong one
        // checked.
        shown->close();
    }
}

TEST(PaneMenus, MoveMenuListsUsableFoldersOnce)
{
    MenuShell shell;
    const QString home = QDir::homePath();
    const QString kept = shell.tree.makeFolder(QStringLiteral("kept"));
    // Of these six favourites two rows remain. "gone" does not exist, "a.txt" is no folder, "work"
    // is the folder the pane already shows, and the last path leads to "kept" once more.
    FavoritesStore::shared().add(QUrl::fromLocalFile(home));
    FavoritesStore::shared().add(QUrl::fromLocalFile(shell.tree.path(QStringLiteral("gone"))));
    FavoritesStore::shared().add(shell.work("a.txt"));
    FavoritesStore::shared().add(fileURL(shell.tree.path(QStringLiteral("work"))));
    FavoritesStore::shared().add(fileURL(kept));
    FavoritesStore::shared().add(fileURL(shell.tree.path(QStringLiteral("work/../kept/."))));
    // Each visit is awaited, so their order is fixed: "work" is the newest. It is left out as the
    // pane's own folder, which leaves "kept" as the only recent row.
    QCoro::waitFor(RecentLocationsStore::shared().recordVisit(fileURL(kept)));
    QCoro::waitFor(RecentLocationsStore::shared().recordVisit(fileURL(shell.tree.path(QStringLiteral("work")))));

    QMenu menu;
    PaneMenus::fillMoveMenu(menu, *shell.view);
    // The folders are looked up off the GUI thread; their rows join the menu once they are known.
    ASSERT_TRUE(waitUntil([&] { return titles(menu).contains(QStringLiteral("—Favorites")); }));
    const QStringList shown = titles(menu);
    // The first six rows are the section of the other pane with its two actions, then the
    // Favorites section with the home folder under its short title and "kept" listed once.
    EXPECT_EQ(shown.mid(0, 6).join(QLatin1Char('|')),
        QStringLiteral("—other|Move to the other pane|Copy to the other pane|—Favorites|Home|kept"));
    // Recent folders, newest first, without the pane's own folder.
    EXPECT_EQ(shown.value(6), QStringLiteral("—Recent folders"));
    EXPECT_EQ(shown.value(7), QStringLiteral("kept"));
    EXPECT_FALSE(shown.contains(QStringLiteral("work")));
    EXPECT_EQ(shown.mid(shown.size() - 2).join(QLatin1Char('|')), QStringLiteral("—|Choose Folder…"));

    // A favourite row moves the selection there.
    shell.left().setSelection({ shell.work("a.txt") });
    // The selection is set before the menu is filled, and the folder rows arrive later again, so
    // the row itself is awaited.
    PaneMenus::fillMoveMenu(menu, *shell.view);
    ASSERT_TRUE(waitUntil([&] { return entry(menu, QStringLiteral("kept")) != nullptr; }));
    // "kept" stands under both Favorites and Recent folders; entry() returns the first one, which
    // is the favourite.
    entry(menu, QStringLiteral("kept"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("kept/a.txt")); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("work/a.txt")));
}

TEST(PaneMenus, ChooseFolderAsksWhereToMoveStartingInThePanesFolder)
{
    MenuShell shell;
    shell.left().setSelection({ shell.work("b.txt") });
    QMenu menu;
    PaneMenus::fillMoveMenu(menu, *shell.view);
    // Unlike the folder rows, this entry is there as soon as fillMoveMenu() returns, so nothing is
    // awaited.
    entry(menu, QStringLiteral("Choose Folder…"))->trigger();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(shell.view->window());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose the destination folder to move the items"));
    EXPECT_EQ(FileDialogDriver::acceptButton(*dialog)->text(), QStringLiteral("Move Here"));
    // Both sides are made canonical, so a symbolic link somewhere in the path does not make equal
    // folders look different.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(shell.tree.path(QStringLiteral("work"))).canonicalPath());
    FileDialogDriver::cancelButton(*dialog)->click();
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("work/b.txt")));

    // Cancelling must keep the selection too: "b.txt" is not selected again, yet this second round
    // has to move it.
    PaneMenus::fillMoveMenu(menu, *shell.view);
    entry(menu, QStringLiteral("Choose Folder…"))->trigger();
    dialog = FileDialogDriver::waitForDialog(shell.view->window());
    ASSERT_TRUE(dialog);
    // The dialog starts in "work", and "other" lies beside it, so the way there leads through the
    // parent folder.
    FileDialogDriver::goUp(*dialog);
    ASSERT_TRUE(FileDialogDriver::clickEntry(*dialog, QStringLiteral("other")));
    FileDialogDriver::acceptButton(*dialog)->click();
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("other/b.txt")); }));
}

TEST(PaneMenus, LocationTitles)
{
    // The title is the last part of the path, except for the home folder, with or without a
    // trailing slash, and for a root, which stays "/". A server adds user and host in front and
    // drops the port, so port 2222 does not appear. Without a host only the folder name is left.
    const std::pair<QUrl, QString> cases[] = {
        { QUrl::fromLocalFile(QDir::homePath()), QStringLiteral("Home") },
        { QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/")), QStringLiteral("Home") },
        { QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("/") },
        { QUrl::fromLocalFile(QStringLiteral("/srv/Photos 2024")), QStringLiteral("Photos 2024") },
        { QUrl(QStringLiteral("sftp://deploy@127.0.0.1/")), QStringLiteral("deploy@127.0.0.1:/") },
        { QUrl(QStringLiteral("sftp://deploy@127.0.0.1:2222/var/www")), QStringLiteral("deploy@127.0.0.1:www") },
        { QUrl(QStringLiteral("sftp:///var/www")), QStringLiteral("www") },
    };
    for (const auto &[url, title] : cases)
        EXPECT_EQ(MoveDestinations::locationTitle(url), title) << url.toString().toStdString();
}

TEST(PaneMenus, MoreMenuSortsHidesAndThemes)
{
    MenuShell shell;
    QMenu menu;
    PaneMenus::fillMoreMenu(menu, *shell.view);
    // Each choice replaces the whole sort order with a single key. The flag depends on the field:
    // date and size give false, the type gives true.
    entry(menu, QStringLiteral("Date modified"))->trigger();
    EXPECT_EQ(shell.left().sortOrder(), (SortOrder { SortKey { SortField::dateModified, false } }));
    entry(menu, QStringLiteral("Type"))->trigger();
    EXPECT_EQ(shell.left().sortOrder(), (SortOrder { SortKey { SortField::kindDescription, true } }));
    entry(menu, QStringLiteral("Size"))->trigger();
    EXPECT_EQ(shell.left().sortOrder(), (SortOrder { SortKey { SortField::size, false } }));

    // One pane showing hidden files is not enough: the item offers to show them in both.
    shell.right().setShowHidden(true);
    PaneMenus::fillMoreMenu(menu, *shell.view);
    entry(menu, QStringLiteral("Show hidden files"))->trigger();
    EXPECT_TRUE(shell.left().showHidden());
    EXPECT_TRUE(shell.right().showHidden());
    PaneMenus::fillMoreMenu(menu, *shell.view);
    EXPECT_TRUE(entry(menu, QStringLiteral("Hide hidden files")));

    entry(menu, QStringLiteral("Dark"))->trigger();
    EXPECT_EQ(ThemeManager::shared().theme(), AppTheme::Dark);
    // Filled again so that the check marks are those of the new theme.
    PaneMenus::fillMoreMenu(menu, *shell.view);
    EXPECT_TRUE(entry(menu, QStringLiteral("Dark"))->isChecked());
    EXPECT_FALSE(entry(menu, QStringLiteral("Light"))->isChecked());
    // The theme manager is shared, so a dark theme left here would carry over into later tests.
    ThemeManager::shared().setTheme(AppTheme::Auto);
}

TEST(PaneMenus, CommandBarMenusFollowTheSelection)
{
    MenuShell shell;
    PaneCommandBar &bar = *shell.view->commandBar();
    // Nothing is selected yet. Moving and sharing need items to act on, while the More menu works
    // on the pane and stays available.
    EXPECT_FALSE(bar.moveButton()->isEnabled());
    EXPECT_FALSE(bar.shareButton()->isEnabled());
    EXPECT_TRUE(bar.moreButton()->isEnabled());
    shell.left().setSelection({ shell.work("a.txt") });
    EXPECT_TRUE(bar.moveButton()->isEnabled());
    EXPECT_TRUE(bar.shareButton()->isEnabled());
    // The Share menu offers printing for the one text file.
    Q_EMIT bar.shareButton()->menu()->aboutToShow();
    EXPECT_TRUE(isEnabled(*bar.shareButton()->menu(), QStringLiteral("Print…")));
}

TEST(PaneMenus, UtilitiesMenuIsForLocalFoldersOnly)
{
    MenuShell shell;
    PaneCommandBar &bar = *shell.view->commandBar();
    EXPECT_EQ(bar.utilitiesButton()->label().title, QStringLiteral("Utilities"));
    EXPECT_TRUE(bar.utilitiesButton()->isEnabled());
    // A closed loopback port: a server folder without a server.
    shell.left().navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    // Checked straight after navigate(): the pane counts as remote by its address, before any
    // connection could succeed or fail.
    ASSERT_TRUE(shell.left().isRemoteLocation());
    EXPECT_FALSE(bar.utilitiesButton()->isEnabled());
    // The button is greyed out but keeps its place in the bar.
    EXPECT_TRUE(bar.utilitiesButton()->isVisibleTo(shell.view));
    shell.left().navigate(shell.work(""));
    EXPECT_TRUE(bar.utilitiesButton()->isEnabled());
}

TEST(PaneMenus, DesktopEntriesOpenWithTheChosenApplicationTerminalAndFileManager)
{
    TestApplications::install();
    MenuShell shell;
    // A stand-in terminal that records the folder it starts in.
    const QString terminal = shell.tree.writeFile(QStringLiteral("terminal"),
        QStringLiteral("#!/bin/sh\npwd >> '%1'\n").arg(shell.tree.path(QStringLiteral("terminal.log"))).toUtf8());
    // The script can only be started with the execute bit. setPermissions() replaces the whole
    // set, so reading and writing are named again.
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings::open().setValue(QLatin1String(TerminalLauncher::settingKey), terminal);
    const auto terminalFolders = [&] {
        // Each line ends in a newline, so a plain split would add an empty last part and count one
        // start as two.
        return QString::fromUtf8(shell.tree.read(QStringLiteral("terminal.log")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QString work = shell.tree.path(QStringLiteral("work"));
    QMenu menu;

    // Open With lists the applications for the file, the default first, once they are read.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("a.txt") });
    QAction *openWith = entry(menu, QStringLiteral("Open With"));
    ASSERT_TRUE(openWith && openWith->menu());
    ASSERT_TRUE(waitUntil([&] { return openWith->menu()->actions().size() >= 2; }));
    EXPECT_EQ(openWith->menu()->actions().at(0)->text(), DesktopApplications::displayName(TestApplications::editorID));
    QAction *viewer = entry(*openWith->menu(), DesktopApplications::displayName(TestApplications::viewerID));
    ASSERT_TRUE(viewer && viewer->isEnabled());
    // Selected after the menu was filled for "a.txt". The viewer must still get "a.txt", since the
    // menu keeps the targets it was opened on.
    shell.left().setSelection({ shell.work("b.txt") });
    viewer->trigger();
    ASSERT_TRUE(waitUntil([] { return TestApplications::recordedCalls(TestApplications::viewerID).size() == 1; }));
    EXPECT_EQ(TestApplications::recordedCalls(TestApplications::viewerID).first(),
        QStringList { shell.tree.path(QStringLiteral("work/a.txt")) });
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { shell.work("b.txt") }); // left alone
    // Folders and the empty area have none.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("docs") });
    EXPECT_FALSE(entry(menu, QStringLiteral("Open With")));

    // The terminal opens in the folder the menu was opened on, else in the pane's folder.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("docs") });
    ASSERT_TRUE(isEnabled(menu, QStringLiteral("Open in Terminal")));
    entry(menu, QStringLiteral("Open in Terminal"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return terminalFolders().size() == 1; }));
    EXPECT_EQ(terminalFolders().at(0), shell.tree.path(QStringLiteral("work/docs")));
    PaneMenus::fillMoreMenu(menu, *shell.view);
    // The selected file must not matter here: the More menu opens the terminal in the pane's
    // folder, so the second line of the log is "work".
    shell.left().setSelection({ shell.work("a.txt") });
    entry(menu, QStringLiteral("Open in Terminal"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return terminalFolders().size() == 2; }));
    EXPECT_EQ(terminalFolders().at(1), work);
    EXPECT_EQ(shell.left().errorMessage(), std::nullopt);

    // Without a file manager service, the default application for folders shows the folder.
    PaneMenus::fillItemMenu(menu, *shell.view, {});
    ASSERT_TRUE(isEnabled(menu, QStringLiteral("Show in File Manager")));
    entry(menu, QStringLiteral("Show in File Manager"))->trigger();
    ASSERT_TRUE(
        waitUntil([] { return TestApplications::recordedCalls(TestApplications::folderBrowserID).size() == 1; }));
    EXPECT_EQ(TestApplications::recordedCalls(TestApplications::folderBrowserID).first(), QStringList { work });
}

TEST(PaneMenus, ArchiveEntriesCompressAndExtractTheItemsTheMenuWasOpenedOn)
{
    MenuShell shell;
    QProcess zip;
    zip.setWorkingDirectory(shell.tree.path(QStringLiteral("work")));
    // Run inside "work" with a bare file name, so the archive holds "b.txt" without a folder in
    // front, and extracting it gives "c/b.txt".
    zip.start(
        QStringLiteral("/usr/bin/zip"), { QStringLiteral("-q"), QStringLiteral("c.zip"), QStringLiteral("b.txt") });
    ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0);
    // Shown again with four entries, as "c.zip" was added after MenuShell had loaded the folder.
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.path(QStringLiteral("work")), 4));
    QMenu menu;
    const QString compress = QStringLiteral("Compress to ZIP");
    const QString extract = QStringLiteral("Extract Archive");

    PaneMenus::fillItemMenu(menu, *shell.view, {});
    EXPECT_FALSE(isEnabled(menu, compress));
    EXPECT_FALSE(isEnabled(menu, extract));
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("a.txt") });
    EXPECT_TRUE(isEnabled(menu, compress));
    EXPECT_FALSE(isEnabled(menu, extract)) << "no archive among the targets";

    entry(menu, compress)->trigger();
    // The archive name keeps the full file name: "a.txt" becomes "a.txt.zip", not "a.zip".
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("work/a.txt.zip")); }));
    // The archive can exist before its job is over, so the job's end is awaited before the next
    // one starts.
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));

    // One archive among the targets is enough; the plain file is left out.
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("a.txt"), shell.work("c.zip") });
    ASSERT_TRUE(isEnabled(menu, extract));
    entry(menu, extract)->trigger();
    // The tool writes into the folder in place: a file is whole once the job has ended.
    ASSERT_TRUE(waitUntil(
        [&] { return shell.tree.exists(QStringLiteral("work/c/b.txt")) && !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("work/c/b.txt")), "b");
    // Extraction uses the archive name without its suffix, so "c.zip" goes into "c". A folder "a"
    // would mean that the text file had been treated as an archive.
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("work/a")));
    EXPECT_EQ(shell.left().errorMessage(), std::nullopt);
}

TEST(PaneMenus, UninstallAppIsOfferedWhenEveryTargetIsAnApplication)
{
    MenuShell shell;
    shell.tree.writeFile(QStringLiteral("work/Editor.AppImage"), "app");
    shell.tree.writeFile(QStringLiteral("work/viewer.appimage"), "app");
    // The link target is relative, so it resolves to the application beside it in "work".
    ASSERT_TRUE(QFile::link(QStringLiteral("Editor.AppImage"), shell.tree.path(QStringLiteral("work/Link.AppImage"))));
    shell.left().reload();
    // Six items: the three from MenuShell, two applications and the link.
    ASSERT_TRUE(waitUntil([&] { return shell.left().items().size() == 6; }));
    const QString uninstall = QStringLiteral("Uninstall App…");
    const std::pair<const char *, QSet<QUrl>> cases[] = {
        { "one application", { shell.work("Editor.AppImage") } },
        { "two applications", { shell.work("Editor.AppImage"), shell.work("viewer.appimage") } },
        { "an application and a text file", { shell.work("Editor.AppImage"), shell.work("a.txt") } },
        { "a link to an application", { shell.work("Link.AppImage") } },
        { "the empty area", {} },
    };
    // The first two cases expect the entry and the rest must not have it, so the order of the
    // table matters: a new case that offers it goes in front and raises this number.
    const int offered = 2;
    QMenu menu;
    for (int index = 0; index < int(std::size(cases)); ++index) {
        PaneMenus::fillItemMenu(menu, *shell.view, cases[index].second);
        QAction *action = entry(menu, uninstall);
        EXPECT_EQ(action != nullptr, index < offered) << cases[index].first;
        if (action) {
            EXPECT_TRUE(action->isEnabled()) << cases[index].first;
        }
    }

    // It acts on the items the menu was opened on: they become the selection and are asked about.
    shell.left().setSelection({ shell.work("a.txt") });
    PaneMenus::fillItemMenu(menu, *shell.view, { shell.work("viewer.appimage") });
    entry(menu, uninstall)->trigger();
    EXPECT_EQ(shell.left().selection(), QSet<QUrl> { shell.work("viewer.appimage") });
    // Both assertions stop the test before an empty confirmation or an empty target list is read
    // below.
    ASSERT_TRUE(shell.left().appUninstallConfirmation());
    ASSERT_EQ(shell.left().appUninstallConfirmation()->targets.size(), 1);
    EXPECT_EQ(shell.left().appUninstallConfirmation()->targets.first().name, QStringLiteral("viewer.appimage"));
    // The question is withdrawn without being confirmed, so no confirmation stays open on the
    // pane.
    shell.left().setAppUninstallConfirmation(std::nullopt);
}
