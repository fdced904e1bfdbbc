/*
 * Tests the toast that reports a finished operation, alone and inside a ContentView. A
 * ProgressCenter drives it: finish() supplies the message and failure count, the window shows the
 * toast, and it goes away on dismissCompletion() or after the center's delay. The tests also cover
 * its place above the status bar and that clicks pass through it.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "core/CoreTimeLimits.h"
#include "views/window/ContentView.h"
#include "views/window/OperationCompletionToast.h"

#include <QElapsedTimer>

namespace {

struct ToastFixture : WindowFixture {
    // Takes the center as a parameter so that a test can pass one with its own dismiss delay.
    std::unique_ptr<ContentView> makeWindow(ProgressCenter &center)
    {
        auto window = std::make_unique<ContentView>(tabs, center, recovery, background, theme, language, settings);
        window->resize(1000, 700);
        window->show();
        return window;
    }

    BackgroundManager background;
    LanguageManager language;
};

} // namespace

TEST(OperationCompletionToast, GreenCheckOnlyWithoutFailures)
{
    OperationCompletionToast toast;
    // Any count other than zero gives the warning look, including the negative one.
    for (const auto &[failed, warning] : { std::pair { 0, false }, std::pair { 2, true }, std::pair { -1, true } }) {
        toast.setMessage(QStringLiteral("Copied 3 items"), failed);
        EXPECT_EQ(toast.showsWarning(), warning) << failed;
        EXPECT_EQ(toast.accentColor(), warning ? QColor(255, 184, 53) : QColor(75, 208, 104)) << failed;
    }
    EXPECT_EQ(toast.message(), QStringLiteral("Copied 3 items"));
    EXPECT_EQ(toast.accessibleName(), QStringLiteral("Copied 3 items"));
}

TEST_F(ToastFixture, ShowsTheFinishedOperationAboveTheStatusBarUntilDismissed)
{
    auto window = makeWindow(progress);
    OperationCompletionToast &toast = *window->completionToast();
    EXPECT_FALSE(window->completionToastShown());

    // Another operation still runs: the toast counts the finished one's failures, not the overlay's.
    const ProgressHandle finished = progress.begin(QStringLiteral("Copy"), 3, std::nullopt);
    // Begun before the first one finishes, so two operations overlap when the toast appears.
    const ProgressHandle running = progress.begin(QStringLiteral("Move"), 3, std::nullopt);
    progress.finish(finished, QStringLiteral("Copied 1 of 3 items"), 1, 2);
    ASSERT_TRUE(window->completionToastShown());
    EXPECT_EQ(toast.message(), QStringLiteral("Copied 1 of 3 items"));
    EXPECT_TRUE(toast.showsWarning());
    ASSERT_TRUE(window->statusBarShown());
    // QRect::bottom() is y + height - 1, so the 1 is added back to get the true edge. In a window
    // 700 high the toast ends at 700 - 56 = 644.
    EXPECT_EQ(toast.geometry().bottom() + 1, window->height() - 56);
    EXPECT_LE(toast.width(), OperationCompletionToast::maximumWidth);
    // Integer rounding of the two centers may differ by a pixel.
    EXPECT_NEAR(toast.geometry().center().x(), window->rect().center().x(), 1);

    // A second finish while the toast is up replaces its message and also drops the earlier
    // warning.
    progress.finish(running, QStringLiteral("Moved 3 items"), 3, 0);
    EXPECT_EQ(toast.message(), QStringLiteral("Moved 3 items"));
    EXPECT_FALSE(toast.showsWarning());

    progress.dismissCompletion();
    EXPECT_FALSE(window->completionToastShown());
}

// The toast lies over the panes' status bars; a click on it lands on what lies under it.
TEST_F(ToastFixture, ClicksOnTheToastReachWhatLiesUnderIt)
{
    auto window = makeWindow(progress);
    OperationCompletionToast &toast = *window->completionToast();
    const ProgressHandle handle = progress.begin(QStringLiteral("Copy"), 1, std::nullopt);
    progress.finish(handle, QStringLiteral("Copied 1 item"), 1, 0);
    ASSERT_TRUE(window->completionToastShown());
    // Tests the middle and two opposite corners, 4 pixels inside the edge, so the whole area and
    // not just the label has to let clicks through.
    for (const QPoint &point : { toast.geometry().center(), toast.geometry().topLeft() + QPoint(4, 4),
             toast.geometry().bottomRight() - QPoint(4, 4) }) {
        // Where Qt delivers a press at that point of the window.
        QWidget *target = window->childAt(point);
        ASSERT_TRUE(target);
        EXPECT_FALSE(target == &toast || toast.isAncestorOf(target)) << target->metaObject()->className();
    }
}

TEST_F(ToastFixture, GoneTenSecondsAfterTheOperationFinished)
{
    // Uses the real delay from CoreTimeLimits. Declared before the window, which refers to it, so
    // it is destroyed after the window.
    ProgressCenter center(undo, CoreTimeLimits::completionDismissDelay);
    auto window = makeWindow(center);
    QElapsedTimer elapsed;
    // Started before finish(), so the measured time can't come out shorter than the delay itself.
    // The wait allows 15 seconds, which lets a late dismissal fail on the 12 second bound with a
    // figure.
    elapsed.start();
    center.finish(center.begin(QStringLiteral("Copy"), 1, std::nullopt), QStringLiteral("Copied 1 item"), 1, 0);
    ASSERT_TRUE(window->completionToastShown());
    ASSERT_TRUE(waitUntil([&] { return !window->completionToastShown(); }, 15000));
    EXPECT_GE(elapsed.elapsed(), 10000);
    EXPECT_LT(elapsed.elapsed(), 12000);
}
