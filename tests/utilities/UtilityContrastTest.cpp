// Every text of the utility sheets reads on what is drawn behind it, every symbol at 3:1 and every
// prominent button's title on its fill, in the theme a sheet opens in and after a live switch to
// the other one and back.
#include "support/LocalHTTPServer.h"
#include "support/TestSupport.h"
#include "support/ThemeSwitch.h"
#include "utilities/FeedbackWindowController.h"
#include "utilities/NetworkBrowserView.h"
#include "utilities/PHPPasswordHashView.h"
#include "utilities/ProcessViewerModel.h"
#include "utilities/ProcessViewerView.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr AppTheme openedIn[] = { AppTheme::Light, AppTheme::Dark };

std::string opened(AppTheme theme, const char *what)
{
    return "opened in " + AppThemes::rawValue(theme).toStdString() + ", " + what;
}

} // namespace

TEST(UtilityContrast, ProcessViewerNetworkLocationsAndPasswordHash)
{
    TempTree tree;
    // No mDNS service to reach: the sheet says so below its sections.
    qputenv(
        "DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=%1").arg(tree.path(QStringLiteral("no-bus"))).toUtf8());
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        ProcessViewerView viewer;
        viewer.resize(900, 640);
        viewer.show();
        ASSERT_TRUE(waitUntil([&] { return !viewer.model().processes().isEmpty(); }));
        QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(viewer);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "process viewer") << describe(shortfalls);

        NetworkBrowserView network([](const QUrl &) {}, [](const QString &) {});
        network.resize(760, 560);
        network.show();
        shortfalls = shortfallsAcrossThemeSwitch(network);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "network locations") << describe(shortfalls);

        PHPPasswordHashView hash(QUrl::fromLocalFile(QDir::homePath()));
        hash.resize(700, 760);
        hash.show();
        for (const char *field : { "password", "confirmation" })
            QTest::keyClicks(hash.findChild<QLineEdit *>(QLatin1String(field)), QStringLiteral("correct horse"));
        shortfalls = shortfallsAcrossThemeSwitch(hash);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened(theme, "password hash") << describe(shortfalls);
    }
}

// The form sent to a loopback server of the test's own, and failed for want of an address.
TEST(UtilityContrast, FeedbackSentAndFailed)
{
    LocalHTTPServer server(true);
    server.setResponse(QStringLiteral("/feedback"), { "200 OK", {}, R"({"ok": true})" });
    for (AppTheme theme : openedIn) {
        switchTheme(theme);
        for (const QString &address : { server.url(QStringLiteral("/feedback")).toString(), QString() }) {
            FeedbackWindowController controller({ address, QStringLiteral("1.4"), QStringLiteral("12") });
            controller.show();
            QDialog *form = controller.window();
            form->findChild<QPlainTextEdit *>(QStringLiteral("message"))
                ->setPlainText(QStringLiteral("The copy works well."));
            form->findChild<QPushButton *>(QStringLiteral("send"))->click();
            ASSERT_TRUE(
                waitUntil([form] { return !form->findChild<QPushButton *>(QStringLiteral("send"))->isVisible(); }));
            const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*form);
            EXPECT_TRUE(shortfalls.isEmpty())
                << opened(theme, address.isEmpty() ? "feedback failed" : "feedback sent") << describe(shortfalls);
            form->close();
        }
    }
}
