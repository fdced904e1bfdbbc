/*
 * Tests how the ContentView root puts its parts together and keeps them in step with the settings
 * and tabs. Changes to settings, theme or tabs go in through the shared fixture objects, and the
 * tests read back the command bar, the pane row with its sidebar and divider, the navigation of
 * the active pane and the connect sheet's inputs. The last test switches window activation to
 * check session saving and the recovery prompt. Pane views and the sidebar appear only where a
 * test registers builders for them.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "pane/PaneViewModel.h"
#include "platform/OrderedWrites.h"
#include "views/window/ContentView.h"
#include "views/window/PaneRow.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"

#include <QApplication>
#include <QFile>

namespace {

struct ContentViewFixture : WindowFixture {
    // The sidebar builder is static and would outlive the test; the empty one restores the state
    // without a sidebar that other tests rely on.
    ~ContentViewFixture() override { ContentView::setSidebarBuilder({}); }

    std::unique_ptr<ContentView> makeWindow()
    {
        return std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
    }

    BackgroundManager background;
    LanguageManager language;
};

// Call it before makeWindow(), as the tests here do, so that the window finds the builder. The
// widget belongs to the given parent.
void registerSidebar()
{
    ContentView::setSidebarBuilder([](ContentView &, QWidget *parent) { return new QWidget(parent); });
}

} // namespace

TEST_F(ContentViewFixture, CommandBarAndItsDividerFollowTheSetting)
{
    registerRecordingPaneViews();
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(window->commandBar());
    EXPECT_TRUE(window->commandBarShown()) << "shown by default";
    EXPECT_EQ(window->commandBar()->shownPane(), tabs.activePane());

    settings.setCommandBarVisible(false);
    EXPECT_FALSE(window->commandBarShown());
    // Dividers are matched by their class name, and isVisibleTo() asks about the divider's own
    // state relative to the window, so the count does not depend on the window being on screen.
    int visibleDividers = 0;
    for (QWidget *divider : window->findChildren<QWidget *>()) {
        if (QString::fromLatin1(divider->metaObject()->className()) == QLatin1String("DividerLine")
            && divider->isVisibleTo(window.get()))
            ++visibleDividers;
    }
    EXPECT_EQ(visibleDividers, 0) << "the divider below the command bar goes with it";

    settings.setCommandBarVisible(true);
    EXPECT_TRUE(window->commandBarShown());
}

TEST_F(ContentViewFixture, CommandBarStaysOutWithoutAPaneView)
{
    auto window = makeWindow();
    window->show();
    EXPECT_FALSE(window->commandBarShown()) << "no pretend command bar before the pane view exists";
    EXPECT_TRUE(window->paneRow()->tabContent()) << "the panes still show";
}

TEST_F(ContentViewFixture, TabSwitchBuildsNewContentAndCommandBar)
{
    registerRecordingPaneViews();
    auto window = makeWindow();
    // Kept for comparing addresses only. The tab switch replaces these widgets, so they must not
    // be dereferenced after newTab().
    TabContentView *first = window->paneRow()->tabContent();
    SharedCommandBar *firstBar = window->commandBar();
    tabs.newTab();
    ASSERT_NE(window->paneRow()->tabContent(), first);
    EXPECT_EQ(&window->paneRow()->tabContent()->tab(), tabs.selectedTab());
    EXPECT_NE(window->commandBar(), firstBar);
    EXPECT_EQ(&window->commandBar()->tab(), tabs.selectedTab());
}

TEST_F(ContentViewFixture, SidebarVisibilityWidthAndDivider)
{
    // The sidebar is 258 wide beside a divider and 259 in the Glass theme, which has none. An
    // unknown mode such as "sideways" behaves like "shown".
    const struct {
        const char *mode; // nullptr: no stored value
        AppTheme theme;
        bool shown;
        int width;
        bool divider;
    } cases[] = {
        { nullptr, AppTheme::Light, true, 258, true },
        { "shown", AppTheme::Dark, true, 258, true },
        { "hidden", AppTheme::Light, false, 0, false },
        { "sideways", AppTheme::Light, true, 258, true },
        { "shown", AppTheme::Glass, true, 259, false },
    };
    registerSidebar();
    for (const auto &c : cases) {
        // Wipes what the previous round stored; otherwise the nullptr case would not really test a
        // missing value. The theme is set after the wipe, and the window is built last so that it
        // starts from both.
        Settings::open().clear();
        if (c.mode)
            settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode, QString::fromLatin1(c.mode));
        theme.setTheme(c.theme);
        auto window = makeWindow();
        PaneRow *row = window->paneRow();
        EXPECT_EQ(row->sidebarShown(), c.shown) << (c.mode ? c.mode : "(none)");
        EXPECT_EQ(row->dividerShown(), c.divider) << (c.mode ? c.mode : "(none)");
        if (c.shown) {
            EXPECT_EQ(row->sidebar()->width(), c.width);
        }
    }
}

TEST_F(ContentViewFixture, AnUnknownSidebarModeIsWrittenBackAsShownWhenTheWindowShows)
{
    settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode, QStringLiteral("sideways"));
    auto window = makeWindow();
    // Building the window leaves the stored value alone; the correction is written when the window
    // is shown.
    EXPECT_EQ(settings.sidebarVisibilityModeRawValue(), QStringLiteral("sideways"));
    window->show();
    EXPECT_EQ(Settings::open().value(QStringLiteral("sidebarVisibilityMode")).toString(), QStringLiteral("shown"));
}

TEST_F(ContentViewFixture, ChangingTheSidebarSettingShowsOrHidesIt)
{
    registerSidebar();
    auto window = makeWindow();
    window->show();
    // The same window is used before and after the change, so the sidebar has to react to the
    // setting without being rebuilt.
    EXPECT_TRUE(window->paneRow()->sidebar()->isVisibleTo(window.get()));
    settings.setValue(AppearanceSettings::Key::SidebarVisibilityMode, QStringLiteral("hidden"));
    EXPECT_FALSE(window->paneRow()->sidebar()->isVisibleTo(window.get()));
}

TEST_F(ContentViewFixture, WithoutASidebarTheRowHoldsOnlyThePanes)
{
    auto window = makeWindow();
    EXPECT_EQ(window->paneRow()->sidebar(), nullptr);
    EXPECT_FALSE(window->paneRow()->sidebarShown());
    EXPECT_FALSE(window->paneRow()->dividerShown());
}

TEST_F(ContentViewFixture, SidebarPicksNavigateTheActivePane)
{
    TempTree place;
    const QUrl target = QUrl::fromLocalFile(place.path());
    auto window = makeWindow();
    ExplorerTab &tab = *tabs.selectedTab();

    // Both calls are needed to aim at the right pane: the tab must be dual and its second pane,
    // index 1, active.
    tab.setDualPane(true);
    tab.setActivePane(1);
    window->selectFolder(target);
    EXPECT_EQ(tab.rightPane()->currentURL(), target) << "the right pane of a dual tab when it is active";

    // The right pane was the active one until now, so this catches navigation that would still go
    // to the pane no longer in use.
    tab.setDualPane(false);
    window->showThisPC();
    EXPECT_TRUE(tab.leftPane()->showingThisPC()) << "a one-pane tab acts on its left pane";
    EXPECT_FALSE(tab.rightPane()->showingThisPC());
}

TEST_F(ContentViewFixture, ConnectSheetInputs)
{
    auto window = makeWindow();
    const QUuid profile = QUuid::createUuid();
    window->manageConnection(profile);
    EXPECT_TRUE(window->showConnectSheet());
    EXPECT_EQ(window->connectSheetInitialProfileID(), profile);
    window->setShowConnectSheet(false);
    EXPECT_FALSE(window->connectSheetInitialProfileID()) << "closing the sheet forgets its inputs";

    // Opens and closes the sheet with a profile first, so that a leftover profile would show up
    // when the toolbar opens it.
    window->manageConnection(profile);
    window->setShowConnectSheet(false);
    window->connectToServer();
    EXPECT_TRUE(window->showConnectSheet());
    EXPECT_FALSE(window->connectSheetInitialProfileID()) << "the toolbar opens it blank";
    EXPECT_FALSE(window->connectSheetInitialAddress());

    // Managing without a profile is allowed and gives a sheet with no profile set.
    window->manageConnection(std::nullopt);
    EXPECT_FALSE(window->connectSheetInitialProfileID());
}

TEST_F(ContentViewFixture, LeavingTheWindowSavesAndComingBackReoffersThePrompt)
{
    // Declared before the window so that it is destroyed after it. The other way round, the host
    // would delete its child and the unique_ptr would delete it again.
    QWidget host; // the root view is a child of the main window
    auto window = makeWindow();
    window->setParent(&host);
    // Needed after setParent(), which hides a widget; the child then appears together with its
    // host.
    window->show();
    QWidget other;
    host.show();
    other.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

    tabs.newTab(); // schedules a debounced save
    ASSERT_TRUE(recovery.isSessionSavePending());
    // With any earlier file gone, the file found below must come from the save made on leaving the
    // window.
    QFile::remove(recovery.sessionPath());
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(waitUntil([&] { return !window->isActiveWindow(); }));
    EXPECT_FALSE(recovery.isSessionSavePending()) << "saved at once, not after the delay";
    // The write itself is queued, so a cleared pending flag does not yet mean the file is on disk.
    // Wait before looking for it.
    OrderedWrites::waitForAll();
    EXPECT_TRUE(QFile::exists(recovery.sessionPath()));
    ASSERT_TRUE(recovery.loadSession());
    // Two tabs: the one the session started with and the one added above, so the save holds the
    // latest state.
    EXPECT_EQ(recovery.loadSession()->tabs.size(), 2);

    // An interrupted operation the user put off is offered again when the window comes back.
    loadInterruptedOperation();
    // Turns the prompt off while the other window is active, so the return of the host is what
    // must turn it on again.
    recovery.operations().setShowOperationRecoveryPrompt(false);
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_TRUE(recovery.operations().showOperationRecoveryPrompt());
}
