#include "app/AppCommands.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "app/CorvalentMenuBarMenu.h"
#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "git/GitToolsView.h"
#include "pane/TabsModel.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "storage/StorageUtilitiesWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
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

// The clean flag as the settings file holds it: the program writes it from another process.
QString storedCleanFlag()
{
    QFile file(Settings::open().fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(cleanFlagKey.toUtf8() + '='))
            return QString::fromUtf8(line.mid(cleanFlagKey.size() + 1)).trimmed();
    }
    return {};
}

// The environment the real program runs in: the test's home, no session bus.
QProcessEnvironment programEnvironment(const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Checks that the session of a run with one tab was written.
void expectSavedSessionOfOneTab()
{
    QFile session(AppPaths::applicationFolder() + QStringLiteral("/session.json"));
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(session.readAll()).object();
    const QJsonArray tabs = saved.value(QStringLiteral("tabs")).toArray();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(saved.value(QStringLiteral("selectedTabID")), tabs.at(0).toObject().value(QStringLiteral("id")));
}

// A private X server (Xvfb) on a display of its own, for the real program's windows to be found
// by their titles. Without -noreset the server resets whenever its last client leaves, dropping a
// client that connected meanwhile: the program could lose that race to a title search.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset") });
        if (m_server.waitForStarted() && waitUntil([&] { return m_server.canReadLine(); }, 20000))
            m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // Empty when the server did not start.
    QString name() const { return m_display; }

    // Whether a window whose title begins with `title` is on the display (Qt may add the
    // application's name).
    bool hasWindowTitled(const QString &title) const
    {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        search.setProcessEnvironment(environment);
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--name"),
                QLatin1Char('^') + QRegularExpression::escape(title) });
        return search.waitForFinished(10000) && search.exitCode() == 0
            && !search.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    QProcess m_server;
    QString m_display;
};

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

// A tool window open and active over the main window takes nothing from Quit: Ctrl+Q pressed in
// it, and the menus' Quit, end the run through the same clean shutdown.
TEST(Quit, QuitEndsTheRunWhileAToolWindowIsActiveOverTheMainWindow)
{
    CorvalentAppDelegate::shared().attach();
    AppCommands::install();
    RecoveryManager::shared();
    TempTree tree;
    const QUrl folder = QUrl::fromLocalFile(tree.makeFolder(QStringLiteral("work")));
    const struct {
        const char *name;
        std::function<QDialog *(CorvalentMainWindow &)> open;
    } tools[] = {
        { "Git", [&](CorvalentMainWindow &window) { return GitToolsView::present(&window, folder, {}); } },
        { "Storage Utilities",
            [&](CorvalentMainWindow &window) {
                return StorageUtilitiesWindow::present(&window, folder, {}, nullptr);
            } },
    };
    const struct {
        const char *name;
        std::function<void(CorvalentMainWindow &, QDialog &)> quit;
    } ways[] = {
        { "Ctrl+Q in the tool window",
            [](CorvalentMainWindow &, QDialog &tool) {
                QWidget *focused = QApplication::focusWidget();
                QTest::keyClick(
                    focused && focused->window() == &tool ? focused : &tool, Qt::Key_Q, Qt::ControlModifier);
            } },
        { "menu",
            [](CorvalentMainWindow &window, QDialog &) {
                findItem(window.menuBar()->actions(), QStringLiteral("Quit Corvalent"))->trigger();
            } },
        { "tray",
            [](CorvalentMainWindow &, QDialog &) {
                CorvalentMenuBarMenu tray({}, TabsModel::shared());
                findItem(tray.actions(), QStringLiteral("Quit Corvalent"))->trigger();
            } },
    };
    QApplication::setQuitOnLastWindowClosed(true);
    for (const auto &tool : tools) {
        for (const auto &way : ways) {
            const std::string label = std::string(tool.name) + ", " + way.name;
            Settings::open().setValue(cleanFlagKey, false);
            auto *window = new CorvalentMainWindow;
            QPointer<CorvalentMainWindow> guard(window);
            window->show();
            window->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; })) << label;
            QPointer<QDialog> opened = tool.open(*window);
            ASSERT_TRUE(opened) << label;
            opened->activateWindow();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == opened; })) << label;
            EXPECT_EQ(runAndQuit([&] { way.quit(*window, *opened); }), 0) << label;
            EXPECT_TRUE(Settings::open().value(cleanFlagKey).toBool()) << label;
            delete opened.data();
            delete guard.data();
        }
    }
}

TEST(Quit, TheRealProgramSavesTheSessionAndEndsCleanlyOnSIGTERM)
{
    Settings::Handle settings = Settings::open();
    settings.setValue(cleanFlagKey, true);
    settings.sync();

    QProcess program;
    program.setProcessEnvironment(programEnvironment(QStringLiteral("offscreen")));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(CORVALENT_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    // A started run counts as unfinished until it ends in order.
    ASSERT_TRUE(waitUntil([&] { return storedCleanFlag() == QLatin1String("false"); }, 20000));

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(storedCleanFlag(), QStringLiteral("true"));
    // The session of the run's tabs was written before the flag turned true.
    expectSavedSessionOfOneTab();
}

// Logout and shutdown send SIGTERM whatever is on screen; the alert about an operation a crash cut
// short has no cancel button, and must neither hold the quit up nor be taken as an answer.
TEST(Quit, SIGTERMEndsTheProgramWhileTheInterruptedOperationAlertIsUp)
{
    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("half-trashed.txt"), "kept");
    {
        UndoCenter undo;
        ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
        OperationRecovery journal(AppPaths::applicationFolder(), progress);
        const std::optional<FileOperationJournal> begun
            = awaitTask(journal.beginOperation(RecoverableOperationKind::trash, { QUrl::fromLocalFile(source) }));
        ASSERT_TRUE(begun);
        ASSERT_TRUE(awaitTask(journal.markItemInProgress(begun->id, QUrl::fromLocalFile(source))));
    }
    const QString journalPath = AppPaths::applicationFolder() + QStringLiteral("/operation-journal.jsonl");
    QFile journalFile(journalPath);
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    const QByteArray journal = journalFile.readAll();
    journalFile.close();
    QFile::remove(AppPaths::applicationFolder() + QStringLiteral("/session.json"));

    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess program;
    QProcessEnvironment environment = programEnvironment(QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(CORVALENT_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(
        waitUntil([&] { return display.hasWindowTitled(QStringLiteral("Interrupted File Operation")); }, 30000));

    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(5000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running 5 s after SIGTERM";
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(storedCleanFlag(), QStringLiteral("true"));
    expectSavedSessionOfOneTab();
    // Nothing was chosen: the journal waits for the next start, and the file was left alone.
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(journalFile.readAll(), journal);
    EXPECT_EQ(tree.read(QStringLiteral("half-trashed.txt")), QByteArray("kept"));
}
