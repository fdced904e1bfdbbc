/*
 * Checks what the user sees of a file operation, from the first spinner to the dismissed result,
 * and of work left over from an earlier run. The tests change the fixture's progress, undo and
 * recovery objects and read the effect from the widgets, which follow those objects. An operation
 * is begun, updated and finished through one ProgressHandle, in that order, and its result stays
 * until it is dismissed or undone. The tests that measure geometry show a real window and let
 * pending layout run before they read positions.
 */
#include "WindowFixture.h"
#include "support/UndoSteps.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "views/window/ContentView.h"
#include "views/window/OperationStatusBar.h"
#include "views/window/RestoreNotice.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using Indicator = OperationStatusBar::Indicator;

struct StatusFixture : WindowFixture {
    // Returns the window unshown. Tests that need no geometry leave it so and ask isVisibleTo(),
    // which tells whether a widget would show once its ancestor does; isVisible() would be false
    // there.
    std::unique_ptr<ContentView> makeWindow()
    {
        return std::make_unique<ContentView>(tabs, progress, recovery, background, theme, language, settings);
    }

    BackgroundManager background;
    LanguageManager language;
};

} // namespace

TEST_F(StatusFixture, StatusBarComesWithAnOperationAndLeavesWithItsResult)
{
    auto window = makeWindow();
    OperationStatusBar &bar = *window->statusBar();
    EXPECT_FALSE(window->statusBarShown()) << "idle: no bar and no divider";

    const ProgressHandle handle = progress.begin(QStringLiteral("Copying 4 items"), 4, 4000);
    EXPECT_TRUE(window->statusBarShown());
    EXPECT_EQ(bar.indicator(), Indicator::Spinner) << "no fraction yet: the spinner, not an empty bar";
    EXPECT_EQ(bar.titleText(), QStringLiteral("Copying 4 items"));
    EXPECT_TRUE(bar.cancelButton()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.dismissButton()->isVisibleTo(&bar));

    // Item 1 of 4, and 1000 against the 4000 given to begin(): there is now a fraction to draw, so
    // the bar replaces the spinner.
    progress.update(handle, 1, 4, QStringLiteral("a.txt"), 1, 0, 1000);
    EXPECT_EQ(bar.indicator(), Indicator::Bar);
    EXPECT_TRUE(bar.secondaryTexts().contains(QStringLiteral("a.txt")));
    // The expected figures come from the progress object, so the test does not depend on how
    // numbers are formatted.
    EXPECT_TRUE(bar.secondaryTexts().contains(*progress.byteProgressText()));

    // The click marks the handle as cancelled; the test, standing in for the worker, still has to
    // call finish() to produce a result.
    bar.cancelButton()->click();
    EXPECT_TRUE(handle.isCancelled()) << "Cancel reaches the running operation";

    // 1 done and 3 failed make up the 4 items. A failed count above zero selects the warning sign
    // and the text "3 failed"; no undo step is passed, so no Undo button appears.
    progress.finish(handle, QStringLiteral("Copied 1 of 4 items"), 1, 3);
    EXPECT_TRUE(window->statusBarShown()) << "the result alone keeps the bar";
    EXPECT_EQ(bar.indicator(), Indicator::Warning);
    EXPECT_EQ(bar.titleText(), QStringLiteral("Copied 1 of 4 items"));
    EXPECT_EQ(bar.failedText(), QStringLiteral("3 failed"));
    EXPECT_FALSE(bar.cancelButton()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.undoButton()->isVisibleTo(&bar));
    for (const QString &text : bar.secondaryTexts())
        EXPECT_NE(text, *progress.byteProgressText()) << "byte figures belong to a running operation";

    bar.dismissButton()->click();
    EXPECT_FALSE(window->statusBarShown());
}

TEST_F(StatusFixture, ACleanResultWithoutUndoShowsOnlyTheCheckAndDismiss)
{
    // The bar needs just the progress object, so it is tested here without a window around it.
    OperationStatusBar bar(progress);
    const ProgressHandle handle = progress.begin(QStringLiteral("Moving"), 1, std::nullopt);
    progress.finish(handle, QStringLiteral("Moved 1 item"), 1, 0);
    EXPECT_EQ(bar.indicator(), Indicator::Check);
    EXPECT_TRUE(bar.failedText().isEmpty());
    EXPECT_FALSE(bar.undoButton()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.dismissButton()->isVisibleTo(&bar));
}

TEST_F(StatusFixture, UndoDismissesOnlyWhenItWorked)
{
    OperationStatusBar bar(progress);
    // The undo action reads both variables by reference, so one registered step can fail on the
    // first click and succeed on the second. The test itself touches them only while no undo is
    // busy.
    bool undoWorks = false;
    int undone = 0;
    const quint64 step = undo.registerFallible(QStringLiteral("Copy"), workerAction([&] {
        undone += undoWorks ? 1 : 0;
        return undoWorks;
    }),
        workerAction([] { return true; }));
    const ProgressHandle handle = progress.begin(QStringLiteral("Copying"), 1, std::nullopt);
    // Passing the step to finish() ties the result to it, which is what brings up the Undo button.
    progress.finish(handle, QStringLiteral("Copied 1 item"), 1, 0, step);
    ASSERT_TRUE(bar.undoButton()->isVisibleTo(&bar));

    bar.undoButton()->click();
    // click() returns with the undo still under way, so the outcome can be checked only after
    // busy() has gone back to false.
    ASSERT_TRUE(undo.busy());
    ASSERT_TRUE(waitUntil([&] { return !undo.busy(); }));
    EXPECT_TRUE(progress.completionMessage()) << "a failed undo leaves the result on screen";
    EXPECT_TRUE(bar.undoButton()->isVisibleTo(&bar));

    // The same button works again because a failed undo keeps its step. Only the successful run
    // adds to undone, hence 1 after two clicks.
    undoWorks = true;
    bar.undoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !undo.busy(); }));
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(progress.completionMessage());
    EXPECT_FALSE(progress.isVisible());
}

// The flags are, in order, the session notice, a waiting operation and its open alert, and the
// rule is first || (second && !third). So (false, true, true) hides the notice, while (true, true,
// true) shows it for the session.
TEST(RestoreNoticeRule, ShowsForTheSessionOrAWaitingOperationWhoseAlertIsClosed)
{
    EXPECT_FALSE(RestoreNotice::shouldShow(false, false, false));
    EXPECT_TRUE(RestoreNotice::shouldShow(true, false, false));
    EXPECT_TRUE(RestoreNotice::shouldShow(false, true, false));
    EXPECT_FALSE(RestoreNotice::shouldShow(false, true, true));
    EXPECT_TRUE(RestoreNotice::shouldShow(true, true, true));
}

TEST_F(StatusFixture, InterruptedOperationWinsOverTheRestoredSession)
{
    auto window = makeWindow();
    RestoreNotice &notice = *window->restoreNotice();
    EXPECT_FALSE(notice.isVisibleTo(window.get()));

    recovery.setShowSessionRecoveredNotice(true);
    EXPECT_TRUE(notice.isVisibleTo(window.get()));
    EXPECT_EQ(notice.text(), QStringLiteral("Previous Corvalent session restored"));

    loadInterruptedOperation();
    // With the prompt and the session flag both lowered the rule reads (false, true, false), so
    // the notice shows for the operation alone.
    recovery.operations().setShowOperationRecoveryPrompt(false);
    recovery.setShowSessionRecoveredNotice(false);
    EXPECT_TRUE(notice.isVisibleTo(window.get()));
    EXPECT_EQ(notice.text(), QStringLiteral("An interrupted file operation needs attention"));
    EXPECT_EQ(notice.button()->text(), QStringLiteral("Review"));

    notice.button()->click();
    EXPECT_TRUE(recovery.operations().showOperationRecoveryPrompt()) << "Review opens the alert";
    EXPECT_FALSE(notice.isVisibleTo(window.get())) << "hidden while the alert shows";
    recovery.operations().setShowOperationRecoveryPrompt(false);
    EXPECT_TRUE(notice.isVisibleTo(window.get())) << "back when the alert closes with the operation pending";
}

// The notice sits above the panes, not over their navigation rows; closed, it leaves no gap.
TEST_F(StatusFixture, TheRestoreNoticeCoversNothingOfThePanes)
{
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    RestoreNotice &notice = *window->restoreNotice();
    QWidget &panes = *window->paneRow();
    // Position of the panes while the notice is hidden. It is compared exactly at the end, so a
    // leftover gap of one pixel would fail.
    const int topAlone = panes.mapTo(window.get(), QPoint()).y();

    recovery.setShowSessionRecoveredNotice(true);
    ASSERT_TRUE(notice.isVisibleTo(window.get()));
    // The layout moves the panes in a later turn of the event loop; measuring before that would
    // compare the old positions.
    ASSERT_TRUE(waitUntil([&] { return panes.mapTo(window.get(), QPoint()).y() != topAlone; }));
    const QRect noticeArea(notice.mapTo(window.get(), QPoint()), notice.size());
    const QRect paneArea(panes.mapTo(window.get(), QPoint()), panes.size());
    EXPECT_FALSE(noticeArea.intersects(paneArea));
    EXPECT_GE(notice.height(), notice.sizeHint().height());
    // A margin of 16 on both sides. QRect::right() is left + width - 1, so in a window 1000 wide
    // the last column of the notice is 983, which is 1000 - 17.
    EXPECT_EQ(noticeArea.left(), 16);
    EXPECT_EQ(noticeArea.right(), window->width() - 17);
    // childAt() returns the topmost child at that point, so another widget lying over the notice
    // would be found here instead of the notice or one of its parts.
    QWidget *underCentre = window->childAt(noticeArea.center());
    EXPECT_TRUE(underCentre == &notice || notice.isAncestorOf(underCentre));

    notice.button()->click();
    ASSERT_FALSE(notice.isVisibleTo(window.get()));
    EXPECT_TRUE(waitUntil([&] { return panes.mapTo(window.get(), QPoint()).y() == topAlone; }));
}

TEST_F(StatusFixture, ClosingTheSessionNotice)
{
    // A notice without a window: the click has to reach the recovery object, since that flag is
    // what shouldShow() answers from.
    RestoreNotice notice(recovery, theme);
    recovery.setShowSessionRecoveredNotice(true);
    ASSERT_TRUE(notice.shouldShow());
    notice.button()->click();
    EXPECT_FALSE(recovery.showSessionRecoveredNotice());
    EXPECT_FALSE(notice.shouldShow());
}

TEST_F(StatusFixture, TheTextsOfARunningOperationSitSideBySide)
{
    // The item's name once took no room in the layout and was drawn under the byte count.
    auto window = makeWindow();
    window->show();
    const ProgressHandle handle = progress.begin(QStringLiteral("Copying 12 items over SFTP…"), 12, 48'000'000);
    progress.update(handle, 5, 12, QStringLiteral("holiday-05.jpg"), 5, 0, 21'500'000);
    OperationStatusBar &bar = *window->statusBar();
    // One roomy width and one narrow one, where the texts have to share less space.
    for (const int width : { 1200, 760 }) {
        window->resize(width, 700);
        ASSERT_TRUE(waitUntil([&] { return window->width() == width; }));
        // Delivers the layout requests still queued for all widgets, so the label positions read
        // below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QLabel *> shown;
        for (QLabel *label : bar.findChildren<QLabel *>())
            if (label->isVisibleTo(&bar) && !label->text().isEmpty())
                shown << label;
        // findChildren() follows the object tree, not the screen, so the labels are put in
        // left-to-right order before neighbours are compared.
        std::sort(shown.begin(), shown.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        // Guards the loop below, which would pass without checking anything if the labels were
        // hidden or empty.
        ASSERT_GE(shown.size(), 5);
        // right() is the last column a label covers, so touching is allowed and sharing a column
        // is not: a label on columns 0 to 49 may be followed by one at 50.
        for (int index = 1; index < shown.size(); ++index)
            EXPECT_LT(shown[index - 1]->geometry().right(), shown[index]->x())
                << width << ": " << shown[index - 1]->text().toStdString() << " runs into "
                << shown[index]->text().toStdString();
    }
}

TEST_F(StatusFixture, TheFiguresOfARunningOperationMoveNothingOfThePanes)
{
    // The byte count and the rate, in a taller monospaced font, once made the strip a pixel taller
    // while they showed: both panes were laid out and painted again as they came and went.
    auto window = makeWindow();
    window->resize(1000, 700);
    window->show();
    QWidget &panes = *window->paneRow();
    OperationStatusBar &bar = *window->statusBar();
    // Runs the pending layout before reading the height; without that a change of height could
    // still be queued and go unnoticed.
    const auto settledHeight = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return panes.height();
    };

    const ProgressHandle handle = progress.begin(QStringLiteral("Copying 2,000 items"), 2000, 8'000'000);
    ASSERT_TRUE(window->statusBarShown());
    // The reference is taken with the strip already showing, because only changes during and after
    // the operation are at issue, not the arrival of the strip itself.
    const int withSpinner = settledHeight();
    const int barHeight = bar.height();
    progress.update(handle, 900, 2000, QStringLiteral("file-0899.dat"), 900, 0, 3'600'000);
    // Makes sure the byte figures really are on the strip; otherwise an unchanged height would
    // prove nothing.
    ASSERT_TRUE(bar.secondaryTexts().contains(*progress.byteProgressText()));
    EXPECT_EQ(settledHeight(), withSpinner) << "the bar and the byte figures came";
    progress.finish(handle, QStringLiteral("Copied 2,000 items to ours"), 2000, 0);
    EXPECT_EQ(settledHeight(), withSpinner) << "the figures went with the result";
    EXPECT_EQ(bar.height(), barHeight);
}
