// Saves screenshots of the utility tools from the running application, for scripts/screenshots:
//   utility_screenshots <output folder> <name suffix>
// The process viewer on this machine's processes, the network locations sheet (no mDNS daemon
// runs on the machine itself, so the sheet says so), the feedback form sent to a loopback HTTPS
// server of its own and failed for want of an address, and the PHP password-hash sheet with a
// hash the local php made.
#include "app/CorvalentMainWindow.h"
#include "support/LocalHTTPServer.h"
#include "support/ScreenshotSupport.h"
#include "utilities/FeedbackSubmissionModel.h"
#include "utilities/FeedbackWindowController.h"
#include "utilities/PHPPasswordHashModel.h"
#include "utilities/PHPPasswordHashView.h"
#include "utilities/ProcessViewerView.h"
#include "views/window/ContentView.h"
#include "views/window/WindowSheets.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ScreenshotSupport;

namespace {

// Fills and sends the form of a new feedback window; returns the window once the outcome shows.
QDialog *sendFeedback(FeedbackWindowController &controller, const QString &message)
{
    controller.show();
    QDialog *window = controller.window();
    window->findChild<QPlainTextEdit *>(QStringLiteral("message"))->setPlainText(message);
    window->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("me@example.org"));
    window->findChild<QPushButton *>(QStringLiteral("send"))->click();
    waitFor([window] { return !window->findChild<QPushButton *>(QStringLiteral("send"))->isVisible(); },
        QStringLiteral("the feedback outcome"));
    settle();
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    RunningApp running(argc, argv, QSize(1200, 760));
    const QString &out = running.outputFolder();
    const QString &suffix = running.nameSuffix();
    CorvalentMainWindow *window = &running.window();
    ContentView &content = *window->content();
    const auto file = [&](const char *name) {
        return out + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('-') + suffix + QStringLiteral(".png");
    };

    content.sheets().setShown(WindowSheet::processViewer, true);
    auto *viewer = qobject_cast<ProcessViewerView *>(content.sheets().presented());
    if (!viewer)
        fail(QStringLiteral("the process viewer did not open"));
    waitFor([viewer] { return !viewer->model().processes().isEmpty(); }, QStringLiteral("the processes"));
    settle();
    grab(*window, file("process-viewer"));
    content.sheets().setShown(WindowSheet::processViewer, false);
    waitFor([&] { return content.sheets().presented() == nullptr; }, QStringLiteral("the viewer to close"));

    content.sheets().setShown(WindowSheet::networkBrowser, true);
    waitFor([&] { return content.sheets().presented() != nullptr; }, QStringLiteral("the network sheet"));
    settle(1500);
    grab(*window, file("network-locations"));
    content.sheets().setShown(WindowSheet::networkBrowser, false);
    waitFor([&] { return content.sheets().presented() == nullptr; }, QStringLiteral("the network sheet to close"));

    LocalHTTPServer server(true);
    server.setResponse(QStringLiteral("/feedback"), { "200 OK", {}, R"({"ok": true})" });
    FeedbackWindowController sent(
        { server.url(QStringLiteral("/feedback")).toString(), QStringLiteral("1.4"), QStringLiteral("12") });
    QDialog *form = sendFeedback(sent, QStringLiteral("Copying to a full disk says so at once. Thank you!"));
    grab(*form, file("feedback-sent"));
    form->close();
    FeedbackWindowController failed({ QString(), QStringLiteral("1.4"), QStringLiteral("12") });
    form = sendFeedback(failed, QStringLiteral("The copy stopped at 40 percent on a slow disk."));
    grab(*form, file("feedback-failed"));
    form->close();

    auto *sheet = PHPPasswordHashView::present(window, QUrl::fromLocalFile(QDir::homePath()));
    for (const char *field : { "password", "confirmation" })
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QLatin1String(field)), QStringLiteral("correct horse"));
    sheet->findChild<QPushButton *>(QStringLiteral("generate"))->click();
    waitFor([sheet] { return !sheet->model().generatedHash().isEmpty(); }, QStringLiteral("the hash"), 60000);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("password")), QStringLiteral("next one"));
    settle();
    grab(*window, file("php-hash"));
    sheet->reject();
    return 0;
}
