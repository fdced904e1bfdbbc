/*
 * Opens sheets over a real main window by toolbar, key press, shortcut manager and palette, and
 * checks which one is in front afterwards. The fixture fills shared registries (toolbar tools,
 * sheet presenters, the registered window) before a test and clears those three afterwards, so
 * each test starts from its own window. The content view's sheet presenter shows one sheet at a
 * time and keeps a later request waiting until the one in front closes. Some requests take effect
 * at once and are checked directly; others need the event loop and are awaited with waitUntil. The
 * last test follows the window's state into the settings and the registry instead.
 */
#include "app/AppCommands.h"
#include "app/AppearanceSettings.h"
#include "app/CorvalentMainWindow.h"
#include "app/MainWindowRegistry.h"
#include "connections/ConnectServerSheet.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "platform/Settings.h"
#include "settings/KeyboardShortcutManager.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/TestSupport.h"
#include "utilities/NetworkBrowserView.h"
#include "utilities/ProcessViewerView.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/OperationCenterView.h"
#include "views/window/WindowSheets.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A main window as the application builds it: its toolbar tools, the command handlers, registered.
struct MainWindowFixture : ::testing::Test {
    MainWindowFixture()
    {
        // The toolbar test expects its five tools in the order of these calls. The upload and
        // terminal sheets add no tool there; they are checked through the availability of their
        // sheets.
        CommandPaletteView::registerToolbarButton();
        OperationCenterView::registerToolbarButton();
        ProcessViewerView::registerWithWindow();
        ConnectServerSheet::registerToolbarButton();
        NetworkBrowserView::registerWithWindow();
        SFTPUploadSheet::registerWithWindow();
        SFTPRemoteTerminalSheet::registerWithWindow();
        AppCommands::install();
        window = new CorvalentMainWindow;
        window->show();
        window->activateWindow();
        // Activation needs the event loop, and the focus and key tests depend on it. EXPECT is
        // used because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), window.data());
    }
    ~MainWindowFixture() override
    {
        // A test may already have closed the window. If closing destroyed it, the QPointer reads
        // null and the delete does nothing.
        delete window.data();
        MainWindowToolbar::clearTools();
        WindowSheets::clearPresenter(WindowSheet::processViewer);
        WindowSheets::clearPresenter(WindowSheet::networkBrowser);
        WindowSheets::clearPresenter(WindowSheet::sftpUpload);
        WindowSheets::clearPresenter(WindowSheet::remoteTerminal);
        MainWindowRegistry::shared().setRegisteredWindow(nullptr);
    }

    ContentView &content() const { return *window->content(); }
    // Finds a tool by its exact text and gives null when there is none, so callers must pass a
    // title from the list in the toolbar test.
    QAction *tool(const QString &title) const
    {
        for (QAction *action : window->findChild<MainWindowToolbar *>()->toolActions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // Does not own the window: it turns null when the window is destroyed, and the destructor
    // deletes one that is still there.
    QPointer<CorvalentMainWindow> window;
};

} // namespace

TEST_F(MainWindowFixture, ToolbarNamesEachToolAndOpensThePaletteAndTheOperationCentre)
{
    QList<std::pair<QString, QString>> tools;
    for (QAction *action : window->findChild<MainWindowToolbar *>()->toolActions())
        tools.append({ action->text(), action->toolTip() });
    // Comparing whole lists fails on a missing, extra or reordered tool as well as on a changed
    // tooltip.
    EXPECT_EQ(tools,
        (QList<std::pair<QString, QString>> { { "Command Palette", "Command Palette (Ctrl+K)" },
            { "Operation Center", "Show file operations" },
            { "Process Viewer", "View running processes and their CPU and memory use" },
            { "Connect to Server", "Connect to server (SFTP / SSH / SMB / FTP / WebDAV / NFS)" },
            { "Network Locations", "Browse mounted network drives and shared computers on this LAN" } }));

    tool(QStringLiteral("Operation Center"))->trigger();
    ASSERT_NE(content().operationCenter(), nullptr);
    EXPECT_TRUE(content().operationCenter()->isVisible());
    EXPECT_TRUE(content().operationCenter()->isModal());
    // The click must have dismissed the centre by the time it returns, which leaves the place free
    // for the palette below.
    content().operationCenter()->closeButton()->click();
    EXPECT_EQ(content().sheets().presented(), nullptr);

    tool(QStringLiteral("Command Palette"))->trigger();
    ASSERT_NE(content().commandPalette(), nullptr);
    content().commandPalette()->reject();
}

TEST_F(MainWindowFixture, CtrlKReachesThePaletteThroughTheKeyMonitorAlsoFromATextField)
{
    auto *field = new QLineEdit(&content());
    field->show();
    field->setFocus();
    // The wrong combinations come first, while no palette exists; after a successful Ctrl+K the
    // null check could not tell them apart.
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(content().commandPalette(), nullptr) << "only Ctrl alone";

    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    ASSERT_NE(content().commandPalette(), nullptr);
    // Kept to compare identity: a palette reopened by the second Ctrl+K would be another object.
    CommandPaletteView *palette = content().commandPalette();

    // Keys typed into the palette (a window of its own) stay there: Ctrl+K opens nothing more.
    QTest::keyClick(palette->searchField(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(content().commandPalette(), palette);
    palette->reject();
}

TEST_F(MainWindowFixture, TheOperationCentreIsAShortcutActionAndAPaletteCommand)
{
    KeyboardShortcutManager &shortcuts = KeyboardShortcutManager::shared();
    EXPECT_TRUE(shortcuts.isAvailable(ShortcutAction::showOperationCenter));
    // Goes straight to the action's handler without a key press, so the test does not depend on
    // which keys are bound to it.
    shortcuts.perform(ShortcutAction::showOperationCenter);
    ASSERT_NE(content().operationCenter(), nullptr);
    content().operationCenter()->doneButton()->click();

    content().openCommandPalette();
    ASSERT_NE(content().commandPalette(), nullptr);
    QTest::keyClicks(content().commandPalette()->searchField(), QStringLiteral("showoperation"));
    QTest::keyClick(content().commandPalette()->searchField(), Qt::Key_Return);
    EXPECT_EQ(content().operationCenter(), nullptr) << "not while the palette is up";
    // Return closes the palette first, and the chosen command runs in a later turn of the event
    // loop, which waitUntil keeps going.
    ASSERT_TRUE(waitUntil([&] { return content().operationCenter() != nullptr; }));
    EXPECT_EQ(content().commandPalette(), nullptr);
    content().operationCenter()->reject();
}

TEST_F(MainWindowFixture, TheUploadAndTerminalSheetsAreOfferedByThePaletteAndTakeTheirTurn)
{
    using Kind = CommandPaletteCommand::Kind;
    // What the palette consults to list a tool on a server pane.
    EXPECT_TRUE(content().sheets().isAvailable(WindowSheet::sftpUpload));
    EXPECT_TRUE(content().sheets().isAvailable(WindowSheet::remoteTerminal));
    EXPECT_FALSE(content().sheets().isAvailable(WindowSheet::sftpSync)) << "no sheet yet";

    // Chosen while the operation centre is up, the upload sheet waits for it.
    content().openOperationCenter();
    content().runPaletteCommand(CommandPaletteCommand::tool(Kind::sftpUpload));
    // isShown is already true for a sheet that is still queued; the next line shows that the
    // operation centre is the one in front.
    ASSERT_TRUE(waitUntil([&] { return content().sheets().isShown(WindowSheet::sftpUpload); }));
    EXPECT_EQ(content().sheets().presentedSheet(), WindowSheet::operationCenter);
    content().operationCenter()->doneButton()->click();
    // Closing the centre brings up the queued sheet within the same click, so nothing is awaited
    // here.
    ASSERT_EQ(content().sheets().presentedSheet(), WindowSheet::sftpUpload);
    EXPECT_TRUE(qobject_cast<SFTPUploadSheet *>(content().sheets().presented()));
    content().sheets().presented()->reject();
    EXPECT_EQ(content().sheets().presented(), nullptr);
}

TEST_F(MainWindowFixture, FullScreenIsRecordedOnEveryChangeOfTheWindowState)
{
    AppearanceSettings &settings = AppearanceSettings::shared();
    EXPECT_FALSE(settings.fullScreen());
    window->showFullScreen();
    EXPECT_TRUE(waitUntil([&] { return settings.fullScreen(); }));
    // The value is read from the stored settings as well, since the shared object alone would not
    // show that it was saved.
    EXPECT_TRUE(Settings::open().value(QStringLiteral("corvalentFullScreen")).toBool());
    // Goes from full screen to maximised without a normal state between, so the flag must follow
    // the new state and not just a return to normal.
    window->showMaximized();
    EXPECT_TRUE(waitUntil([&] { return !settings.fullScreen(); })) << "maximised is not full screen";
    window->showFullScreen();
    EXPECT_TRUE(waitUntil([&] { return settings.fullScreen(); }));
    window->showNormal();
    EXPECT_TRUE(waitUntil([&] { return !settings.fullScreen(); }));
    EXPECT_FALSE(Settings::open().value(QStringLiteral("corvalentFullScreen")).toBool());

    // A second window records its own state, and the registry holds the window shown last.
    QPointer<CorvalentMainWindow> second = new CorvalentMainWindow;
    // The first window is back to normal here, so a true flag can come only from the second one.
    second->showFullScreen();
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), second.data());
    EXPECT_TRUE(waitUntil([&] { return settings.fullScreen(); }));
    second->close();
    // The first window is still open, yet the registry empties and does not fall back to it.
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), nullptr);
    window->close();
    EXPECT_EQ(MainWindowRegistry::shared().registeredWindow(), nullptr)
        << "an older window never takes it back by closing";
}
