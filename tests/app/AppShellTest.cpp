/*
 * Checks the parts that tie the application together: the registry of the main window, the menus
 * and shortcuts that act on it, and the relaunch after a change of language. `MainWindowRegistry`
 * is the state they share: a window enters it when shown and leaves it when closed or destroyed,
 * and commands go to whichever window it holds. Where no window is up yet, the work waits for a
 * registration through retries. The relaunch tests pass recording callbacks to the delegate, so no
 * process is started and only the order of the steps is compared.
 */
#include "app/AppCommands.h"
#include "app/CorvalentAppDelegate.h"
#include "app/CorvalentMainWindow.h"
#include "app/CorvalentMenuBarMenu.h"
#include "app/LanguageManager.h"
#include "app/MainWindowRegistry.h"
#include "commands/Commands.h"
#include "connections/ConnectServerSheet.h"
#include "pane/TabsModel.h"
#include "platform/Settings.h"
#include "settings/KeyboardShortcutManager.h"
#include "support/TestSupport.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The registry is process-wide; each test starts with nothing registered.
struct RegistryReset {
    RegistryReset() { MainWindowRegistry::shared().setRegisteredWindow(nullptr); }
    // Runs on an early return from a failed ASSERT too. A test declares its reset first, so it is
    // destroyed last, after the test's local windows.
    ~RegistryReset() { MainWindowRegistry::shared().setRegisteredWindow(nullptr); }
};

} // namespace

TEST(MainWindowRegistry, RaisesOnlyTheRegisteredWindow)
{
    RegistryReset reset;
    MainWindowRegistry &registry = MainWindowRegistry::shared();
    EXPECT_FALSE(registry.raise());

    QWidget window;
    QWidget other;
    registry.setRegisteredWindow(&window);
    // Unregistering a window that is not the registered one must change nothing; otherwise an
    // older window on its way out would remove the newer one that had taken its place.
    registry.unregister(&other);
    EXPECT_EQ(registry.registeredWindow(), &window);

    window.show();
    // Raising has to bring back a minimized window, not only put it in front.
    window.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(registry.raise());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    registry.unregister(&window);
    EXPECT_EQ(registry.registeredWindow(), nullptr);
    EXPECT_FALSE(registry.raise());
}

TEST(MainWindowRegistry, ForgetsAWindowThatIsDestroyed)
{
    RegistryReset reset;
    // On the heap, so that the test can destroy it while it is still registered and nobody has
    // called `unregister`.
    auto *window = new QWidget;
    MainWindowRegistry::shared().setRegisteredWindow(window);
    delete window;
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), nullptr);
    EXPECT_FALSE(MainWindowRegistry::shared().raise());
}

TEST(MainWindowRegistry, RetryRunsTheFollowUpOnceAfterAWindowIsRegistered)
{
    RegistryReset reset;
    QWidget window;
    int followUps = 0;
    // The follow-up holds the only reference: it is gone once no attempt can run it any more.
    auto token = std::make_shared<int>(0);
    // Taken before the token moves into the lambda. From the emptied pointer it would count as
    // expired at once, and the wait below would end before the first attempt.
    const std::weak_ptr<int> followUpAlive = token;
    MainWindowRegistry::shared().raiseWithRetry(20, [&followUps, token = std::move(token)] { ++followUps; });
    // Comes after the retries have begun, so the first attempts find no window and a later one has
    // to succeed.
    QTimer::singleShot(200, [&] { MainWindowRegistry::shared().setRegisteredWindow(&window); });
    // Waits for the follow-up to be destroyed, not for the counter to reach one, so a second run
    // would still be counted before the check.
    ASSERT_TRUE(waitUntil([&] { return followUpAlive.expired(); }, 3000));
    EXPECT_EQ(followUps, 1);
}

TEST(MainWindowRegistry, RetryDropsTheFollowUpWhenNoWindowComes)
{
    RegistryReset reset;
    bool ran = false;
    // The follow-up holds the only reference: it is gone once the last attempt has failed.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> followUpAlive = token;
    MainWindowRegistry::shared().raiseWithRetry(20, [&ran, token = std::move(token)] { ran = true; });
    // Ten times the nominal length of 20 attempts, as room for a slow machine.
    ASSERT_TRUE(waitUntil([&] { return followUpAlive.expired(); }, 20 * MainWindowRegistry::retryIntervalMs * 10));
    // A window registered after that is too late for the follow-up, which no longer exists.
    QWidget window;
    MainWindowRegistry::shared().setRegisteredWindow(&window);
    // Gives a call that is still queued the chance to run, so that the check below would catch it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(CorvalentMainWindow, IdentifierMinimumSizeAndRegistration)
{
    RegistryReset reset;
    auto *window = new CorvalentMainWindow;
    // Turns null when the window is deleted, which closing it is expected to bring about.
    QPointer<CorvalentMainWindow> guard(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("corvalent-main-window"));
    EXPECT_EQ(window->minimumSize(), QSize(940, 600));
    window->show();
    window->resize(500, 300);
    // The size asked for lies below the minimum in both directions, so the window must stop at 940
    // by 600 or more.
    EXPECT_GE(window->width(), 940);
    EXPECT_GE(window->height(), 600);
    // The test never registered the window itself: showing it did.
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), window);

    // With two windows the one shown last is registered; closing the other leaves it.
    auto *second = new CorvalentMainWindow;
    second->show();
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), second);
    window->close();
    EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), second);
    second->close();
    // Checked without a wait, so a closing window must leave the registry by the time `close`
    // returns, not when it is deleted later.
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), nullptr);
}

TEST(CorvalentMenuBarMenu, SettingsPostsOnlyAfterTheWindowIsUp)
{
    RegistryReset reset;
    AppCommands::install();
    std::unique_ptr<CorvalentMainWindow> opened;
    int posted = 0;
    int opens = 0;
    // A window that takes a moment to come up, as a real one may. It is built beforehand: on a
    // busy machine, building it could take longer than the menu's retries last.
    auto window = std::make_unique<CorvalentMainWindow>();
    // Moving the `unique_ptr` later hands over ownership but leaves the window where it is, so
    // this pointer stays good.
    ContentView *content = window->content();
    QObject::connect(content, &ContentView::showSettingsChanged, [&] {
        // Counts only changes to true, so the reset to false further down does not add to the
        // number.
        if (content->showSettings())
            ++posted;
    });
    CorvalentMenuBarMenu menu(
        [&] {
            ++opens;
            // The opener returns with no window registered. The menu therefore cannot post
            // straight after calling it and has to keep looking until the registration 150 ms
            // later.
            QTimer::singleShot(150, [&] {
                opened = std::move(window);
                MainWindowRegistry::shared().setRegisteredWindow(opened.get());
            });
        },
        TabsModel::shared());
    QAction *settingsItem = nullptr;
    for (QAction *action : menu.actions()) {
        if (action->text() == QStringLiteral("Settings…"))
            settingsItem = action;
    }
    ASSERT_NE(settingsItem, nullptr);
    settingsItem->trigger();
    EXPECT_EQ(opens, 1);
    // Still zero right after the click: a request sent now would have reached no window.
    EXPECT_EQ(posted, 0);
    ASSERT_TRUE(waitUntil([&] { return posted == 1; }));
    EXPECT_TRUE(opened->content()->showSettings()) << "the window handles its own signal";

    // With the window already up it posts at once and opens nothing.
    opened->content()->setShowSettings(false);
    settingsItem->trigger();
    // No wait here: with a window registered, the request arrives within the click itself.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(opens, 1);
}

TEST(CorvalentMainWindow, ShortcutRequestsReachTheRegisteredWindowOnly)
{
    RegistryReset reset;
    AppCommands::install();
    auto window = std::make_unique<CorvalentMainWindow>();
    // Open to the same requests but not registered, so a command sent to every window would show
    // up here.
    auto other = std::make_unique<CorvalentMainWindow>();
    // Registered by hand because neither window is shown in this test.
    MainWindowRegistry::shared().setRegisteredWindow(window.get());

    KeyboardShortcutManager &shortcuts = KeyboardShortcutManager::shared();
    shortcuts.perform(ShortcutAction::openSettings);
    EXPECT_TRUE(window->content()->showSettings());
    EXPECT_FALSE(other->content()->showSettings());

    // The window's own Corvalent menu opens them too.
    window->content()->setShowSettings(false);
    QAction *settingsItem = nullptr;
    for (QAction *top : window->menuBar()->actions()) {
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == QStringLiteral("Open Settings"))
                settingsItem = action;
        }
    }
    ASSERT_TRUE(settingsItem);
    settingsItem->trigger();
    EXPECT_TRUE(window->content()->showSettings());

    shortcuts.perform(ShortcutAction::connectToServer);
    EXPECT_TRUE(window->content()->showConnectSheet()) << "the connect sheet opens blank";
    // No profile is preselected, which is what makes the sheet blank.
    EXPECT_FALSE(window->content()->connectSheetInitialProfileID());
    EXPECT_FALSE(other->content()->showConnectSheet());
    ASSERT_TRUE(window->content()->connectSheet());
    // Closing the dialog from its own side must clear the window's flag as well, or the sheet
    // would still count as shown.
    window->content()->connectSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return !window->content()->showConnectSheet(); }));
}

TEST(CorvalentAppDelegate, WithoutARelaunchOnlyTheLockIsReleased)
{
    CorvalentAppDelegate delegate;

    QStringList events;
    // Both callbacks only write down that they were called. The lock is released on every exit,
    // but the start must not be reached unless a relaunch was asked for.
    delegate.finishAfterEventLoop([&] { events << QStringLiteral("release"); },
        [&](const QString &, const QStringList &) {
            events << QStringLiteral("start");
            return true;
        });
    EXPECT_EQ(events, QStringList { QStringLiteral("release") });
}

TEST(LanguageManager, ApplyAndRelaunchQuitsFirstAndStartsTheNewInstanceAfterTheLockIsReleased)
{
    // Stored before the manager is built, so that choosing Malay below is a real change.
    Settings::open().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    CorvalentAppDelegate delegate;
    LanguageManager languages(&delegate);
    QSignalSpy quit(&delegate, &CorvalentAppDelegate::quitRequested);
    QStringList events;
    QString startedProgram;

    languages.setLanguage(AppLanguage::Ms);
    languages.applyAndRelaunch();

    EXPECT_EQ(
        Settings::open().value(QStringLiteral("AppleLanguages")).toStringList(), QStringList { QStringLiteral("ms") });
    // The call only asks to quit and notes the relaunch; the new instance is not started until the
    // event loop has ended.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(delegate.relaunchRequested());
    // The lock has to go first: a new instance started earlier would meet the lock of the one
    // still closing.
    delegate.finishAfterEventLoop([&] { events << QStringLiteral("release"); },
        [&](const QString &program, const QStringList &) {
            events << QStringLiteral("start");
            startedProgram = program;
            return true;
        });
    // The outer parentheses keep the preprocessor from splitting the list at its comma into
    // separate macro arguments.
    EXPECT_EQ(events, (QStringList { QStringLiteral("release"), QStringLiteral("start") }));
    EXPECT_EQ(startedProgram, QCoreApplication::applicationFilePath());
}
