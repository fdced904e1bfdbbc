/*
 * Checks how the content of a tab builds, updates and replaces the views of its one or two panes
 * as the tab and the theme change. The tests change the ExplorerTab and then ask TabContentView
 * for its current views. What fills a slot depends on registration: a recording view that exposes
 * the options it was given, the real FilePaneView, or the plain listing when none is registered.
 * Activating a side keeps the views, while a swap or the dual-pane toggle makes new ones, so
 * pointers are fetched again after those.
 */
#include "WindowFixture.h"

#include "pane/PaneViewModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/items/PaneListView.h"
#include "views/window/PlainPaneListView.h"
#include "views/window/SharedCommandBar.h"
#include "views/window/TabContentView.h"

#include <QApplication>
#include <QLayout>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives null for a view of another type as well as for an empty slot, so asserting on the result
// also proves that the registered view was used.
RecordingPaneView *recorded(PaneSlotView *view)
{
    return dynamic_cast<RecordingPaneView *>(view);
}

} // namespace

TEST_F(WindowFixture, SinglePaneTabShowsItsLeftPaneDrawnActive)
{
    registerRecordingPaneViews();
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(false);
    // The tab may keep side 1 while it shows one pane, so the content must not take the number at
    // face value: the left pane is drawn active all the same.
    tab.setActivePane(1);
    TabContentView content(tab, theme, settings);
    ASSERT_TRUE(recorded(content.leftView()));
    EXPECT_EQ(content.rightView(), nullptr);
    EXPECT_EQ(recorded(content.leftView())->options.vm, tab.leftPane());
    EXPECT_TRUE(recorded(content.leftView())->options.isActive) << "one pane is always the active one";
    EXPECT_FALSE(recorded(content.leftView())->options.usesRoundedChrome);
    EXPECT_EQ(content.layout()->contentsMargins(), QMargins());

    SharedCommandBar bar(tab);
    EXPECT_EQ(bar.shownPane(), tab.leftPane()) << "the command bar follows the left pane too";
}

TEST_F(WindowFixture, DualPaneTabKeepsItsViewsWhileTheActiveSideChanges)
{
    registerRecordingPaneViews();
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    tab.setActivePane(0);
    TabContentView content(tab, theme, settings);
    // Kept to compare identities later: the same pointer after activation means the view was
    // updated and not rebuilt.
    PaneSlotView *left = content.leftView();
    PaneSlotView *right = content.rightView();
    ASSERT_TRUE(recorded(left) && recorded(right));
    EXPECT_EQ(recorded(right)->options.vm, tab.rightPane());
    EXPECT_TRUE(recorded(left)->options.usesRoundedChrome && recorded(right)->options.usesRoundedChrome);
    EXPECT_EQ(content.layout()->contentsMargins(), QMargins() + TabContentView::dualPanePadding);
    EXPECT_GE(left->minimumWidth(), TabContentView::paneMinimumWidth);

    // Calls the callback that the content handed to the view, as the view itself would on a click.
    recorded(right)->options.onActivate();
    EXPECT_EQ(tab.activePane(), 1);
    EXPECT_EQ(content.leftView(), left) << "activation updates the views in place";
    EXPECT_FALSE(recorded(left)->options.isActive);
    EXPECT_TRUE(recorded(right)->options.isActive);

    // The old pointers serve only for comparison from here on; the checks that follow ask the
    // content for its present views.
    tab.swapPanes();
    EXPECT_NE(content.rightView(), right) << "a swap builds the views for the panes' new sides";
    EXPECT_EQ(recorded(content.leftView())->options.vm, tab.leftPane());
    tab.setDualPane(false);
    EXPECT_EQ(content.rightView(), nullptr);
}

TEST_F(WindowFixture, AClickInTheInactivePaneActivatesItOnce)
{
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(true);
    tab.setActivePane(0);
    TabContentView content(tab, theme, settings);
    content.resize(900, 500);
    content.show();
    auto *right = dynamic_cast<PlainPaneListView *>(content.rightView());
    ASSERT_TRUE(right) << "without a registered pane view the plain listing fills the slot";
    QListView *list = right->findChild<QListView *>();
    ASSERT_TRUE(list);

    QSignalSpy changes(&tab, &ExplorerTab::changed);
    // An item view receives its mouse events through the viewport, so the click is sent there and
    // not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return tab.activePane() == 1; }));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(right->isActive());

    // Activation has left a session save pending. Saving now clears it, so a pending save found
    // below could come only from the second click.
    recovery.saveSessionNow();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Lets queued work run first, so that a late signal or a late save request would still be
    // caught.
    ASSERT_TRUE(runQueuedTurns());
    EXPECT_EQ(changes.count(), 1) << "a click into the active pane writes nothing";
    EXPECT_FALSE(recovery.isSessionSavePending());
}

TEST_F(WindowFixture, PlainListingShowsThePaneFolder)
{
    TempTree files;
    files.writeFile(QStringLiteral("beta.txt"), "b");
    files.makeFolder(QStringLiteral("alpha"));
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(false);
    // The content is built before the pane navigates, so the listing has to follow the change of
    // folder and not merely read it once.
    TabContentView content(tab, theme, settings);
    auto *left = dynamic_cast<PlainPaneListView *>(content.leftView());
    ASSERT_TRUE(left);
    tab.leftPane()->navigate(QUrl::fromLocalFile(files.path()));
    // The folder is listed in the background, so the test waits for both entries before it looks
    // at the names.
    ASSERT_TRUE(waitUntil([&] { return left->shownNames().size() == 2; }));
    EXPECT_TRUE(left->shownNames().contains(QStringLiteral("alpha")));
    EXPECT_TRUE(left->shownNames().contains(QStringLiteral("beta.txt")));
}

TEST_F(WindowFixture, GlassBackdropOnlyBehindTwoPanes)
{
    ExplorerTab &tab = *tabs.selectedTab();
    TabContentView content(tab, theme, settings);
    const struct {
        AppTheme theme;
        bool dual;
        bool backdrop;
    } cases[] = {
        { AppTheme::Glass, true, true },
        { AppTheme::Glass, false, false },
        { AppTheme::Dark, true, false },
        { AppTheme::Light, true, false },
    };
    // One content object goes through all the cases, so each row also checks that a change of
    // theme or pane count is picked up live.
    for (const auto &c : cases) {
        theme.setTheme(c.theme);
        tab.setDualPane(c.dual);
        EXPECT_EQ(content.drawsGlassBackdrop(), c.backdrop) << AppThemes::rawValue(c.theme).toStdString() << c.dual;
    }
}

// The dual-pane toggle builds new pane views; the keyboard stays with the active pane's list.
TEST_F(WindowFixture, TheToggleOfTheSecondPaneLeavesTheKeyboardWithTheActiveList)
{
    // Has to come before the content is built: the static_cast in listOf relies on each slot
    // holding a FilePaneView.
    FilePaneView::registerWithWindow();
    ExplorerTab &tab = *tabs.selectedTab();
    tab.setDualPane(false);
    TabContentView content(tab, theme, settings);
    content.resize(1000, 600);
    content.show();
    // Keyboard focus exists only in the active window; without this hasFocus() would stay false
    // after setFocus().
    QApplication::setActiveWindow(&content);
    ASSERT_TRUE(waitUntil([&] { return content.isActiveWindow(); }));
    const auto listOf = [](PaneSlotView *view) { return static_cast<FilePaneView *>(view)->listView(); };
    listOf(content.leftView())->setFocus();
    ASSERT_TRUE(listOf(content.leftView())->hasFocus());

    // Side 1 is chosen while one pane shows, so the focus must go to a list that is created only
    // by the next line.
    tab.setActivePane(1);
    tab.setDualPane(true);
    ASSERT_TRUE(content.rightView());
    // The view is looked up again at each try, because the toggle may have replaced it and focus
    // may arrive in a later turn.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == listOf(content.rightView()); }))
        << "the active pane is the right one";
    tab.setDualPane(false);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == listOf(content.leftView()); }));
}
