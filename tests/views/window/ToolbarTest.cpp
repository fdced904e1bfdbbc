/*
 * Checks that the actions of the main toolbar reflect the selected tab and the settings, and that
 * triggering them changes the same state in return. Each test builds a toolbar on the window of
 * the fixture, changes panes or tabs, and reads the text, the checked state or the enabled state
 * of an action. Extra tools come from a registry shared by all toolbars, which the fixture empties
 * after each test.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "pane/PaneViewModel.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"

#include <QAction>

namespace {

struct ToolbarFixture : WindowFixture {
    ToolbarFixture()
        : window(tabs, progress, recovery, background, theme, language, settings)
    {
    }
    // Registered tools outlive the toolbar and the test. Left in place, they would add buttons in
    // later tests and keep callbacks that refer to locals of this one.
    ~ToolbarFixture() override { MainWindowToolbar::clearTools(); }

    BackgroundManager background;
    LanguageManager language;
    // Declared last because its constructor takes the two members above: they are built before it
    // and destroyed after it.
    ContentView window;
};

} // namespace

TEST_F(ToolbarFixture, OnlyRegisteredToolsGetAButton)
{
    EXPECT_TRUE(MainWindowToolbar(window).toolActions().isEmpty());
    ContentView *opened = nullptr;
    MainWindowToolbar::registerTool({ QStringLiteral("Connect to Server"), QStringLiteral("network"),
        QStringLiteral("Connect to server"), {}, [&](ContentView &w) { opened = &w; } });
    // Built after the registration, in contrast to the toolbar above, which found no tools.
    MainWindowToolbar toolbar(window);
    ASSERT_EQ(toolbar.toolActions().size(), 1);
    EXPECT_EQ(toolbar.toolActions().constFirst()->text(), QStringLiteral("Connect to Server"));
    toolbar.toolActions().constFirst()->trigger();
    // The callback is given the window its toolbar belongs to, so one registered tool can serve
    // several windows.
    EXPECT_EQ(opened, &window);
}

TEST_F(ToolbarFixture, HiddenFilesToggleNamesWhatAClickDoes)
{
    MainWindowToolbar toolbar(window);
    ExplorerTab &tab = *tabs.selectedTab();
    // The panes change after the toolbar is built, so the action has to follow them; one shown and
    // one hidden counts as off, and the click then turns both on.
    tab.leftPane()->setShowHidden(true);
    tab.rightPane()->setShowHidden(false);
    QAction *hidden = toolbar.hiddenFilesAction();
    EXPECT_EQ(hidden->text(), QStringLiteral("Show hidden files")) << "panes that disagree read as off";
    EXPECT_EQ(hidden->toolTip(), QStringLiteral("Show hidden files in both panes"));

    hidden->trigger();
    EXPECT_TRUE(tab.leftPane()->showHidden());
    EXPECT_TRUE(tab.rightPane()->showHidden());
    EXPECT_EQ(hidden->text(), QStringLiteral("Hide hidden files"));
    EXPECT_EQ(hidden->toolTip(), QStringLiteral("Hide hidden files in both panes"));
}

TEST_F(ToolbarFixture, CommandBarToggleWritesTheSetting)
{
    MainWindowToolbar toolbar(window);
    QAction *commandBar = toolbar.commandBarAction();
    EXPECT_EQ(commandBar->text(), QStringLiteral("Hide command bar"));
    commandBar->trigger();
    // Read through a newly opened settings object, which shows that the value was stored and not
    // just the caption changed.
    EXPECT_FALSE(Settings::open().value(QStringLiteral("commandBarVisible")).toBool());
    EXPECT_EQ(commandBar->text(), QStringLiteral("Show command bar"));
    EXPECT_EQ(commandBar->toolTip(), QStringLiteral("Show shared command bar"));
}

TEST_F(ToolbarFixture, DualPaneAndSwap)
{
    MainWindowToolbar toolbar(window);
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    tab.setActivePane(1);
    EXPECT_TRUE(toolbar.dualPaneAction()->isChecked());
    EXPECT_TRUE(toolbar.swapPanesAction()->isEnabled());

    PaneViewModel *left = tab.leftPane();
    // Side 1 was active. Its pane moves to the left, so the active number has to become 0 for the
    // same pane to stay active.
    toolbar.swapPanesAction()->trigger();
    EXPECT_EQ(tab.rightPane(), left);
    EXPECT_EQ(tab.activePane(), 0) << "the active side follows its pane";

    // Set back to side 1 so that the reset to 0 by the toggle can be seen.
    tab.setActivePane(1);
    toolbar.dualPaneAction()->trigger();
    EXPECT_FALSE(tab.dualPane());
    EXPECT_EQ(tab.activePane(), 0) << "a one-pane tab acts on its left pane";
    EXPECT_FALSE(toolbar.swapPanesAction()->isEnabled());
    tab.setDualPane(true);
    EXPECT_TRUE(toolbar.swapPanesAction()->isEnabled()) << "turning dual pane on enables swap at once";

    // The first tab is still in dual pane, so a toolbar that kept listening to it would show the
    // toggle as checked.
    tabs.newTab();
    tabs.selectedTab()->setDualPane(false);
    EXPECT_FALSE(toolbar.dualPaneAction()->isChecked()) << "the toggles follow the selected tab";
}
