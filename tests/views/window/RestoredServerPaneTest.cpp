// A pane on a server at the end of one run, and the next start of the window while that server is
// not connected (the profile does not reconnect by itself): the pane says so instead of showing an
// empty folder, and a connection lists it.

#include "views/window/WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "pane/PaneViewModel.h"
#include "platform/OrderedWrites.h"
#include "platform/StoredFileWrites.h"
#include "remote/SFTPConnectionManager.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/items/PaneListView.h"
#include "views/window/ContentView.h"
#include "views/window/PaneRow.h"
#include "views/window/SidebarListView.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"
#include "views/window/TabContentView.h"

#include "support/SSHTestServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class ConnectFrom { paneButton, sidebar };

// The texts of the visible labels of `widget`.
QStringList visibleTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QPushButton *visibleButton(const QWidget &widget, const QString &title)
{
    for (QPushButton *button : widget.findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == title)
            return button;
    }
    return nullptr;
}

// The names in the rows of the pane view's list, in order.
QStringList listedNames(const FilePaneView &view)
{
    const QAbstractItemModel *model = view.listView()->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// The titles and texts of the alerts on screen.
QStringList alertsUp()
{
    QStringList alerts;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            alerts << box->windowTitle() + QStringLiteral(": ") + box->text();
    }
    return alerts;
}

// A private sshd of the test's own (its port keeps the test's keyring account apart from every
// other test's), and on it a folder of the server's user with three items, one a folder of two files.
struct RestartServer {
    std::optional<SFTPFixtures> fixtures = sftpFixtures();
    std::unique_ptr<PrivateSSHServer> server;
    std::unique_ptr<QTemporaryDir> shared;
    bool started = false;

    RestartServer()
    {
        if (!fixtures)
            return;
        server = std::make_unique<PrivateSSHServer>(*fixtures);
        started = server->start();
        shared = std::make_unique<QTemporaryDir>(fixtures->passwordUserHome + QStringLiteral("/restart-XXXXXX"));
        const QString root = shared->path();
        QFile::setPermissions(root,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QDir(root).mkdir(QStringLiteral("gamma"));
        for (const QString &name : { QStringLiteral("alpha.txt"), QStringLiteral("beta.txt"),
                 QStringLiteral("gamma/inner.txt"), QStringLiteral("gamma/more.txt") }) {
            QFile file(root + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("on the server\n");
        }
    }
};

struct RestoredServerPaneFixture : RestartServer, WindowFixture, ::testing::WithParamInterface<ConnectFrom> {
    BackgroundManager background;
    LanguageManager language;
    QObject testScope;
    SavedSSHConnection profile;

    void SetUp() override
    {
        if (!fixtures) {
            if (runningInCI())
                FAIL() << "CI=true but no SSH server fixtures (run the tests through scripts/test)";
            GTEST_SKIP() << "no SSH server fixtures (run the tests through scripts/test-servers)";
        }
        CORVALENT_REQUIRE_SECRET_SERVICE(*fixtures);
        ASSERT_TRUE(started) << server->log().toStdString();
        QObject::connect(&SFTPConnectionManager::shared(), &SFTPConnectionManager::hostKeyPromptRequested, &testScope,
            [](const HostKeyTrustPrompt &prompt) {
                SFTPConnectionManager::shared().answerHostKeyPrompt(prompt.id, true);
            });
        SidebarView::registerWithWindow();
        FilePaneView::registerWithWindow();
        // A failed save that an earlier test left behind is no alert of this start.
        OrderedWrites::waitForAll();
        ASSERT_TRUE(runQueuedTurns());
        StoredFileWrites::shared().dismissNotice();
        // Saved, its password in the keyring, "Reconnect automatically" off.
        profile = SavedSSHConnectionsStore::shared().upsert(std::nullopt, QStringLiteral("Restart"),
            QStringLiteral("127.0.0.1"), server->port(), fixtures->passwordUser, shared->path(), {}, false, false);
        awaitTask(SFTPConnectionManager::savePassword(fixtures->password, profile.sessionKey()));
    }
    void TearDown() override
    {
        // The saves of the test's session land while its folder is still there.
        OrderedWrites::waitForAll();
        ContentView::setSidebarBuilder({});
        SavedSSHConnectionsStore &store = SavedSSHConnectionsStore::shared();
        for (const SavedSSHConnection &saved : QList<SavedSSHConnection>(store.profiles()))
            store.remove(saved, true);
        if (fixtures)
            awaitTask(SFTPConnectionManager::shared().disconnect(profile.sessionKey()));
    }

    QUrl serverFolder(const QString &path = {}) const
    {
        QUrl url;
        url.setScheme(QStringLiteral("sftp"));
        url.setUserName(fixtures->passwordUser);
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(server->port());
        url.setPath(shared->path() + path);
        return url;
    }
    static std::unique_ptr<ContentView> openWindow(
        TabsModel &tabs, RecoveryManager &recovery, RestoredServerPaneFixture &f)
    {
        auto window
            = std::make_unique<ContentView>(tabs, f.progress, recovery, f.background, f.theme, f.language, f.settings);
        window->resize(1200, 800);
        window->show();
        return window;
    }
    static SidebarView &sidebarOf(const ContentView &window)
    {
        return *static_cast<SidebarView *>(window.paneRow()->sidebar());
    }
    static FilePaneView &paneView(const ContentView &window, int side)
    {
        TabContentView *content = window.paneRow()->tabContent();
        return *static_cast<FilePaneView *>(side == 0 ? content->leftView() : content->rightView());
    }
    void clickSidebarRow(const ContentView &window) const
    {
        SidebarView &sidebar = sidebarOf(window);
        const int row
            = sidebar.model().findLine(SidebarModel::Section::SSH, SidebarModel::LineKind::Connection, profile.name);
        ASSERT_GE(row, 0);
        QTest::mouseClick(sidebar.list().viewport(), Qt::LeftButton, {},
            sidebar.list().zoneRect(row, SidebarListView::Zone::ConnectionButton).center());
    }

    // The first run: connected from the sidebar, the left pane in a folder of the server, the right
    // one back at home after a visit to the start folder (the profile's last visited), and active;
    // then Quit, which saves the session, and the end of the process, which takes the connection
    // with it.
    void runFirstStart()
    {
        TabsModel tabs { recovery, recents, undo, [](const QString &) {} };
        std::unique_ptr<ContentView> window = openWindow(tabs, recovery, *this);
        ExplorerTab &tab = *tabs.selectedTab();
        tab.setDualPane(true);
        tab.setActivePane(0);
        ASSERT_NO_FATAL_FAILURE(clickSidebarRow(*window));
        PaneViewModel &left = *tab.leftPane();
        PaneViewModel &right = *tab.rightPane();
        ASSERT_TRUE(waitUntil([&] { return left.currentURL() == serverFolder() && left.items().size() == 3; }))
            << left.currentURL().toString().toStdString()
            << window->sshConnectionError().value_or(QString()).toStdString();
        left.navigate(serverFolder(QStringLiteral("/gamma")));
        ASSERT_TRUE(waitUntil([&] { return left.items().size() == 2; }));
        const QUrl home = right.currentURL();
        right.navigate(serverFolder());
        ASSERT_TRUE(waitUntil([&] { return right.items().size() == 3; }));
        right.navigate(home);
        tab.setActivePane(1);
        recovery.markCleanShutdown();
        OrderedWrites::waitForAll();
        window.reset();
        awaitTask(SFTPConnectionManager::shared().disconnect(profile.sessionKey()));
        ASSERT_FALSE(SFTPConnectionActivity::shared().onlineIdentifiers().contains(profile.sessionKey()));
    }
};

} // namespace

TEST_P(RestoredServerPaneFixture, TheNextStartSaysTheServerIsNotConnectedAndAConnectionListsThePane)
{
    ASSERT_NO_FATAL_FAILURE(runFirstStart());

    // The next start, over the session file the first one wrote.
    RecoveryManager nextRecovery { folder.path(),
        RecoveryManager::Timings { std::chrono::milliseconds(30), std::chrono::milliseconds(30) }, &progress };
    TabsModel nextTabs { nextRecovery, recents, undo, [](const QString &) {} };
    std::unique_ptr<ContentView> window = openWindow(nextTabs, nextRecovery, *this);
    PaneViewModel &left = *nextTabs.selectedTab()->leftPane();
    PaneViewModel &right = *nextTabs.selectedTab()->rightPane();
    ASSERT_EQ(left.currentURL(), serverFolder(QStringLiteral("/gamma")));
    ASSERT_EQ(nextTabs.activePane(), &right);
    const QUrl home = right.currentURL();
    ASSERT_TRUE(home.isLocalFile());

    FilePaneView &leftView = paneView(*window, 0);
    const QString notConnected
        = QStringLiteral("Not connected to %1@127.0.0.1:%2").arg(fixtures->passwordUser).arg(server->port());
    EXPECT_TRUE(waitUntil([&] { return visibleTexts(leftView).contains(notConnected); }, 10000))
        << visibleTexts(leftView).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(runQueuedTurns());
    // Nothing counted, no alert: the folder is not shown as empty.
    for (const QString &text : visibleTexts(leftView))
        EXPECT_FALSE(text.endsWith(QStringLiteral(" items")) || text.endsWith(QStringLiteral(" item")))
            << text.toStdString();
    EXPECT_EQ(alertsUp(), QStringList());
    EXPECT_FALSE(left.errorMessage()) << left.errorMessage().value_or(QString()).toStdString();
    EXPECT_FALSE(window->sshConnectionError());
    // The server's folder is still where the pane is.
    EXPECT_EQ(leftView.statusBar()->displayedPath(), shared->path() + QStringLiteral("/gamma"));

    if (GetParam() == ConnectFrom::paneButton) {
        QPushButton *connect = visibleButton(leftView, QStringLiteral("Connect"));
        ASSERT_NE(connect, nullptr);
        QTest::mouseClick(connect, Qt::LeftButton);
    } else {
        ASSERT_NO_FATAL_FAILURE(clickSidebarRow(*window));
    }
    // The pane lists its own folder, not the profile's start folder.
    ASSERT_TRUE(waitUntil([&] { return !listedNames(leftView).isEmpty(); }))
        << window->sshConnectionError().value_or(QString()).toStdString();
    EXPECT_EQ(listedNames(leftView), QStringList({ QStringLiteral("inner.txt"), QStringLiteral("more.txt") }));
    EXPECT_EQ(left.currentURL(), serverFolder(QStringLiteral("/gamma")));
    EXPECT_FALSE(visibleTexts(leftView).contains(notConnected));
    EXPECT_TRUE(visibleTexts(leftView).contains(QStringLiteral("2 items")));
    EXPECT_EQ(alertsUp(), QStringList());
    if (GetParam() == ConnectFrom::paneButton) {
        // The pane's own button moves no pane.
        EXPECT_EQ(right.currentURL(), home);
    } else {
        // The sidebar opens the start folder in the active pane, as it does at any time.
        EXPECT_TRUE(waitUntil([&] { return right.currentURL() == serverFolder() && right.items().size() == 3; }));
    }
}

INSTANTIATE_TEST_SUITE_P(ConnectFrom, RestoredServerPaneFixture,
    ::testing::Values(ConnectFrom::paneButton, ConnectFrom::sidebar),
    [](const ::testing::TestParamInfo<ConnectFrom> &info) {
        return info.param == ConnectFrom::paneButton ? std::string("PaneButton") : std::string("Sidebar");
    });
