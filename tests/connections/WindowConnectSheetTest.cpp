/*
 * Opens the connect sheet of a real window in two ways, first for a saved profile and then from
 * the toolbar, and checks that nothing of the first opening shows in the second. The window holds
 * the sheet and the profile id it starts from, and closing must reset both. The connected signal
 * is emitted by hand with a local folder, so no server is needed.
 */
#include "views/window/WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "connections/ConnectServerSheet.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "pane/PaneViewModel.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"

#include <QAction>
#include <QLineEdit>

namespace {

// The window is declared last because its constructor is handed the background and language
// members.
struct WindowSheetFixture : WindowFixture {
    WindowSheetFixture()
        : window(tabs, progress, recovery, background, theme, language, settings)
    {
        window.show();
    }
    // Tools are registered statically and would otherwise still be there for the next test.
    ~WindowSheetFixture() override { MainWindowToolbar::clearTools(); }

    BackgroundManager background;
    LanguageManager language;
    ContentView window;
};

QString addressOf(ConnectServerSheet &sheet)
{
    return sheet.findChild<QLineEdit *>(QStringLiteral("address"))->text();
}

} // namespace

TEST_F(WindowSheetFixture, TheToolbarOpensABlankSheetThatOpensItsLocationInTheActivePane)
{
    const SavedSSHConnection saved = SavedSSHConnectionsStore::shared().upsert(std::nullopt, QStringLiteral("Saved"),
        QStringLiteral("h"), 2222, QStringLiteral("u"), QStringLiteral("/srv"), {}, false, false);
    window.manageConnection(saved.id);
    ASSERT_TRUE(window.connectSheet());
    EXPECT_EQ(addressOf(*window.connectSheet()), QStringLiteral("sftp://u@h:2222/srv"));
    window.connectSheet()->reject();
    // Closing may finish only once events have run, so the state is polled.
    ASSERT_TRUE(waitUntil([&] { return !window.showConnectSheet(); }));
    EXPECT_FALSE(window.connectSheetInitialProfileID());

    // "Connect to Server" starts blank, whatever another opener had set before.
    ConnectServerSheet::registerToolbarButton();
    MainWindowToolbar toolbar(window);
    ASSERT_EQ(toolbar.toolActions().size(), 1);
    EXPECT_EQ(toolbar.toolActions().constFirst()->text(), QStringLiteral("Connect to Server"));
    toolbar.toolActions().constFirst()->trigger();
    ASSERT_TRUE(waitUntil([&] { return window.connectSheet() != nullptr; }));
    // QPointer turns null when the sheet is destroyed, which the wait at the end relies on.
    QPointer<ConnectServerSheet> sheet = window.connectSheet();
    EXPECT_EQ(addressOf(*sheet), QStringLiteral("sftp://"));
    EXPECT_TRUE(sheet->isVisible());

    // Pane 1 is made active so that opening in the left pane by default would be noticed.
    tabs.selectedTab()->setDualPane(true);
    tabs.selectedTab()->setActivePane(1);
    TempTree mounted;
    Q_EMIT sheet->connected(QUrl::fromLocalFile(mounted.path()));
    EXPECT_EQ(tabs.activePane()->currentURL(), QUrl::fromLocalFile(mounted.path()));
    EXPECT_NE(tabs.selectedTab()->leftPane()->currentURL(), QUrl::fromLocalFile(mounted.path()));
    sheet->accept();
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    EXPECT_FALSE(window.showConnectSheet());
}
