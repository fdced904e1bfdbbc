#include "app/AppCommands.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "app/CorvalentMenuBarMenu.h"
#include "core/RecoveryManager.h"
#include "pane/TabsModel.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString cleanFlagKey = QString::fromLatin1(RecoveryManager::lastRunCleanKey);

QAction *findItem(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = findItem(action->menu()->actions(), text))
                return inner;
        }
    }
    return nullptr;
}

// Runs the event loop, does `quit` in it, and returns exec's status; 2 when nothing ended the
// loop within ten seconds.
int runAndQuit(const std::function<void()> &quit)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    giveUp.start(10000);
    QTimer::singleShot(0, quit);
    return QApplication::exec();
}

} // namespace

TEST(Quit, EveryQuitEndsTheRunThroughTheCleanShutdown)
{
    CorvalentAppDelegate::shared().attach();
    AppCommands::install();
    RecoveryManager::shared();
    const struct {
        const char *name;
        std::function<void(CorvalentMainWindow &)> quit;
    } cases[] = {
        { "menu",
            [](CorvalentMainWindow &window) {
                findItem(window.menuBar()->actions(), QStringLiteral("Quit Corvalent"))->trigger();
            } },
        { "tray",
            [](CorvalentMainWindow &) {
                CorvalentMenuBarMenu tray({}, TabsModel::shared());
                findItem(tray.actions(), QStringLiteral("Quit Corvalent"))->trigger();
            } },
        { "Ctrl+Q", [](CorvalentMainWindow &window) { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); } },
        // Without a tray, closing the last window quits the same way.
        { "last window closed", [](CorvalentMainWindow &window) { window.close(); } },
    };
    QApplication::setQuitOnLastWindowClosed(true);
    for (const auto &c : cases) {
        Settings::open().setValue(cleanFlagKey, false);
        auto *window = new CorvalentMainWindow;
        QPointer<CorvalentMainWindow> guard(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; })) << c.name;
        EXPECT_EQ(runAndQuit([&] { c.quit(*window); }), 0) << c.name;
        EXPECT_TRUE(Settings::open().value(cleanFlagKey).toBool()) << c.name;
        delete guard.data();
    }
}

TEST(Quit, TheRealProgramSavesTheSessionAndEndsCleanlyOnSIGTERM)
{
    QSettings settings = Settings::open();
    settings.setValue(cleanFlagKey, true);
    settings.sync();
    const QString settingsFile = settings.fileName();
    const auto storedFlag = [&]() -> QString {
        // Read the file itself: the program writes it from another process.
        QFile file(settingsFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(cleanFlagKey.toUtf8() + '='))
                return QString::fromUtf8(line.mid(cleanFlagKey.size() + 1)).trimmed();
        }
        return {};
    };

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(CORVALENT_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // A started run counts as unfinished until it ends in order.
    ASSERT_TRUE(waitUntil([&] { return storedFlag() == QLatin1String("false"); }, 20000));

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(storedFlag(), QStringLiteral("true"));
    // The session of the run's tabs was written before the flag turned true.
    QFile session(AppPaths::applicationFolder() + QStringLiteral("/session.json"));
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(session.readAll()).object();
    const QJsonArray tabs = saved.value(QStringLiteral("tabs")).toArray();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(saved.value(QStringLiteral("selectedTabID")), tabs.at(0).toObject().value(QStringLiteral("id")));
}
