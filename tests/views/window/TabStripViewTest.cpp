#include "views/window/TabStripView.h"

#include "core/ExplorerTab.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/TabsModel.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct TabStripFixture : ::testing::Test {
    TempTree folder;
    UndoCenter undo;
    RecentLocationsStore recents;
    RecoveryManager recovery { folder.path(), RecoveryManager::Timings { 30ms, 30ms } };
    TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
};

} // namespace

TEST(TabStripTitle, FollowsThePaneLocation)
{
    const struct {
        bool thisPC;
        const char *url;
        const char *title;
    } cases[] = {
        { true, "file:///home/user/Music", "This PC" },
        { false, "file:///", "File System" },
        { false, "file:///usr/share/fonts", "fonts" },
        { false, "sftp://alice@example.org/", "alice@example.org" },
        { false, "sftp://example.org/", "SFTP Server" },
        { false, "sftp://alice@example.org/srv/www", "www" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TabStripView::title(c.thisPC, QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.title))
            << c.url;
}

TEST(TabStripTitle, AccentHueComesFromTheUpperCaseIdentifier)
{
    EXPECT_NEAR(tabAccentHue(QUuid(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"))), 0.3125208, 1e-7);
}

TEST_F(TabStripFixture, FollowsTheModelAndKeepsTheLastTab)
{
    TabStripView strip(tabs);
    ASSERT_EQ(strip.count(), 1);
    EXPECT_FALSE(strip.tabsClosable()) << "a single tab cannot be closed";

    tabs.newTab();
    ASSERT_EQ(strip.count(), 2);
    EXPECT_TRUE(strip.tabsClosable());
    EXPECT_EQ(strip.currentIndex(), int(tabs.tabs().indexOf(tabs.selectedTab())));

    strip.setCurrentIndex(0);
    EXPECT_EQ(tabs.selectedID(), tabs.tabs().at(0)->id()) << "a click on a tab selects it";

    ExplorerTab *second = tabs.tabs().at(1);
    second->setDualPane(true);
    second->setActivePane(1);
    second->rightPane()->setShowingThisPC(true);
    EXPECT_EQ(strip.tabText(1), QStringLiteral("This PC")) << "the title follows the active pane";
    second->setActivePane(0);
    EXPECT_EQ(strip.tabText(1), TabStripView::title(false, second->leftPane()->currentURL()));
    EXPECT_EQ(strip.tabTextColor(1),
        QColor::fromHsvF(float(tabAccentHue(second->id())), 0.76f, 0.98f));

    Q_EMIT strip.tabCloseRequested(0);
    EXPECT_EQ(tabs.tabs().size(), 1);
    EXPECT_EQ(strip.count(), 1);
    EXPECT_FALSE(strip.tabsClosable());
}
