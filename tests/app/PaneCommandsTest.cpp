#include "app/CorvalentMenuBarMenu.h"
#include "app/MenuCommands.h"
#include "core/ExplorerTab.h"
#include "core/ProgressCenter.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Real tabs and panes over a folder of the test's own, with the services they need.
struct Shell {
    TempTree tree;
    RecoveryManager recovery{tree.makeFolder(QStringLiteral("app"))};
    RecentLocationsStore recents;
    UndoCenter undo;
    ProgressCenter progress{undo, std::chrono::seconds(10)};
    TabsModel tabs{recovery, recents, undo, [](const QString &) {}};
    MenuCommands commands{&tabs, &progress};
};

} // namespace

TEST(MenuCommands, NewTabAndCloseTabActOnTheTabsBeforeTheWindow)
{
    Shell shell;
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_EQ(shell.tabs.tabs().size(), 1);
    shell.commands.newTab();
    shell.commands.newTab();
    ASSERT_EQ(shell.tabs.tabs().size(), 3);
    EXPECT_EQ(shell.tabs.selectedID(), shell.tabs.tabs().last()->id());

    // Closing the selected middle tab selects the last remaining one, and the window stays.
    shell.tabs.setSelectedID(shell.tabs.tabs().at(1)->id());
    const QUuid closed = shell.tabs.tabs().at(1)->id();
    shell.commands.closeTab();
    ASSERT_EQ(shell.tabs.tabs().size(), 2);
    EXPECT_NE(shell.tabs.tabs().at(0)->id(), closed);
    EXPECT_NE(shell.tabs.tabs().at(1)->id(), closed);
    EXPECT_EQ(shell.tabs.selectedID(), shell.tabs.tabs().last()->id());
    EXPECT_TRUE(window.isVisible());
}

TEST(MenuCommands, PaneCommandsActOnTheActivePaneOfTheSelectedTab)
{
    Shell shell;
    ExplorerTab *tab = shell.tabs.selectedTab();
    const struct {
        bool dualPane;
        int activePane;
        bool rightActs;
    } cases[] = {{true, 0, false}, {true, 1, true}, {false, 1, false}, {false, 0, false}};
    for (const auto &c : cases) {
        tab->leftPane()->setShowInfoPanel(false);
        tab->rightPane()->setShowInfoPanel(false);
        tab->setDualPane(c.dualPane);
        tab->setActivePane(c.activePane);
        shell.commands.perform(MenuCommands::PaneCommand::ToggleInfoPanel);
        EXPECT_EQ(tab->rightPane()->showInfoPanel(), c.rightActs) << c.dualPane << c.activePane;
        EXPECT_EQ(tab->leftPane()->showInfoPanel(), !c.rightActs) << c.dualPane << c.activePane;
        EXPECT_TRUE(shell.commands.activePaneShowsInfoPanel());
    }
}

TEST(MenuCommands, ToggleHiddenFilesMakesBothPanesAlike)
{
    Shell shell;
    ExplorerTab *tab = shell.tabs.selectedTab();
    tab->leftPane()->setShowHidden(true);
    tab->rightPane()->setShowHidden(false);
    shell.commands.perform(MenuCommands::PaneCommand::ToggleHiddenFiles);
    EXPECT_TRUE(tab->leftPane()->showHidden());
    EXPECT_TRUE(tab->rightPane()->showHidden());
    shell.commands.perform(MenuCommands::PaneCommand::ToggleHiddenFiles);
    EXPECT_FALSE(tab->leftPane()->showHidden());
    EXPECT_FALSE(tab->rightPane()->showHidden());
}

TEST(MenuCommands, GoItemsMoveThroughThePanesHistory)
{
    Shell shell;
    const QString inner = shell.tree.makeFolder(QStringLiteral("a/b"));
    PaneViewModel *pane = shell.tabs.activePane();
    const QUrl start = pane->currentURL();
    pane->navigate(QUrl::fromLocalFile(inner));
    shell.commands.perform(MenuCommands::PaneCommand::Up);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(shell.tree.path(QStringLiteral("a"))));
    shell.commands.perform(MenuCommands::PaneCommand::Back);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(inner));
    shell.commands.perform(MenuCommands::PaneCommand::Back);
    EXPECT_EQ(pane->currentURL(), start);
    shell.commands.perform(MenuCommands::PaneCommand::Forward);
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(inner));
    // Back with an empty history does nothing.
    PaneViewModel *fresh = shell.tabs.selectedTab()->rightPane();
    shell.tabs.selectedTab()->setActivePane(1);
    const QUrl freshURL = fresh->currentURL();
    shell.commands.perform(MenuCommands::PaneCommand::Back);
    EXPECT_EQ(fresh->currentURL(), freshURL);
}

TEST(MenuCommands, DeleteWhileAnOperationRunsAsksToWait)
{
    Shell shell;
    PaneViewModel *pane = shell.tabs.activePane();
    shell.commands.perform(MenuCommands::PaneCommand::Delete);
    EXPECT_FALSE(pane->errorMessage().has_value());
    const ProgressHandle running = shell.progress.begin(QStringLiteral("Copying"), 3, std::nullopt);
    shell.commands.perform(MenuCommands::PaneCommand::Delete);
    EXPECT_EQ(pane->errorMessage().value_or(QString()), QStringLiteral("Wait for the current file operation to finish."));
}

TEST(CorvalentMenuBarMenu, DetailsItemNamesTheActivePanesInfoPanel)
{
    Shell shell;
    CorvalentMenuBarMenu menu({}, shell.commands);
    menu.updateDetailsTitle();
    EXPECT_EQ(menu.detailsAction()->text(), QStringLiteral("Show Details"));
    menu.detailsAction()->trigger();
    EXPECT_TRUE(shell.tabs.activePane()->showInfoPanel());
    menu.updateDetailsTitle();
    EXPECT_EQ(menu.detailsAction()->text(), QStringLiteral("Hide Details"));
}
