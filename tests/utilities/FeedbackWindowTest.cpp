/*
 * Tests the feedback window through its widgets, found by object name. The first test works on the
 * controller: it keeps one window while that is open and makes an empty one after closing. The
 * second puts the view into a plain dialog and follows its buttons, counter and texts from typing
 * through a stalled request to the failed state and the cancel button.
 */
#include "support/LocalHTTPServer.h"
#include "support/TestSupport.h"
#include "utilities/FeedbackView.h"
#include "utilities/FeedbackWindowController.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Searches all levels below the window and gives null when the name or the type does not fit. T
// may be a base class, such as QAbstractButton for a button of any kind.
template<typename T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

TEST(FeedbackWindow, ShowRaisesTheOneWindowAndANewOneStartsEmpty)
{
    FeedbackWindowController controller({ QStringLiteral("https://127.0.0.1:9/"), QStringLiteral("2.1"), {} });
    controller.show();
    // The QPointer turns null when the dialog is deleted, which is how the test notices that
    // below.
    QPointer<QDialog> first = controller.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Send Feedback"));
    // Typed text marks this window, so the second show can be seen to keep both the dialog and its
    // contents.
    QTest::keyClicks(part<QPlainTextEdit>(first, "message"), QStringLiteral("Half typed"));
    controller.show();
    EXPECT_EQ(controller.window(), first.data());
    EXPECT_EQ(part<QPlainTextEdit>(first, "message")->toPlainText(), QStringLiteral("Half typed"));

    part<QToolButton>(first, "closeButton")->click();
    // The dialog may be deleted only once events are processed, so the test waits before asking
    // for a new one.
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    controller.show();
    ASSERT_TRUE(controller.window());
    EXPECT_TRUE(part<QPlainTextEdit>(controller.window(), "message")->toPlainText().isEmpty());
    controller.window()->close();
}

TEST(FeedbackWindow, TheFormFollowsTheSubmission)
{
    LocalHTTPServer server(true);
    LocalHTTPServer::Response stall;
    stall.stall = true;
    server.setResponse(QStringLiteral("/stall"), stall);
    server.setResponse(QStringLiteral("/ok"), { "200 OK", {}, R"({"ok": true})" });
    auto *model
        = new FeedbackSubmissionModel({ server.url(QStringLiteral("/stall")).toString(), QStringLiteral("1"), {} });
    // The server never answers, so the request fails after half a second and the failed state can
    // be examined.
    model->setTimeoutMs(500);
    int closed = 0;
    QDialog window;
    // Declared after its parent, the view is destroyed first and leaves the dialog's child list,
    // so the dialog does not delete an object that lives on the stack.
    FeedbackView view(
        model, [&] { ++closed; }, &window);
    view.resize(650, 650);
    // isVisible is true only when the parents are shown as well, so the later checks need the
    // dialog on screen.
    window.show();
    auto *send = part<QPushButton>(&view, "send");
    auto *counter = part<QLabel>(&view, "counter");
    EXPECT_FALSE(send->isEnabled());
    // This is 9 characters long, and the single character typed below brings it to the minimum of
    // 10.
    QTest::keyClicks(part<QPlainTextEdit>(&view, "message"), QStringLiteral("Too short"));
    EXPECT_EQ(counter->text(), QStringLiteral("9 / 6000"));
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClicks(part<QPlainTextEdit>(&view, "message"), QStringLiteral("!"));
    EXPECT_TRUE(send->isEnabled());
    // Text over the limit is neither cut nor refused: it is counted, and the send button goes off.
    part<QPlainTextEdit>(&view, "message")->setPlainText(QString(6001, QLatin1Char('x')));
    EXPECT_EQ(counter->text(), QStringLiteral("6001 / 6000"));
    EXPECT_FALSE(send->isEnabled());
    part<QPlainTextEdit>(&view, "message")->setPlainText(QStringLiteral("A message long enough"));

    send->click();
    // Checked straight after the click, before waiting for any answer, so this is the state while
    // the request runs.
    EXPECT_EQ(send->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(part<QToolButton>(&view, "closeButton")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(&view, "cancel")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return part<QPushButton>(&view, "tryAgain")->isVisible(); }));
    EXPECT_EQ(part<QLabel>(&view, "footerText")->text(), QStringLiteral("Feedback was not sent"));
    EXPECT_EQ(part<QLabel>(&view, "statusText")->text(), QStringLiteral("The request timed out."));
    EXPECT_FALSE(send->isVisible());
    EXPECT_TRUE(part<QPushButton>(&view, "tryAgain")->isDefault());

    // Cancel was off during sending and works again now. It calls the callback given to the view,
    // which here just counts, so the form stays and can be tested further.
    part<QPushButton>(&view, "cancel")->click();
    EXPECT_EQ(closed, 1);
    // isHidden looks at the label's own setting alone, unlike isVisible, which also depends on its
    // parents.
    EXPECT_FALSE(part<QLabel>(&view, "systemSummary")->isHidden());
    part<QAbstractButton>(&view, "includeSystemInfo")->click();
    EXPECT_TRUE(part<QLabel>(&view, "systemSummary")->isHidden());
}
