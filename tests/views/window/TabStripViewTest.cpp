/*
 * Checks the tab strip: the titles and accent colours of tabs, its two-way link with the tabs
 * model, and the fill and rail drawn by the bar around it. Titles, colours, fills and rail
 * segments come from static functions and are tested as plain tables of input and result. The
 * fixture tests change the model and read the strip, or act on the strip and read the model, since
 * each has to follow the other.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "pane/PaneViewModel.h"
#include "views/window/TabStripBar.h"
#include "views/window/TabStripView.h"

#include <QToolButton>
#include <QUrl>

// The This PC flag comes before the address. Otherwise the last folder name is the title, and a
// root without one falls back to a fixed name or, over SFTP, to user@host if the address names a
// user.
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
    const QUuid id(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    // The number is pinned so that another way of deriving the hue, down to the letter case of the
    // identifier, fails here instead of recolouring tabs. 0.3125208 of a full circle is about
    // 112.5 degrees, a green.
    EXPECT_NEAR(tabAccentHue(id), 0.3125208, 1e-7);
    EXPECT_EQ(TabStripView::accentColor(id, true, ColorPalette::gold), QColor::fromHsvF(0.3125208f, 0.76f, 0.98f));
    EXPECT_EQ(TabStripView::accentColor(id, false, ColorPalette::gold), ColorPalette::gold)
        << "with tab accents off every tab uses the fallback";
}

TEST_F(WindowFixture, TabStripFollowsTheModelAndKeepsTheLastTab)
{
    TabStripView strip(tabs, settings);
    ASSERT_EQ(strip.count(), 1);
    EXPECT_FALSE(strip.tabsClosable()) << "a single tab cannot be closed";

    tabs.newTab();
    ASSERT_EQ(strip.count(), 2);
    EXPECT_TRUE(strip.tabsClosable());
    EXPECT_EQ(strip.currentIndex(), int(tabs.tabs().indexOf(tabs.selectedTab())));

    // Goes through the same index change that a click causes, so the selection in the model has to
    // follow.
    strip.setCurrentIndex(0);
    EXPECT_EQ(tabs.selectedID(), tabs.tabs().at(0)->id()) << "a click on a tab selects it";

    // This tab is not the selected one, so the checks below also show that titles are kept up to
    // date for tabs in the background.
    ExplorerTab *second = tabs.tabs().at(1);
    second->setDualPane(true);
    second->setActivePane(1);
    second->rightPane()->setShowingThisPC(true);
    EXPECT_EQ(strip.tabText(1), QStringLiteral("This PC")) << "the title follows the active pane";
    second->setActivePane(0);
    EXPECT_EQ(strip.tabText(1), TabStripView::title(false, second->leftPane()->currentURL()));
    // The right pane still shows This PC, so a title taken from side 1 without regard to the pane
    // count would read "This PC" here.
    second->setDualPane(false);
    second->setActivePane(1);
    EXPECT_EQ(strip.tabText(1), TabStripView::title(false, second->leftPane()->currentURL()))
        << "a one-pane tab is titled after its left pane whatever its active side";

    // Sends the signal that a close button gives. Two tabs are open, so the close is accepted;
    // with one left the strip stops offering it.
    Q_EMIT strip.tabCloseRequested(0);
    EXPECT_EQ(tabs.tabs().size(), 1);
    EXPECT_EQ(strip.count(), 1);
    EXPECT_FALSE(strip.tabsClosable());
}

TEST_F(WindowFixture, NewTabButtonAppendsAndSelects)
{
    BackgroundManager background;
    TabStripBar bar(tabs, theme, background, settings);
    ExplorerTab *first = tabs.tabs().constFirst();
    bar.newTabButton()->click();
    ASSERT_EQ(tabs.tabs().size(), 2);
    EXPECT_EQ(tabs.tabs().constFirst(), first);
    EXPECT_EQ(tabs.selectedTab(), tabs.tabs().constLast());
    EXPECT_EQ(bar.tabs()->currentIndex(), 1);
}

TEST(TabStripBackdrop, FirstMatchingRuleWins)
{
    using Fill = TabStripBar::Fill;
    // The rows overlap on purpose to pin the order: glass wins over an image, and a light theme
    // stays gray even with an image. The image matters only in the dark theme.
    const struct {
        bool glass, dark, customImage;
        Fill fill;
    } cases[] = {
        { true, false, true, Fill::UltraThinMaterial },
        { true, true, false, Fill::UltraThinMaterial },
        { false, false, true, Fill::LightGray },
        { false, true, true, Fill::OverImage },
        { false, true, false, Fill::RegularMaterial },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TabStripBar::fill(c.glass, c.dark, c.customImage), c.fill) << c.glass << c.dark << c.customImage;
}

TEST_F(WindowFixture, StripOverAnImageIsBlackAtOneMinusTheTransparency)
{
    BackgroundManager background;
    background.setMode(CorvalentBackgroundMode::CustomImage);
    // The opacity is what remains of 1: 1 - 0.38 = 0.62. The tolerance leaves room for an alpha
    // rounded to 8 bits, 158 / 255 = 0.6196.
    background.setSidebarTransparency(0.38);
    theme.setTheme(AppTheme::Dark);
    TabStripBar bar(tabs, theme, background, settings);
    // rgb() reports full opacity whatever the alpha, so this compares the colour alone.
    EXPECT_EQ(bar.fillColor().rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(bar.fillColor().alphaF(), 0.62, 0.01);
}

TEST(TabStripRail, LeavesAGapUnderTheSelectedTab)
{
    using Segments = QList<std::pair<int, int>>;
    // Segments are pairs of start and end along a rail 500 wide. A tab from 40 to 200 splits it in
    // two; a tab touching an end leaves one segment, not an extra one of zero length.
    EXPECT_EQ(TabStripBar::railSegments(500, std::nullopt), (Segments { { 0, 500 } })) << "no selection: one line";
    EXPECT_EQ(TabStripBar::railSegments(500, std::pair { 40, 200 }), (Segments { { 0, 40 }, { 200, 500 } }));
    EXPECT_EQ(TabStripBar::railSegments(500, std::pair { 0, 200 }), (Segments { { 200, 500 } }));
    EXPECT_EQ(TabStripBar::railSegments(500, std::pair { 300, 500 }), (Segments { { 0, 300 } }));
}
