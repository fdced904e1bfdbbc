// Windows and sheets lie inside the screen's available area, their frame included: on the offscreen
// platform a window's frame is a few pixels each way.
#include "app/WindowPlacement.h"
#include "support/TestSupport.h"
#include "views/common/ModalSheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

std::string described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(WindowPlacement, AFrameMovesAsLittleAsItTakesAndIsCutWhereItIsLarger)
{
    // An area that panels leave at the top and left.
    const QRect area(100, 30, 700, 540); // right edge at 799, bottom at 569
    const struct {
        const char *name;
        QRect frame;
        QRect expected;
    } cases[] = {
        { "inside", { 200, 100, 300, 200 }, { 200, 100, 300, 200 } },
        { "touching every edge", area, area },
        { "a pixel past the bottom", { 200, 370, 300, 201 }, { 200, 369, 300, 201 } },
        { "a pixel past the right", { 500, 100, 301, 200 }, { 499, 100, 301, 200 } },
        { "past the top and left", { 40, 0, 300, 200 }, { 100, 30, 300, 200 } },
        { "below the bottom", { 200, 900, 300, 200 }, { 200, 370, 300, 200 } },
        { "taller than the area", { 200, 10, 300, 600 }, { 200, 30, 300, 540 } },
        { "wider than the area, far right", { 900, 100, 800, 200 }, { 100, 100, 700, 200 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(WindowPlacement::within(c.frame, area)), described(c.expected)) << c.name;
}

// A window held to 940 × 600 on screens that hold less: a frame of a title bar and borders drawn by
// a window manager, or none (no window manager).
TEST(WindowPlacement, ALeastSizeIsCutToWhatTheAvailableAreaHoldsAroundTheFrame)
{
    const QSize minimum(940, 600);
    const QMargins titled(1, 30, 1, 1);
    const struct {
        const char *name;
        QRect available;
        QMargins frame;
        QSize expected;
    } cases[] = {
        { "a 1920 x 1080 monitor", { 0, 0, 1920, 1080 }, titled, minimum },
        { "a 1366 x 768 laptop under a top panel", { 0, 27, 1366, 741 }, titled, minimum },
        { "a 1024 x 768 screen", { 0, 0, 1024, 768 }, titled, minimum },
        { "a 1024 x 600 netbook under a top panel", { 0, 24, 1024, 576 }, titled, { 940, 545 } },
        { "an 800 x 600 second screen, no window manager", { 1920, 0, 800, 600 }, {}, { 800, 600 } },
        { "an 800 x 600 second screen with a frame", { 1920, 0, 800, 600 }, titled, { 798, 569 } },
        { "an area lower than the frame", { 0, 0, 20, 20 }, titled, { 18, 0 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::leastSizeWithin(minimum, c.frame, c.available), c.expected) << c.name;
}

// Qt centres a sheet over its window; a window near the screen's corner would put it partly off the
// screen, and a sheet that grows while shown would push past the bottom.
TEST(WindowPlacement, ASheetOpensAndGrowsInsideTheAvailableArea)
{
    QWidget window;
    window.setGeometry(150, 100, 500, 400);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    QPointer<QDialog> centred = new QDialog(&window);
    ModalSheet::open(*centred, QSize(300, 200));
    ASSERT_TRUE(waitUntil([&] { return centred->isVisible(); }));
    EXPECT_EQ(centred->frameGeometry().center(), window.frameGeometry().center());
    centred->close();

    window.move(available().right() - 300, available().bottom() - 200);

    for (const QSize size : { QSize(420, 300), QSize(2000, 1500) }) {
        SCOPED_TRACE(described(QRect(QPoint(), size)));
        QPointer<QDialog> sheet = new QDialog(&window);
        ModalSheet::open(*sheet, size);
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        EXPECT_TRUE(available().contains(sheet->frameGeometry()))
            << described(sheet->frameGeometry()) << " in " << described(available());
        EXPECT_EQ(sheet->size(), size.boundedTo(available().size() - (sheet->frameGeometry().size() - sheet->size())));

        // Grown by its own code while shown, as a tool window does when it switches tools.
        sheet->resize(sheet->width(), sheet->height() + 250);
        EXPECT_TRUE(available().contains(sheet->frameGeometry()))
            << described(sheet->frameGeometry()) << " in " << described(available());
        sheet->close();
        ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    }
}

// A sheet given its width and a height before its fields were laid out opens at the height its
// fields take, centred over its window, and keeps that place as it shows.
TEST(WindowPlacement, ASheetIsPlacedAtTheSizeItsLayoutGivesIt)
{
    QWidget window;
    window.setGeometry(150, 100, 700, 600);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    QPointer<QDialog> sheet = new QDialog(&window);
    sheet->resize(400, 30);
    auto *layout = new QVBoxLayout(sheet);
    auto *tall = new QWidget(sheet);
    tall->setMinimumSize(200, 360);
    layout->addWidget(tall);
    ModalSheet::open(*sheet);
    const QRect placed = sheet->geometry();
    EXPECT_EQ(placed.width(), 400);
    EXPECT_GE(placed.height(), 360);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(described(sheet->geometry()), described(placed));
    EXPECT_EQ(sheet->frameGeometry().center(), window.frameGeometry().center());
    sheet->close();
}

// A window with no parent opens over the window it was asked from, not wherever the window manager
// finds room; where that window lies near the screen's edge, it stays inside.
TEST(WindowPlacement, AWindowCentredOverAnotherStaysOnScreen)
{
    QWidget anchor;
    anchor.setGeometry(100, 80, 500, 400);
    anchor.show();
    ASSERT_TRUE(waitUntil([&] { return anchor.isVisible(); }));
    QWidget small(nullptr, Qt::Window);
    small.resize(200, 100);
    WindowPlacement::centreOver(small, &anchor);
    small.show();
    EXPECT_EQ(small.frameGeometry().center(), anchor.frameGeometry().center());

    anchor.move(available().right() - 250, available().bottom() - 150);
    QWidget large(nullptr, Qt::Window);
    large.resize(600, 450);
    WindowPlacement::centreOver(large, &anchor);
    large.show();
    EXPECT_TRUE(available().contains(large.frameGeometry()))
        << described(large.frameGeometry()) << " in " << described(available());
    // Moved only as far as it had to: its bottom-right corner is the area's.
    EXPECT_EQ(large.frameGeometry().bottomRight(), available().bottomRight());
}
