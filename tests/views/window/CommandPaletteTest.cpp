/*
 * Tests the command palette twice over: on its own, and inside a full ContentView. The first tests
 * read the static command list and its keyword filter, then type into a bare palette that reports
 * choices through a callback. The fixture tests drive the window: a choice closes the palette
 * sheet first and the command runs on a later event loop turn, while sheets and alerts take turns
 * on screen. Command handlers and sheet presenters are registered globally, so the fixture takes
 * them back after each test.
 */
#include "WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "app/Symbols.h"
#include "commands/Commands.h"
#include "connections/ConnectServerSheet.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/OperationCenterView.h"
#include "views/window/WindowAlerts.h"
#include "views/window/WindowSheets.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using PaletteCommand = CommandPaletteCommand;
using Kind = PaletteCommand::Kind;

// Keeps the order of the commands, so comparing two id lists checks the sequence as well as the
// contents.
QStringList ids(const QList<PaletteCommand> &commands)
{
    QStringList list;
    for (const PaletteCommand &command : commands)
        list << command.id();
    return list;
}

// Availability check that ignores the kind and says yes, so the lists below depend just on whether
// the pane is remote.
bool allTools(Kind)
{
    return true;
}

} // namespace

TEST(CommandPalette, ListsTheActionsAndTheToolsWhoseSheetsExist)
{
    const QList<PaletteCommand> local = CommandPaletteView::commands(false, allTools);
    ASSERT_EQ(local.size(), 21);
    EXPECT_EQ(local.first().id(), QStringLiteral("shortcut-copy"));
    EXPECT_EQ(local.last().id(), QStringLiteral("shortcut-openSFTPTerminal"));
    EXPECT_EQ(local[10].keywords(), QStringLiteral("showProcessViewer"));

    // The four tools come ahead of the 21 shortcuts, which gives 25; mid(4) must then equal the
    // local list, so being remote adds tools without changing or reordering the shortcuts.
    const QList<PaletteCommand> remote = CommandPaletteView::commands(true, allTools);
    ASSERT_EQ(remote.size(), 25);
    EXPECT_EQ(ids(remote.mid(0, 4)), QStringList({ "sftpUpload", "sftpSync", "phpPasswordHash", "remoteTerminal" }));
    EXPECT_EQ(remote.mid(4), local);

    // A tool whose sheet does not exist yet is left out.
    const QList<PaletteCommand> some
        = CommandPaletteView::commands(true, [](Kind kind) { return kind == Kind::sftpSync; });
    EXPECT_EQ(ids(some.mid(0, 2)), QStringList({ "sftpSync", "shortcut-copy" }));
    // An empty function in place of the check counts as no tool being available: even a remote
    // pane gets the plain 21 shortcuts.
    EXPECT_EQ(CommandPaletteView::commands(true, {}).size(), 21);
}

TEST(CommandPalette, EveryCommandHasItsSymbol)
{
    for (const PaletteCommand &command : CommandPaletteView::commands(true, allTools))
        EXPECT_TRUE(Symbols::exists(command.systemImage()))
            << command.id().toStdString() << " " << command.systemImage().toStdString();
}

TEST(CommandPalette, FiltersOnTheKeywordsOnly)
{
    const QList<PaletteCommand> local = CommandPaletteView::commands(false, allTools);
    const QList<PaletteCommand> remote = CommandPaletteView::commands(true, allTools);
    // The expected ids are in list order, since filtering keeps the order of the commands and does
    // not rank the matches.
    struct Case {
        const char *query;
        bool remote;
        QStringList expected; // empty: no match
    };
    // Case and whitespace must not matter: both "Process Viewer" and "processviewer" find the
    // keywords "showProcessViewer". Extra words do matter: "dual pane" matches, yet "Toggle Dual
    // Pane" finds nothing, because the whole query has to occur in the keywords.
    const Case cases[] = {
        { "Process Viewer", false, { "shortcut-showProcessViewer" } },
        { "processviewer", false, { "shortcut-showProcessViewer" } },
        { "PROCESS", false, { "shortcut-showProcessViewer" } },
        { "new folder", false, { "shortcut-newFolder" } },
        { "dual pane", false, { "shortcut-dualPane" } },
        { "Toggle Dual Pane", false, {} },
        { "Upload Files to SFTP", true, {} },
        { "upload files", true, { "sftpUpload" } },
        { "password_hash", true, { "phpPasswordHash" } },
        { "sftp", false, { "shortcut-openSFTPTerminal" } },
        { "sftp", true,
            { "sftpUpload", "sftpSync", "phpPasswordHash", "remoteTerminal", "shortcut-openSFTPTerminal" } },
        { "terminal", true, { "remoteTerminal", "shortcut-openSFTPTerminal" } },
        { "\tdual\n pane ", false, { "shortcut-dualPane" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(CommandPaletteView::filtered(c.remote ? remote : local, QString::fromUtf8(c.query))), c.expected)
            << c.query;
    // A query of nothing but whitespace counts as empty, and an empty query filters nothing out.
    for (const char *everything : { "", "   ", "\t \n" })
        EXPECT_EQ(CommandPaletteView::filtered(local, QLatin1String(everything)).size(), 21);
}

TEST(CommandPalette, ReturnChoosesTheFirstMatchOnlyAndEscapeChoosesNothing)
{
    // Declared before the palette because the callback holds a reference to it, so it outlives the
    // palette.
    QList<PaletteCommand> chosen;
    CommandPaletteView palette(
        CommandPaletteView::commands(false, allTools), [&](const PaletteCommand &c) { chosen << c; });
    palette.show();
    // The key events below are sent straight to the field and would arrive without focus, so focus
    // needs this check of its own.
    EXPECT_TRUE(waitUntil([&] { return palette.searchField()->hasFocus(); })) << "typing goes into the search";

    // With no row left, Return has nothing to choose: the callback must not fire and the palette
    // stays open.
    QTest::keyClicks(palette.searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(palette.showsEmptyState());
    QTest::keyClick(palette.searchField(), Qt::Key_Return);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(palette.isVisible()) << "the palette never closes itself";

    // Without the clear, the typed keys would be added to the old text, giving "zzztoggle", which
    // matches nothing.
    palette.searchField()->clear();
    QTest::keyClicks(palette.searchField(), QStringLiteral("toggle"));
    EXPECT_FALSE(palette.showsEmptyState());
    // Three rows match but Return reports one command, the topmost, so chosen grows from 0 to 1.
    EXPECT_EQ(palette.shownCommands().size(), 3);
    QTest::keyClick(palette.searchField(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().action, ShortcutAction::toggleHiddenFiles);
    EXPECT_TRUE(palette.isVisible());

    // A click picks its own row rather than the first match: the "toggle" filter is still in
    // place, with toggleHiddenFiles on top, and toggleSidebar is what arrives.
    palette.rowButton(PaletteCommand::shortcut(ShortcutAction::toggleSidebar))->click();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.last().action, ShortcutAction::toggleSidebar);

    QTest::keyClick(palette.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(chosen.size(), 2) << "Escape chooses nothing";
}

namespace {

// A shown window with the services it needs. The window is the last member because it is built
// from background and language: it is constructed after them and destroyed before them.
struct PaletteWindowFixture : WindowFixture {
    PaletteWindowFixture()
        : window(tabs, progress, recovery, background, theme, language, settings)
    {
        window.resize(1000, 700);
        window.show();
    }
    // Handlers set by the tests capture the fixture or a local of the test body, and that local is
    // already gone here. Clearing them, and the presenters, keeps a later test from calling into
    // dead objects. Clearing a slot that the test did not fill is expected.
    ~PaletteWindowFixture() override
    {
        Commands::clearHandler(CommandID::showOperationCenter);
        for (WindowSheet sheet : { WindowSheet::sftpUpload, WindowSheet::networkBrowser, WindowSheet::settings })
            WindowSheets::clearPresenter(sheet);
    }

    BackgroundManager background;
    LanguageManager language;
    ContentView window;
};

// A tool's sheet that does not exist yet: a plain dialog in its slot.
QDialog *standIn(const QString &name, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(name);
    return dialog;
}

} // namespace

TEST_F(PaletteWindowFixture, AChosenCommandRunsAfterThePaletteHasGone)
{
    // The command reaches the window through the command table, as from a key.
    std::optional<bool> paletteGoneWhenRun;
    Commands::setHandler(CommandID::showOperationCenter, { [this, &paletteGoneWhenRun] {
        paletteGoneWhenRun = window.commandPalette() == nullptr;
        window.openOperationCenter();
    } });

    window.openCommandPalette();
    CommandPaletteView *palette = window.commandPalette();
    ASSERT_NE(palette, nullptr);
    // The palette may be deleted once it closes, and the raw pointer would then dangle. QPointer
    // turns null instead, so the later check can accept both a deleted and a merely hidden
    // palette.
    QPointer<CommandPaletteView> guard(palette);
    EXPECT_EQ(palette->shownCommands().size(), 21) << "a local pane: no SFTP tools";
    QTest::keyClicks(palette->searchField(), QStringLiteral("operation"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    // Return has already closed the sheet at this point, but the command is still waiting for the
    // event loop. That gap lets the operation center take the sheet's place instead of colliding
    // with the palette.
    EXPECT_FALSE(paletteGoneWhenRun.has_value()) << "nothing runs before the next turn";
    EXPECT_FALSE(window.sheets().isShown(WindowSheet::commandPalette));

    ASSERT_TRUE(waitUntil([&] { return window.operationCenter() != nullptr; }));
    EXPECT_EQ(paletteGoneWhenRun, true);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_TRUE(window.operationCenter()->isVisible());
    EXPECT_EQ(window.sheets().presentedSheet(), WindowSheet::operationCenter);

    // Closing the sheet must reset its shown flag as well as remove the dialog, or the sheet would
    // count as still requested.
    window.operationCenter()->doneButton()->click();
    EXPECT_FALSE(window.sheets().isShown(WindowSheet::operationCenter));
    EXPECT_EQ(window.sheets().presented(), nullptr);
}

TEST_F(PaletteWindowFixture, EscapeClosesThePaletteAndRunsNothing)
{
    bool ran = false;
    Commands::setHandler(CommandID::showOperationCenter, { [&ran] { ran = true; } });
    window.openCommandPalette();
    ASSERT_NE(window.commandPalette(), nullptr);
    QTest::keyClicks(window.commandPalette()->searchField(), QStringLiteral("operation"));
    QTest::keyClick(window.commandPalette()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window.sheets().isShown(WindowSheet::commandPalette));
    // A command runs on a later turn, so checking right after Escape would prove nothing; the
    // queued turns have to pass first.
    EXPECT_TRUE(runQueuedTurns());
    EXPECT_FALSE(ran);
}

TEST_F(PaletteWindowFixture, OneSheetAtATimeTheOthersWaitTheirTurn)
{
    WindowSheets::registerPresenter(WindowSheet::settings,
        [](ContentView &, QWidget *parent) { return standIn(QStringLiteral("settings"), parent); });
    // Three sheets are requested in a row. The first is presented, and the other two keep their
    // request until the screen is free.
    window.openOperationCenter();
    ASSERT_NE(window.operationCenter(), nullptr);
    window.openSettings();
    window.openCommandPalette();
    EXPECT_EQ(window.sheets().presentedSheet(), WindowSheet::operationCenter) << "the others wait";
    EXPECT_TRUE(window.showSettings());

    window.operationCenter()->closeButton()->click();
    ASSERT_EQ(window.sheets().presentedSheet(), WindowSheet::settings) << "the earlier slot comes first";
    // Rejecting a sheet clears its own request and brings up the next waiting one at once, so no
    // wait is needed between these checks.
    window.sheets().presented()->reject();
    EXPECT_FALSE(window.showSettings());
    EXPECT_EQ(window.sheets().presentedSheet(), WindowSheet::commandPalette);
    window.sheets().presented()->reject();
    EXPECT_EQ(window.sheets().presented(), nullptr);
}

TEST_F(PaletteWindowFixture, AToolSheetChosenInThePaletteOpensForTheActivePane)
{
    // Offered on an SFTP pane only, once its sheet exists.
    WindowSheets::registerPresenter(WindowSheet::sftpUpload,
        [](ContentView &, QWidget *parent) { return standIn(QStringLiteral("upload"), parent); });
    // The upload presenter is registered by now, so the tool's absence here is due to the local
    // pane and not to a sheet that cannot be built.
    window.openCommandPalette();
    EXPECT_FALSE(window.commandPalette()->shownCommands().contains(PaletteCommand::tool(Kind::sftpUpload)))
        << "a local pane has no SFTP tools";
    window.commandPalette()->reject();

    // Passes the command in directly, since the palette on this local pane does not list it. The
    // sheet opens on a later turn, hence the wait.
    window.runPaletteCommand(PaletteCommand::tool(Kind::sftpUpload));
    ASSERT_TRUE(waitUntil([&] { return window.sheets().presentedSheet() == WindowSheet::sftpUpload; }));
    EXPECT_EQ(window.sheets().presented()->objectName(), QStringLiteral("upload"));
    window.sheets().presented()->reject();
}

TEST_F(PaletteWindowFixture, TheNetworkBrowsersAddressOpensTheConnectSheetOnceItCloses)
{
    WindowSheets::registerPresenter(WindowSheet::networkBrowser,
        [](ContentView &, QWidget *parent) { return standIn(QStringLiteral("browser"), parent); });
    window.sheets().setShown(WindowSheet::networkBrowser, true);
    ASSERT_EQ(window.sheets().presentedSheet(), WindowSheet::networkBrowser);
    // Closes the browser without an address first, to show that closing alone does not open the
    // connect sheet.
    window.sheets().presented()->reject();
    EXPECT_FALSE(window.showConnectSheet()) << "no address: nothing follows";

    window.sheets().setShown(WindowSheet::networkBrowser, true);
    // The address is only stored while the browser is up. Closing the browser hands it to the
    // connect sheet, and closing that sheet clears it again, so it cannot turn up the next time.
    window.setPendingNetworkAddress(QStringLiteral("smb://nas.local/share"));
    EXPECT_FALSE(window.showConnectSheet()) << "nothing until the browser closes";
    window.sheets().presented()->reject();
    EXPECT_TRUE(window.showConnectSheet());
    EXPECT_EQ(window.connectSheetInitialAddress(), QStringLiteral("smb://nas.local/share"));
    EXPECT_FALSE(window.connectSheetInitialProfileID());
    ASSERT_NE(window.connectSheet(), nullptr);
    window.connectSheet()->reject();
    EXPECT_FALSE(window.connectSheetInitialAddress());
}

TEST_F(PaletteWindowFixture, AnAlertAndASheetNeverShowTogether)
{
    window.openOperationCenter();
    ASSERT_NE(window.operationCenter(), nullptr);
    // The error arrives while a sheet is up, so no alert appears until the Done click below frees
    // the window.
    window.setSSHConnectionError(QStringLiteral("Connection refused."));
    EXPECT_EQ(window.alerts().current(), nullptr) << "the alert waits for the sheet";

    window.operationCenter()->doneButton()->click();
    ASSERT_NE(window.alerts().current(), nullptr);
    window.openCommandPalette();
    EXPECT_EQ(window.commandPalette(), nullptr) << "the sheet waits for the alert";
    // Requested and presented are separate states: the palette's flag is set although
    // commandPalette() is still null, and that flag is what brings it up after the alert closes.
    EXPECT_TRUE(window.sheets().isShown(WindowSheet::commandPalette));

    window.alerts().current()->reject();
    ASSERT_TRUE(waitUntil([&] { return window.commandPalette() != nullptr; }));
    EXPECT_EQ(window.alerts().current(), nullptr);
    window.commandPalette()->reject();
}
