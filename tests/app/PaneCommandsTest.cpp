/*
 * Runs the app's commands through each of their entrances and checks what happens to tabs, panes
 * and files on disk. Tests built on `Shell` call `Commands::run` on tabs without a main window,
 * while those on `WindowShell` choose menu items and press keys in a real one. File work and
 * listing finish later than the call that starts them, so tests poll with `waitUntil` before they
 * read a result. Progress, shortcuts, clipboard and theme are shared by the whole process, so a
 * test that leaves them changed affects the ones after it.
 */
#include "app/CorvalentMainWindow.h"
#include "app/CorvalentMenuBarMenu.h"
#include "app/ThemeManager.h"
#include "commands/Commands.h"
#include "core/FileOperationQueue.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "pane/opening/QuickLookController.h"
#include "settings/KeyboardShortcutManager.h"
#include "settings/ShortcutAction.h"
#include "support/MainWindowShell.h"
#include "support/TestSupport.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/PaneListView.h"
#include "views/pane/previews/QuickLookWindow.h"
#include "views/pane/search/PaneSearchBar.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/SidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Real tabs and panes over a folder of the test's own, with the services they need.
struct Shell {
    // Members are built in this order and destroyed in reverse. The folder tree comes first
    // because `recovery` makes its folder in it, and `tabs` comes last because it is built from
    // the three services above it.
    TempTree tree;
    RecoveryManager recovery { tree.makeFolder(QStringLiteral("app")) };
    RecentLocationsStore recents;
    UndoCenter undo;
    // The callback takes a string and does nothing, as no test here needs an answer to it.
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };

    // The context holds just the tabs, so the command itself has to work out which tab and pane it
    // acts on.
    void run(CommandID id) { Commands::run(id, { tabs }); }
};

// A real main window on the shared tabs, with its menus; each test works in a new tab of its
// own whose panes show folders of the test.
struct WindowShell : MainWindowShell {
    // Opens the menu `menuTitle` of the window's menu bar as a user does (so it rereads what is
    // available) and chooses its item `text`, which must be enabled.
    void choose(const QString &menuTitle, const QString &text) const
    {
        QAction *chosen = nullptr;
        for (QAction *top : window.menuBar()->actions()) {
            if (top->text() != menuTitle)
                continue;
            // Emitting the signal by hand has the item states refreshed without a popup on the
            // screen.
            Q_EMIT top->menu()->aboutToShow();
            for (QAction *action : top->menu()->actions()) {
                if (action->text() == text)
                    chosen = action;
            }
        }
        // A fatal check leaves only this method, and the calling test carries on; its own later
        // checks then fail as well.
        ASSERT_TRUE(chosen) << menuTitle.toStdString() << " / " << text.toStdString();
        ASSERT_TRUE(chosen->isEnabled()) << text.toStdString();
        chosen->trigger();
    }
};

bool showFolder(PaneViewModel &pane, const QString &folder, qsizetype count)
{
    pane.navigate(QUrl::fromLocalFile(folder));
    // The address alone is not enough, since the listing arrives separately. `count` covers files
    // and folders alike: a folder with `a.txt` and `sub` needs 2.
    return waitUntil([&] { return pane.currentURL() == QUrl::fromLocalFile(folder) && pane.items().size() == count; });
}

// The view of `pane` in the window (not the shared command bar's), once it is built.
FilePaneView *paneView(const WindowShell &shell, const PaneViewModel &pane)
{
    FilePaneView *found = nullptr;
    // Views are matched by the address of their view model, and the list has to exist already. If
    // the wait runs out the result is null, so callers check it before use.
    waitUntil([&] {
        for (FilePaneView *view : shell.window.findChildren<FilePaneView *>()) {
            if (&view->vm() == &pane && view->listView())
                found = view;
        }
        return found != nullptr;
    });
    return found;
}

QList<QUrl> clipboardURLs()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // A clipboard without data, or with data that holds no addresses, gives an empty list.
    return data ? data->urls() : QList<QUrl>();
}

// Gives `widget` the keyboard focus, as a click into it does.
bool focus(QWidget *widget)
{
    widget->setFocus();
    // Focus may arrive only after events have been handled, so the result tells whether the widget
    // really has it. Keys sent earlier could meet the wrong focus.
    return waitUntil([&] { return QApplication::focusWidget() == widget; });
}

QMessageBox *visibleMessageBox()
{
    // The visibility check skips boxes that exist but are not on the screen. With none showing,
    // the result is null.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

TEST(Commands, EveryCommandHasOneEntryAndTheShortcutActionsNameTheirs)
{
    QSet<QString> names;
    QSet<QKeyCombination> menuKeys;
    for (const Command &command : Commands::all()) {
        // Compares addresses, not contents: if two entries shared an id, the lookup could return
        // only one of them and the other would fail here.
        EXPECT_EQ(&Commands::command(command.id), &command) << command.name;
        EXPECT_FALSE(names.contains(QLatin1String(command.name))) << command.name;
        names.insert(QLatin1String(command.name));
        EXPECT_FALSE(Commands::title(command.id).isEmpty()) << command.name;
        // Both kinds of key go into one set, so a key may occur once across all commands and both
        // columns. A default-made combination means no key and may repeat.
        for (QKeyCombination key : { command.menuKey, command.desktopKey }) {
            if (key == QKeyCombination())
                continue;
            EXPECT_FALSE(menuKeys.contains(key)) << command.name;
            menuKeys.insert(key);
        }
    }
    for (ShortcutAction action : ShortcutActions::allCases)
        EXPECT_EQ(Commands::name(ShortcutActions::command(action)), ShortcutActions::rawValue(action));
}

TEST(Commands, NewTabAndCloseTabActOnTheTabsBeforeTheWindow)
{
    Shell shell;
    // A visible, active window gives Close Tab something to close by mistake; the last check
    // proves that it was left alone.
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_EQ(shell.tabs.tabs().size(), 1);
    // The model starts with one tab, so two runs make three, with the newest at the end and
    // selected.
    shell.run(CommandID::newTab);
    shell.run(CommandID::newTab);
    ASSERT_EQ(shell.tabs.tabs().size(), 3);
    EXPECT_EQ(shell.tabs.selectedID(), shell.tabs.tabs().last()->id());

    // Closing the selected middle tab selects the last remaining one, and the window stays.
    shell.tabs.setSelectedID(shell.tabs.tabs().at(1)->id());
    // The id is copied before closing, because index 1 names a different tab afterwards.
    const QUuid closed = shell.tabs.tabs().at(1)->id();
    shell.run(CommandID::closeTab);
    ASSERT_EQ(shell.tabs.tabs().size(), 2);
    EXPECT_NE(shell.tabs.tabs().at(0)->id(), closed);
    EXPECT_NE(shell.tabs.tabs().at(1)->id(), closed);
    EXPECT_EQ(shell.tabs.selectedID(), shell.tabs.tabs().last()->id());
    EXPECT_TRUE(window.isVisible());
}

TEST(Commands, PaneCommandsActOnTheActivePaneOfTheSelectedTab)
{
    Shell shell;
    ExplorerTab *tab = shell.tabs.selectedTab();
    // The third case is the telling one: pane 1 is marked active, but with a single pane shown the
    // command must still act on the left.
    const struct {
        bool dualPane;
        int activePane;
        bool rightActs;
    } cases[] = { { true, 0, false }, { true, 1, true }, { false, 1, false }, { false, 0, false } };
    for (const auto &c : cases) {
        // Both flags go back to false in each round, so a single toggle leaves exactly one of them
        // true and shows which pane acted.
        tab->leftPane()->setShowInfoPanel(false);
        tab->rightPane()->setShowInfoPanel(false);
        tab->setDualPane(c.dualPane);
        tab->setActivePane(c.activePane);
        shell.run(CommandID::toggleInfoPanel);
        EXPECT_EQ(tab->rightPane()->showInfoPanel(), c.rightActs) << c.dualPane << c.activePane;
        EXPECT_EQ(tab->leftPane()->showInfoPanel(), !c.rightActs) << c.dualPane << c.activePane;
    }
}

TEST(Commands, ToggleHiddenFilesMakesBothPanesAlike)
{
    Shell shell;
    ExplorerTab *tab = shell.tabs.selectedTab();
    // Starts from unequal panes. Flipping each one separately would give false and true; the
    // command must bring both to true first, and then both to false.
    tab->leftPane()->setShowHidden(true);
    tab->rightPane()->setShowHidden(false);
    shell.run(CommandID::toggleHiddenFiles);
    EXPECT_TRUE(tab->leftPane()->showHidden());
    EXPECT_TRUE(tab->rightPane()->showHidden());
    shell.run(CommandID::toggleHiddenFiles);
    EXPECT_FALSE(tab->leftPane()->showHidden());
    EXPECT_FALSE(tab->rightPane()->showHidden());
}

TEST(Commands, GoItemsMoveThroughThePanesHistory)
{
    Shell shell;
    const QString inner = shell.tree.makeFolder(QStringLiteral("a/b"));
    PaneViewModel *pane = shell.tabs.activePane();
    const QUrl start = pane->currentURL();
    pane->navigate(QUrl::fromLocalFile(inner));
    // Up is a step in the history like any other: the path is start, `a/b`, `a`, so the first Back
    // returns to `a/b` and the second to the start. Forward then leads to `a/b` again.
    shell.run(CommandID::up);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(shell.tree.path(QStringLiteral("a"))));
    shell.run(CommandID::back);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(inner));
    shell.run(CommandID::back);
    EXPECT_EQ(pane->currentURL(), start);
    shell.run(CommandID::forward);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(inner));
    // Back with an empty history does nothing.
    PaneViewModel *fresh = shell.tabs.selectedTab()->rightPane();
    shell.tabs.selectedTab()->setActivePane(1);
    const QUrl freshURL = fresh->currentURL();
    shell.run(CommandID::back);
    EXPECT_EQ(fresh->currentURL(), freshURL);
}

TEST(Commands, DeleteWhileAnOperationRunsAsksToWait)
{
    Shell shell;
    shell.tree.writeFile(QStringLiteral("work/a.txt"), "a");
    PaneViewModel *pane = shell.tabs.activePane();
    ASSERT_TRUE(showFolder(*pane, shell.tree.path(QStringLiteral("work")), 1));
    pane->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/a.txt"))) });
    ProgressCenter &progress = ProgressCenter::shared();
    // An open progress entry is enough to count as a running operation; no file is being copied.
    // The centre is shared, so the entry has to be finished before Delete is tried again.
    const ProgressHandle running = progress.begin(QStringLiteral("Copying"), 3, std::nullopt);
    shell.run(CommandID::delete_);
    EXPECT_EQ(
        pane->errorMessage().value_or(QString()), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_FALSE(pane->deleteConfirmation());
    progress.finish(running, QString(), 3, 0);

    // Clears the earlier refusal so that the second attempt starts without a message.
    pane->setErrorMessage(std::nullopt);
    shell.run(CommandID::delete_);
    EXPECT_TRUE(pane->deleteConfirmation()) << "with nothing running, Delete asks";
    // Asking is all that has happened so far; the file stays until the question is answered.
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("work/a.txt")));
}

TEST(Commands, CopyAndMoveAcrossAreTheTabsOwn)
{
    Shell shell;
    shell.tree.writeFile(QStringLiteral("left/a.txt"), "a");
    shell.tree.writeFile(QStringLiteral("left/b.txt"), "b");
    ExplorerTab &tab = *shell.tabs.selectedTab();
    ASSERT_TRUE(showFolder(*tab.leftPane(), shell.tree.path(QStringLiteral("left")), 2));
    ASSERT_TRUE(showFolder(*tab.rightPane(), shell.tree.makeFolder(QStringLiteral("right")), 0));
    tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("left/a.txt"))) });

    // The token changes when the pane loads its folder again, so an equal value later means that
    // no reload took place.
    const qint64 leftLoads = tab.leftPane()->loadToken();
    shell.run(CommandID::copyAcross);
    ASSERT_TRUE(waitUntil([&] { return tab.rightPane()->items().size() == 1; })) << "the other pane reloads";
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/a.txt")), QByteArray("a"));
    // The token is compared only after the queue and the progress display are idle, as a reload
    // set off by the copy could otherwise still be on its way.
    ASSERT_TRUE(waitUntil(
        [] { return FileOperationQueue::shared().runningCount() == 0 && !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(tab.leftPane()->loadToken(), leftLoads) << "a copy leaves its source folder unlisted";

    tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("left/b.txt"))) });
    shell.run(CommandID::moveAcross);
    const QUrl moved = QUrl::fromLocalFile(shell.tree.path(QStringLiteral("right/b.txt")));
    // The selection must be exactly the moved file, so the earlier copy `a.txt` must not be
    // selected with it.
    ASSERT_TRUE(waitUntil([&] { return tab.rightPane()->selection() == QSet<QUrl> { moved }; }))
        << "the moved item is selected in the other pane";
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("left/b.txt")));
    EXPECT_TRUE(waitUntil([&] { return tab.leftPane()->items().size() == 1; }))
        << "the folder it left lists it no more";

    // One pane shown: nothing to cross to.
    tab.setDualPane(false);
    // Availability is asked for directly, without running the command, since a tab with one pane
    // has no target.
    EXPECT_FALSE(Commands::isAvailable(CommandID::copyAcross, { shell.tabs }));
}

TEST(Commands, ACopyIntoASubfolderOfTheSourceFolderListsThatFolderAgain)
{
    Shell shell;
    shell.tree.writeFile(QStringLiteral("left/a.txt"), "a");
    const QString sub = shell.tree.makeFolder(QStringLiteral("left/sub"));
    ExplorerTab &tab = *shell.tabs.selectedTab();
    // Two entries are expected, `a.txt` and the folder `sub`, which is also what the right pane
    // shows.
    ASSERT_TRUE(showFolder(*tab.leftPane(), shell.tree.path(QStringLiteral("left")), 2));
    ASSERT_TRUE(showFolder(*tab.rightPane(), sub, 0));
    tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("left/a.txt"))) });

    const qint64 leftLoads = tab.leftPane()->loadToken();
    shell.run(CommandID::copyAcross);
    ASSERT_TRUE(waitUntil([&] { return tab.rightPane()->items().size() == 1; }));
    // Unlike a copy to an unrelated folder, this one changes something the source pane lists, so
    // here the token has to move on.
    EXPECT_TRUE(waitUntil([&] { return tab.leftPane()->loadToken() != leftLoads; }))
        << "the row of the folder the copy went into shows its new date";
}

TEST(CorvalentMenuBarMenu, DetailsItemNamesTheActivePanesInfoPanel)
{
    Shell shell;
    CorvalentMenuBarMenu menu({}, shell.tabs);
    // The title is refreshed before each reading, so it reflects the pane's state at that moment:
    // Show while the panel is closed, Hide once it is open.
    menu.updateDetailsTitle();
    EXPECT_EQ(menu.detailsAction()->text(), QStringLiteral("Show Details"));
    menu.detailsAction()->trigger();
    EXPECT_TRUE(shell.tabs.activePane()->showInfoPanel());
    menu.updateDetailsTitle();
    EXPECT_EQ(menu.detailsAction()->text(), QStringLiteral("Hide Details"));
}

TEST(MainWindowMenus, EveryBuiltItemIsEnabledAndQuickLookOnceItsWindowIsRegistered)
{
    WindowShell shell;
    // Searches every menu after refreshing it and returns false when no such item exists, so a
    // missing item reads as a disabled one.
    const auto quickLookEnabled = [&] {
        for (QAction *top : shell.window.menuBar()->actions()) {
            Q_EMIT top->menu()->aboutToShow();
            for (QAction *action : top->menu()->actions())
                if (action->text() == QLatin1String("Quick Look"))
                    return action->isEnabled();
        }
        return false;
    };
    // Has to be asked before the registration below, since the item depends on a provider that the
    // shared controller does not have yet.
    EXPECT_FALSE(quickLookEnabled());
    QuickLookWindow::registerWithController();
    int items = 0;
    for (QAction *top : shell.window.menuBar()->actions()) {
        // Its items act on a server folder only (ServerCommandsTest).
        if (top->text() == QLatin1String("Server"))
            continue;
        Q_EMIT top->menu()->aboutToShow();
        for (QAction *action : top->menu()->actions()) {
            // Check for Updates follows the update feed, which this machine does not have.
            if (action->isSeparator() || action->menu() || !action->isVisible()
                || action->text() == QStringLiteral("Check for Updates…"))
                continue;
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
            ++items;
        }
    }
    // The exact count keeps the loop from passing on empty or shortened menus. Adding or removing
    // a menu item that is not skipped above means changing this number.
    EXPECT_EQ(items, 33);
    // Takes the provider out of the shared controller again, so that a later test starts without
    // one.
    QuickLookController::shared().setPanelProvider({});
}

TEST(MainWindowMenus, CopyThenPasteCopiesAFile)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("from/report.txt"), "quarterly");
    ExplorerTab &tab = shell.tab();
    ASSERT_TRUE(showFolder(*tab.leftPane(), shell.tree.path(QStringLiteral("from")), 1));
    ASSERT_TRUE(showFolder(*tab.rightPane(), shell.tree.makeFolder(QStringLiteral("to")), 0));
    // Copy reads the selection of the active pane and Paste writes into the folder of the active
    // pane, so switching the active pane between the two makes the transfer.
    tab.setActivePane(0);
    tab.leftPane()->setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("from/report.txt"))) });
    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Copy"));

    tab.setActivePane(1);
    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Paste"));
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("to/report.txt")); }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("to/report.txt")), QByteArray("quarterly"));
    // The source must still be there, which tells a copy from a move.
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("from/report.txt")));
}

TEST(MainWindowMenus, DeleteAsksThenMovesToTheTrash)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("work/old notes.txt"), "old");
    PaneViewModel &pane = *shell.tab().leftPane();
    shell.tab().setActivePane(0);
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("work")), 1));
    pane.setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/old notes.txt"))) });

    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Delete"));
    QMessageBox *box = nullptr;
    // The box does not have to be up when the menu choice returns. The assignment inside the
    // condition keeps the pointer found by the last poll.
    ASSERT_TRUE(waitUntil([&] { return (box = visibleMessageBox()) != nullptr; })) << "Delete asks first";
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("work/old notes.txt")));
    QAbstractButton *trash = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        // The button is found by its label, so changing the wording in the dialog needs a change
        // here too.
        if (button->text() == QLatin1String("Move to Trash"))
            trash = button;
    }
    ASSERT_TRUE(trash);
    trash->click();
    // The desktop's trash keeps its files under `Trash/files` in the user's data folder, here the
    // one named by the environment variable. The space in the file name must survive as it is.
    const QString trashed
        = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Trash/files/old notes.txt"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(trashed); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("work/old notes.txt")));
}

TEST(MainWindowMenus, NewFolderCopyPathAndOpenSelectionActOnTheActivePane)
{
    WindowShell shell;
    const QString work = shell.tree.makeFolder(QStringLiteral("work"));
    shell.tree.makeFolder(QStringLiteral("work/inner"));
    PaneViewModel &pane = *shell.tab().rightPane();
    shell.tab().setActivePane(1);
    ASSERT_TRUE(showFolder(pane, work, 1));

    shell.choose(QStringLiteral("File"), QStringLiteral("New Folder"));
    // The new folder is looked for on disk, so this passes before the pane has listed it.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(work + QStringLiteral("/New folder")).isDir(); }));

    const QUrl inner = QUrl::fromLocalFile(work + QStringLiteral("/inner"));
    // Lets the pane catch up with the new folder before a selection is made in it.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2; }));
    pane.setSelection({ inner });
    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Copy Path"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), work + QStringLiteral("/inner"));

    shell.choose(QStringLiteral("Go"), QStringLiteral("Open Selection"));
    EXPECT_TRUE(waitUntil([&] { return pane.currentURL() == inner; }));
}

TEST(MainWindowMenus, CompressThenExtractFromTheFileOpsMenu)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("work/notes.txt"), "notes");
    PaneViewModel &pane = *shell.tab().leftPane();
    shell.tab().setActivePane(0);
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("work")), 1));
    pane.setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/notes.txt"))) });

    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Compress to ZIP"));
    const QString archive = shell.tree.path(QStringLiteral("work/notes.txt.zip"));
    // Two conditions, because the archive can appear in the listing while it is still being
    // written.
    ASSERT_TRUE(waitUntil([&] { return !ProgressCenter::shared().isRunning() && pane.items().size() == 2; }));
    ASSERT_TRUE(QFileInfo(archive).size() > 0);

    pane.setSelection({ QUrl::fromLocalFile(archive) });
    shell.choose(QStringLiteral("File Ops"), QStringLiteral("Extract Archive"));
    // The tool writes into the folder in place: a file is whole once the job has ended.
    ASSERT_TRUE(waitUntil([&] {
        // Without `.zip` the archive would unpack into `notes.txt`, but the original file has that
        // name. The number goes in front of the extension, so the folder is `notes 2.txt`, with
        // `notes.txt` inside it.
        return shell.tree.exists(QStringLiteral("work/notes 2.txt/notes.txt")) && !ProgressCenter::shared().isRunning();
    }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("work/notes 2.txt/notes.txt")), QByteArray("notes"));
}

TEST(MainWindowMenus, MenusAndKeysActOnTheSelectedTabNotTheFirst)
{
    WindowShell shell;
    TabsModel &tabs = shell.tabs();
    ExplorerTab &first = *tabs.tabs().constFirst();
    // The test would prove nothing if the selected tab were the first one, so this is made sure
    // of.
    ASSERT_NE(&first, &shell.tab());
    const QString firstFolder = shell.tree.makeFolder(QStringLiteral("first"));
    const QString selected = shell.tree.makeFolder(QStringLiteral("selected"));
    // Both panes of the first tab show the same folder, so a command that reached either of them
    // would leave an entry there, and the last check would find it.
    ASSERT_TRUE(showFolder(*first.leftPane(), firstFolder, 0));
    ASSERT_TRUE(showFolder(*first.rightPane(), firstFolder, 0));
    ASSERT_TRUE(showFolder(*shell.tab().rightPane(), selected, 0));
    shell.tab().setDualPane(true);
    shell.tab().setActivePane(1);

    // The menu item, its menu key and a reassignable key (New Text File: F3).
    shell.choose(QStringLiteral("File"), QStringLiteral("New Folder"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(selected + QStringLiteral("/New folder")).isDir(); }));
    // The name `New folder` is taken by the menu choice above, so the same command reached by its
    // key must make `New folder 2`. Each entrance leaves a result of its own.
    QTest::keyClick(&shell.window, Qt::Key_N, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(selected + QStringLiteral("/New folder 2")).isDir(); }));
    QTest::keyClick(&shell.window, Qt::Key_F3);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(selected + QStringLiteral("/New File.txt")).isFile(); }));
    EXPECT_TRUE(entryNames(firstFolder).isEmpty());
}

TEST(MainWindowKeys, AltArrowsGoUpBackAndForwardAsOnTheDesktop)
{
    WindowShell shell;
    const QString top = shell.tree.makeFolder(QStringLiteral("top"));
    const QString inner = shell.tree.makeFolder(QStringLiteral("top/inner"));
    PaneViewModel &pane = *shell.tab().leftPane();
    shell.tab().setActivePane(0);
    ASSERT_TRUE(showFolder(pane, inner, 0));
    const auto shows = [&](const QString &folder) {
        return waitUntil([&] { return pane.currentURL() == QUrl::fromLocalFile(folder); });
    };
    // The keys go to the window itself, not to a list. The trace is `top/inner`, up to `top`, back
    // to `top/inner`, forward to `top`.
    QTest::keyClick(&shell.window, Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(shows(top));
    QTest::keyClick(&shell.window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(shows(inner));
    QTest::keyClick(&shell.window, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(shows(top));
}

TEST(MainWindowKeys, TheDeleteKeyAsksThenTrashesButEditsAFocusedTextField)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("work/old notes.txt"), "old");
    PaneViewModel &pane = *shell.tab().leftPane();
    shell.tab().setActivePane(0);
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("work")), 1));
    pane.setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/old notes.txt"))) });

    // A text field keeps the key for its text.
    auto *field = new QLineEdit(QStringLiteral("abc"), &shell.window);
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    // With the cursor in front of `abc`, Delete takes the `a` and leaves `bc`, so the text shows
    // that the field received the key.
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("bc"));
    // A question that was merely queued gets the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(visibleMessageBox());
    // The field goes before the list is used, so that it can no longer hold the focus.
    delete field;

    QWidget *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (FilePaneView *view : shell.window.findChildren<FilePaneView *>()) {
            if (&view->vm() == &pane && view->listView()) // not the shared command bar's
                list = view->listView();
        }
        return list != nullptr;
    }));
    list->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list; }));
    // After a dialog the window takes the keys again, its menu keys too, with no window manager
    // to hand it back the activation.
    Commands::run(CommandID::rename, { shell.tabs() });
    QDialog *prompt = nullptr;
    // The main window is no `QDialog`, so the cast gives null until the rename prompt is the
    // active window.
    ASSERT_TRUE(waitUntil([&] { return (prompt = qobject_cast<QDialog *>(QApplication::activeWindow())) != nullptr; }));
    // Rejecting the prompt leaves the file name alone, which the checks below rely on.
    prompt->reject();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &shell.window; }));
    // The file is still selected from the start of the test, so the key now means that file. The
    // text field above had taken the same key for its text.
    QTest::keyClick(list, Qt::Key_Delete);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = visibleMessageBox()) != nullptr; })) << "Delete asks first";
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("work/old notes.txt")));
    QAbstractButton *trash = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QLatin1String("Move to Trash"))
            trash = button;
    }
    ASSERT_TRUE(trash);
    trash->click();
    const QString trashed
        = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("Trash/files/old notes.txt"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(trashed); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("work/old notes.txt")));
}

TEST(MainWindowKeys, CtrlCXAndVCopyCutAndPasteFilesBetweenTheListsAndUndoPutsAMoveBack)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("from/report.txt"), "quarterly");
    shell.tree.writeFile(QStringLiteral("from/plan.txt"), "plan");
    ExplorerTab &tab = shell.tab();
    ASSERT_TRUE(showFolder(*tab.leftPane(), shell.tree.path(QStringLiteral("from")), 2));
    ASSERT_TRUE(showFolder(*tab.rightPane(), shell.tree.makeFolder(QStringLiteral("to")), 0));
    FilePaneView *left = paneView(shell, *tab.leftPane());
    FilePaneView *right = paneView(shell, *tab.rightPane());
    ASSERT_TRUE(left && right);
    // Turns a path relative to the test's folder into the address form used by selections and the
    // clipboard.
    const auto url = [&](const char *name) { return QUrl::fromLocalFile(shell.tree.path(QString::fromLatin1(name))); };

    tab.setActivePane(0);
    tab.leftPane()->setSelection({ url("from/report.txt") });
    ASSERT_TRUE(focus(left->listView()));
    QTest::keyClick(left->listView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardURLs(), QList<QUrl> { url("from/report.txt") });
    // The pane whose list has the focus takes the paste, whichever pane was active.
    ASSERT_TRUE(focus(right->listView()));
    // The left pane was made active above, yet the file must land in the right one because its
    // list holds the focus.
    QTest::keyClick(right->listView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("to/report.txt")); }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("to/report.txt")), QByteArray("quarterly"));
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("from/report.txt")));

    ASSERT_TRUE(focus(left->listView()));
    tab.leftPane()->setSelection({ url("from/plan.txt") });
    QTest::keyClick(left->listView(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(focus(right->listView()));
    QTest::keyClick(right->listView(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("to/plan.txt")); }));
    // The new file may appear before the old one is gone, so the source is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return !shell.tree.exists(QStringLiteral("from/plan.txt")); })) << "a cut moves";
    // The copy's step and the move's.
    ASSERT_TRUE(
        waitUntil([&] { return UndoCenter::shared().canUndo() && UndoCenter::shared().undoStack().size() == 2; }));
    // Undo takes back the newest step, the move, so `plan.txt` returns while the copied report is
    // not checked again. Waiting for both steps first matters: with only the copy recorded, the
    // key would undo that instead. The count of 2 also needs a stack that was empty when the test
    // began.
    QTest::keyClick(right->listView(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shell.tree.exists(QStringLiteral("from/plan.txt")); }));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("to/plan.txt")));
    EXPECT_EQ(shell.tree.read(QStringLiteral("from/plan.txt")), QByteArray("plan"));
}

TEST(MainWindowKeys, CtrlCInTheSearchFieldCopiesItsTextAndAnAssignedKeyRunsItsActionOnce)
{
    WindowShell shell;
    shell.tree.writeFile(QStringLiteral("work/report.txt"), "quarterly");
    ExplorerTab &tab = shell.tab();
    PaneViewModel &pane = *tab.leftPane();
    tab.setActivePane(0);
    ASSERT_TRUE(showFolder(pane, shell.tree.path(QStringLiteral("work")), 1));
    pane.setSelection({ QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/report.txt"))) });
    FilePaneView *view = paneView(shell, pane);
    ASSERT_TRUE(view && view->searchBar());
    QClipboard *clipboard = QApplication::clipboard();
    // Known text on the clipboard makes sure that the word read later was put there by the key.
    clipboard->setText(QStringLiteral("before"));

    // An earlier test's window may still take the activation back as it goes.
    shell.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &shell.window; }));
    QLineEdit *field = view->searchBar()->searchField();
    Commands::run(CommandID::search, { shell.tabs() });
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    field->setText(QStringLiteral("quarterly"));
    // Selects the first 7 letters of `quarterly`, so the clipboard must hold `quarter` and not the
    // whole text.
    field->setSelection(0, 7);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("quarter"));
    // The file is still selected in the pane, so a file copy running as well would have left its
    // address here.
    EXPECT_TRUE(clipboardURLs().isEmpty()) << "the field's text only";

    // Copy given Ctrl+C in the shortcut settings: its key, not the Edit menu's, and once.
    KeyboardShortcutManager &shortcuts = KeyboardShortcutManager::shared();
    ASSERT_TRUE(shortcuts.assign({ 8, 0x100000, QStringLiteral("C") }, ShortcutAction::copy));
    ASSERT_TRUE(focus(view->listView()));
    // The spy is set up after the focus has moved, so it counts only the changes caused by the
    // key.
    QSignalSpy changes(clipboard, &QClipboard::dataChanged);
    QTest::keyClick(view->listView(), Qt::Key_C, Qt::ControlModifier);
    // Gives a second run of the action time to show itself; one change is right, two would mean
    // that both the assigned key and the menu's key had fired.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(clipboardURLs(), QList<QUrl> { QUrl::fromLocalFile(shell.tree.path(QStringLiteral("work/report.txt"))) });
    // The shortcut manager is shared, so the assignment has to be undone for the tests that
    // follow.
    shortcuts.resetToDefaults();
}

namespace {

// The lightness of a symbol: that of its most opaque pixel.
float symbolLightness(const QIcon &icon)
{
    // Edge pixels of a symbol are partly transparent and say little about its colour, so the pixel
    // with the highest alpha decides. Among equals the first one found stays. An empty icon keeps
    // the transparent start value, whose lightness is 0, and so counts as dark.
    const QImage image = icon.pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor strongest(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > strongest.alpha())
                strongest = pixel;
        }
    }
    return strongest.lightnessF();
}

} // namespace

TEST(MainWindowTheme, EverySymbolInTheTextColourIsDrawnAgainOnASwitchBetweenDarkAndLight)
{
    ThemeManager &theme = ThemeManager::shared();
    // The theme is set before the window is built, so the first switch, to light, is a real change
    // for each symbol.
    theme.setTheme(AppTheme::Dark);
    WindowShell shell;
    auto *toolbar = shell.window.findChild<MainWindowToolbar *>();
    ASSERT_TRUE(toolbar);
    // Keeps the objects and not their icons, because the icon has to be read again after each
    // switch.
    QList<std::pair<QString, const QObject *>> symbols;
    for (QAction *action : toolbar->toolActions()
            + QList<QAction *> { toolbar->hiddenFilesAction(), toolbar->commandBarAction(), toolbar->dualPaneAction(),
                toolbar->swapPanesAction() })
        symbols.append({ action->text(), action });
    for (QToolButton *button : shell.window.findChildren<QToolButton *>()) {
        // Buttons are picked by accessible name, so several panes can each add their own
        // navigation buttons.
        static const QStringList named { "New tab", "Back", "Forward", "Up", "Refresh" };
        if (named.contains(button->accessibleName()))
            symbols.append({ button->accessibleName(), button });
    }
    // The lower bound guards against a search that finds too little, with which the loops below
    // would pass without checking much.
    ASSERT_GE(symbols.size(), 9 + 4) << "the toolbar's, the new-tab button and a pane's navigation";
    const auto iconOf = [](const QObject *object) {
        if (const auto *action = qobject_cast<const QAction *>(object))
            return action->icon();
        // The cast relies on the list holding nothing but actions and tool buttons, as filled
        // above.
        return static_cast<const QToolButton *>(object)->icon();
    };

    // Each pair holds the theme to switch to and whether it is light. The round ends on dark, the
    // theme the test began with.
    for (const auto &[next, light] : { std::pair { AppTheme::Light, true }, std::pair { AppTheme::Dark, false } }) {
        theme.setTheme(next);
        QCoreApplication::processEvents();
        const auto drawnForTheme = [&] {
            for (const auto &[name, object] : std::as_const(symbols)) {
                // On a light theme a symbol must be dark, below 0.5, and on a dark theme it must
                // not be. One symbol that still has its old colour keeps the wait going.
                if ((symbolLightness(iconOf(object)) < 0.5f) != light)
                    return false;
            }
            return true;
        };
        // The result is ignored on purpose: if the wait runs out, the loop below names each symbol
        // that is wrong, which a single failed wait could not do.
        waitUntil(drawnForTheme);
        for (const auto &[name, object] : std::as_const(symbols))
            EXPECT_EQ(symbolLightness(iconOf(object)) < 0.5f, light)
                << name.toStdString() << (light ? " is light on the light bar" : " is dark on the dark bar");
    }
}

// The window at its first size, two panes side by side with the sidebar: each list's columns end
// inside the list, so the size column shows whole with no sideways scrolling, also beside the
// vertical scroll bar of a long folder (left).
TEST(CorvalentMainWindow, ListColumnsFitBothPanesAtTheFirstWindowSize)
{
    SidebarView::registerWithWindow();
    // The sidebar is registered before the window is built so that the window includes it. This
    // guard is declared before the shell and therefore runs after the window is gone, taking the
    // builder away for later tests.
    const auto noSidebarAfter = qScopeGuard([] { ContentView::setSidebarBuilder({}); });
    WindowShell shell;
    // The measurements below hold for this size; a window that opened larger would make the fit
    // easier.
    ASSERT_EQ(shell.window.size(), QSize(1200, 760));
    shell.tab().setDualPane(true);
    const QString many = shell.tree.makeFolder(QStringLiteral("many"));
    // Three hundred rows are far more than the list can show, which forces the vertical scroll bar
    // that narrows the columns' room.
    for (int k = 0; k < 300; ++k)
        shell.tree.writeFile(QStringLiteral("many/file-%1.txt").arg(k), "x");
    shell.tree.writeFile(QStringLiteral("a.bin"), QByteArray(123456, 'x'));
    ASSERT_TRUE(showFolder(*shell.tab().leftPane(), many, 300));
    // The right pane lists the test's root, with the folder `many` and the file `a.bin`, hence 2.
    ASSERT_TRUE(showFolder(*shell.tab().rightPane(), shell.tree.path(), 2));
    QList<PaneListView *> lists;
    ASSERT_TRUE(waitUntil([&] {
        // The list is rebuilt on each poll, so lists found in an earlier round do not pile up.
        // Hidden ones are left out, as only the two panes on the screen count.
        lists.clear();
        for (PaneListView *list : shell.window.findChildren<PaneListView *>()) {
            if (list->isVisible())
                lists << list;
        }
        return lists.size() == 2;
    }));
    // The order of found children does not tell left from right, so the longer list is put first:
    // 300 rows before 2.
    std::sort(lists.begin(), lists.end(), [](const PaneListView *one, const PaneListView *other) {
        return one->listModel().rowCount() > other->listModel().rowCount();
    });
    // The scroll bar must be there before anything is measured, since it takes width from the
    // viewport.
    ASSERT_TRUE(waitUntil([&] { return lists.first()->verticalScrollBar()->isVisible(); }));
    for (PaneListView *list : lists) {
        QHeaderView *header = list->header();
        // A maximum of 0 means that there is nothing to scroll to sideways. The wait allows the
        // columns to adjust after the scroll bar has appeared.
        EXPECT_TRUE(waitUntil([&] { return list->horizontalScrollBar()->maximum() == 0; }))
            << header->length() << " in " << list->viewport()->width();
        // The column's left edge within the viewport plus its width gives its right edge, which
        // must not lie beyond the visible part.
        const int end = header->sectionViewportPosition(FileListModel::sizeColumn)
            + header->sectionSize(FileListModel::sizeColumn);
        EXPECT_LE(end, list->viewport()->width());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    }
}
