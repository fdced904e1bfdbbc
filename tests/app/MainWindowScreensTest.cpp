// The main window on three screens side by side (three-screens.json): a 1024 × 768 laptop screen
// (the primary one), a 1920 × 1080 monitor to its right and an 800 × 600 screen, smaller than the
// window's least size, beyond that. On the offscreen platform a window's frame is 2 pixels each
// way, and a screen's available area is all of it.
#include "app/CorvalentMainWindow.h"
#include "app/MainWindowRegistry.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::string described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

std::string described(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
}

QRect area(const char *name)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen->availableGeometry();
    ADD_FAILURE() << "no screen " << name;
    return {};
}

QSize frameAround(const QWidget &window)
{
    return window.frameGeometry().size() - window.size();
}

struct MainWindowOnScreens : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the test runs with three-screens.json";
        ASSERT_EQ(QGuiApplication::primaryScreen()->name(), QStringLiteral("laptop"));
    }
    void TearDown() override { MainWindowRegistry::shared().setRegisteredWindow(nullptr); }
};

} // namespace

// 1200 × 760 and its frame are wider than the laptop's screen: the window takes the screen's width
// and keeps its height, centred on the screen; its least size is still 940 × 600 there.
TEST_F(MainWindowOnScreens, OpensCentredOnThePrimaryScreenAndCutToIt)
{
    const auto window = std::make_unique<CorvalentMainWindow>();
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    ASSERT_EQ(frameAround(*window), QSize(4, 4));
    EXPECT_EQ(described(window->frameGeometry()), described(QRect(0, 2, 1024, 764)));
    EXPECT_EQ(described(window->minimumSize()), "940x600");

    window->resize(500, 300);
    EXPECT_EQ(described(window->size()), "940x600");
    // Grown by the program past the screen, it is cut to the screen again.
    window->resize(1500, 1000);
    EXPECT_TRUE(area("laptop").contains(window->frameGeometry())) << described(window->frameGeometry());
    EXPECT_EQ(described(window->frameGeometry().size()), "1024x768");
}

// A frame given to the window before it shows, as a restored one would be, or while it shows.
TEST_F(MainWindowOnScreens, AGivenFrameIsMovedAndCutIntoTheScreenItLiesOn)
{
    const struct {
        const char *name;
        QRect geometry;
        QRect expectedFrame;
        QSize expectedMinimum;
    } cases[] = {
        { "inside the monitor", { 1124, 100, 1200, 760 }, { 1122, 98, 1204, 764 }, { 940, 600 } },
        { "past the monitor's right edge", { 2144, 100, 1200, 760 }, { 1740, 98, 1204, 764 }, { 940, 600 } },
        { "taller than the monitor", { 1324, 50, 1200, 1400 }, { 1322, 0, 1204, 1080 }, { 940, 600 } },
        { "wider and taller than the monitor", { 1000, 10, 2500, 1400 }, { 1024, 0, 1920, 1080 }, { 940, 600 } },
        // The screen holds less than the least size: the least size is what it holds.
        { "on the small screen", { 3000, 250, 1200, 760 }, { 2944, 200, 800, 600 }, { 796, 596 } },
        { "on no screen", { 5000, 3000, 1200, 760 }, { 0, 4, 1024, 764 }, { 940, 600 } },
    };
    for (const bool shownFirst : { false, true }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shownFirst ? ", given while shown" : ", given before it shows"));
            const auto window = std::make_unique<CorvalentMainWindow>();
            if (shownFirst)
                window->show();
            window->setGeometry(c.geometry);
            window->show();
            ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
            ASSERT_EQ(frameAround(*window), QSize(4, 4));
            EXPECT_EQ(described(window->frameGeometry()), described(c.expectedFrame));
            EXPECT_EQ(described(window->minimumSize()), described(c.expectedMinimum));
        }
    }
}

// Moved from the small screen onto the monitor, the window is held to 940 × 600 again.
TEST_F(MainWindowOnScreens, TheLeastSizeFollowsTheScreenTheWindowIsMovedTo)
{
    const auto window = std::make_unique<CorvalentMainWindow>();
    window->setGeometry(3000, 250, 700, 500);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    ASSERT_EQ(described(window->minimumSize()), "796x596");

    window->move(1200, 100);
    ASSERT_TRUE(waitUntil([&] { return window->screen()->name() == QStringLiteral("monitor"); }));
    EXPECT_EQ(described(window->minimumSize()), "940x600");
    EXPECT_GE(window->width(), 940);
    EXPECT_GE(window->height(), 600);
    EXPECT_TRUE(area("monitor").contains(window->frameGeometry())) << described(window->frameGeometry());
}

// A sheet whose fields ask for more than the size it was first given is placed at the size its
// layout gives it: it opens centred over the window, inside the laptop's screen, and keeps its
// place and size once shown (one placed at its first size grew down to the screen's bottom).
TEST_F(MainWindowOnScreens, TheUploadSheetOpensCentredOverTheWindowAtItsFinalSize)
{
    const auto window = std::make_unique<CorvalentMainWindow>();
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    QPointer<SFTPUploadSheet> sheet
        = SFTPUploadSheet::present(window.get(), QUrl(QStringLiteral("sftp://host/srv/incoming")), {});
    const QRect placed = sheet->geometry();
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    for (int level = 0; level < 10; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(described(sheet->geometry()), described(placed)) << "placed at the size it shows at";
    EXPECT_GE(sheet->height(), sheet->minimumSizeHint().height());
    EXPECT_GE(sheet->width(), 570);
    const QPoint offCentre = sheet->frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1)
        << described(sheet->frameGeometry()) << " over " << described(window->frameGeometry());
    EXPECT_TRUE(area("laptop").contains(sheet->frameGeometry())) << described(sheet->frameGeometry());
    sheet->close();
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}
