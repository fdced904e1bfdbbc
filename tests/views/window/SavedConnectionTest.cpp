/*
 * Opens the main window over saved SSH profiles and a private test server, and checks which
 * profile connects by itself, what the sidebar shows, and where the panes end up. The order
 * matters: the server starts first, then profiles and passwords are stored, and only then does the
 * window open, since its first show sets off the automatic connect. From there the tests wait on
 * the active pane's location, the window's error or the sidebar's connection state. Profiles,
 * connections and activity live in objects shared by the whole process, so the teardown clears the
 * profiles out again.
 */
#include "views/window/WindowFixture.h"

#include "app/BackgroundManager.h"
#include "app/LanguageManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "pane/PaneViewModel.h"
#include "remote/SFTPConnectionManager.h"
#include "views/window/ContentView.h"
#include "views/window/PaneRow.h"
#include "views/window/SidebarListView.h"
#include "views/window/SidebarModel.h"
#include "views/window/SidebarView.h"

#include "support/SSHTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>

namespace {

using Zone = SidebarListView::Zone;

// Compared with the window's error as a whole, so the two wordings must change together.
const QString keyringText = QStringLiteral("Automatic reconnect needs a password saved in the system keyring. Open the "
                                           "saved connection and connect once with Save Password enabled.");

// A private sshd of the test's own (its port keeps the test's keyring accounts apart from every
// other test's), started before the window's models exist.
struct PrivateServer {
    // Empty when there is no SSH test environment; the server pointer then stays null.
    std::optional<SFTPFixtures> fixtures = sftpFixtures();
    std::unique_ptr<PrivateSSHServer> server;
    bool started = false;

    // Only records whether the server came up. SetUp turns a missing environment into a skip or a
    // failure, and a failed start into a failure with the server's log.
    PrivateServer()
    {
        if (fixtures) {
            server = std::make_unique<PrivateSSHServer>(*fixtures);
            started = server->start();
        }
    }
};

// Two profiles marked to reconnect, as a stored list may hold them (the store itself keeps one
// marked), read by the shared store before the window asks it.
struct TwoMarkedProfiles : PrivateServer {
    // The base constructor has already run, so the port that goes into the stored profiles is
    // known.
    TwoMarkedProfiles()
    {
        if (!started)
            return;
        const auto profile = [&](const char *id, const char *name, const QString &user) {
            return QJsonObject { { "id", QString::fromLatin1(id) }, { "name", QString::fromLatin1(name) },
                { "host", QStringLiteral("127.0.0.1") }, { "port", server->port() }, { "username", user },
                { "initialPath", fixtures->passwordUserHome }, { "connectsAutomatically", true } };
        };
        const QJsonArray stored { profile("5B1E7D0C-0F4A-4C1B-9E52-6A8F1E2D3C4B", "A first", fixtures->passwordUser),
            profile("9C2F8E1D-1A5B-4D2C-8F63-7B9A2F3E4D5C", "B second", fixtures->keyUser) };
        Settings::open().setValue(QString::fromLatin1(SavedSSHConnectionsStore::defaultsKey),
            QJsonDocument(stored).toJson(QJsonDocument::Compact));
        // Loaded again now: the store may outlive an earlier test, and the window fixture clears the settings next.
        SavedSSHConnectionsStore::shared().load();
    }
};

// A window with the sidebar over the shared connection manager and stores.
template<typename Server> struct WindowWithServer : Server, WindowFixture {
    using Server::fixtures;
    using Server::server;
    BackgroundManager background;
    LanguageManager language;
    // Panes leaving a server end its session, as the shared tabs do.
    TabsModel serverTabs { recovery, recents, undo, [](const QString &key) {
                              // The key is passed as a parameter by value, so the coroutine keeps
                              // its own copy. A reference or a capture would dangle once the
                              // callback has returned, because nothing awaits the task.
                              [](QString closing) -> QCoro::Task<void> {
                                  co_await SFTPConnectionManager::shared().disconnect(closing);
                              }(key);
                          } };
    // Ends the test's connections to the shared objects with the test.
    QObject testScope;
    // Declared after the models it is built from, so it is destroyed before them.
    std::unique_ptr<ContentView> window;

    void SetUp() override
    {
        if (!fixtures) {
            // In CI a missing server is a failure, so these tests cannot drop out of a run
            // unnoticed.
            if (runningInCI())
                FAIL() << "CI=true but no SSH server fixtures (run the tests through scripts/test)";
            GTEST_SKIP() << "no SSH server fixtures (run the tests through scripts/test-servers)";
        }
        CORVALENT_REQUIRE_SECRET_SERVICE(*fixtures);
        // `this->` is needed because the member comes from a base that depends on the template
        // parameter; fixtures and server are brought in by the using declarations.
        ASSERT_TRUE(this->started) << server->log().toStdString();
        // The test trusts the server's key as a user who was asked would.
        QObject::connect(&SFTPConnectionManager::shared(), &SFTPConnectionManager::hostKeyPromptRequested, &testScope,
            [](const HostKeyTrustPrompt &prompt) {
                // Nobody is there to answer the prompt, so a first connection to the new host key
                // is accepted here.
                SFTPConnectionManager::shared().answerHostKeyPrompt(prompt.id, true);
            });
        // Has to come before openWindow(), because sidebar() casts whatever the window built to
        // SidebarView.
        SidebarView::registerWithWindow();
    }
    // The shared store and the keyring are left as the test found them: no profile, no password.
    void TearDown() override
    {
        // The window goes first, so it does not react to the profiles being removed. TearDown also
        // runs after a skipped SetUp, when the pointer is still null and the reset does nothing.
        window.reset();
        ContentView::setSidebarBuilder({});
        SavedSSHConnectionsStore &store = SavedSSHConnectionsStore::shared();
        // Loops over a copy of the list, since each removal changes the store's own.
        for (const SavedSSHConnection &profile : QList<SavedSSHConnection>(store.profiles()))
            store.remove(profile, true);
    }

    // Builds the session key of the password user, with the host in lower case: LOCALHOST gives
    // user@localhost:port. A password saved under another spelling of the host would not be found
    // by it.
    QString keyOf(const QString &host) const
    {
        return QStringLiteral("%1@%2:%3").arg(fixtures->passwordUser, host.toLower()).arg(server->port());
    }
    // Waits for the keyring, so the password is there before a window opens and looks for it.
    void savePassword(const QString &host) const
    {
        awaitTask(SFTPConnectionManager::savePassword(fixtures->password, keyOf(host)));
    }
    // No id is passed, so a new profile is made. Its start folder is the user's home, which is
    // where a connected pane should land.
    SavedSSHConnection save(const QString &name, const QString &host, bool automatically) const
    {
        return SavedSSHConnectionsStore::shared().upsert(std::nullopt, name, host, server->port(),
            fixtures->passwordUser, fixtures->passwordUserHome, {}, automatically, false);
    }
    void openWindow()
    {
        window = std::make_unique<ContentView>(serverTabs, progress, recovery, background, theme, language, settings);
        window->resize(1100, 800);
        window->show();
    }
    SidebarView &sidebar() const { return *static_cast<SidebarView *>(window->paneRow()->sidebar()); }
    QUrl activeLocation() const { return serverTabs.activePane()->currentURL(); }
};

using SavedConnectionFixture = WindowWithServer<PrivateServer>;
using TwoMarkedFixture = WindowWithServer<TwoMarkedProfiles>;

// Takes over the menu and deletes it after reading the texts. A null menu gives an empty list.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    if (menu)
        for (QAction *action : menu->actions())
            texts << action->text();
    delete menu;
    return texts;
}

} // namespace

TEST_F(SavedConnectionFixture, AtFirstShowTheMarkedServerOpensInTheActivePaneAndMovesFirst)
{
    const SavedSSHConnection earlier = save(QStringLiteral("Earlier"), QStringLiteral("127.0.0.1"), false);
    // Puts this profile at the head of the list, so that the automatic one has to overtake it to
    // be first later.
    SavedSSHConnectionsStore::shared().markConnected(earlier.id);
    // Another user on the same server, so the two profiles differ.
    const SavedSSHConnection automatic
        = SavedSSHConnectionsStore::shared().upsert(std::nullopt, QStringLiteral("Auto"), QStringLiteral("localhost"),
            server->port(), fixtures->passwordUser, fixtures->passwordUserHome, {}, true, false);
    // The two profiles share user and port, so the host name alone keeps their session keys apart,
    // and only the automatic one gets a password here.
    savePassword(QStringLiteral("localhost"));
    ASSERT_EQ(SavedSSHConnectionsStore::shared().profiles().first().name, QStringLiteral("Earlier"));

    openWindow();
    ASSERT_TRUE(waitUntil([&] { return SFTPConnectionManager::isSFTPURL(activeLocation()); }, 30000))
        << window->sshConnectionError().value_or(QString()).toStdString();
    // The key shows which of the two profiles was used, as both lead to the same server and
    // folder.
    EXPECT_EQ(SFTPConnectionManager::sessionKey(activeLocation()), keyOf(QStringLiteral("localhost")));
    EXPECT_EQ(activeLocation().path(), fixtures->passwordUserHome);
    EXPECT_EQ(SavedSSHConnectionsStore::shared().profiles().first().id, automatic.id);
    EXPECT_FALSE(window->sshConnectionError());

    // Once per window: showing it again connects nothing.
    serverTabs.disconnectPanesForConnection(keyOf(QStringLiteral("localhost")));
    // Leaving the server ends its session through the callback given to serverTabs. The window
    // must be offline before it is shown again, or a second connect could not be told from the
    // first.
    ASSERT_TRUE(waitUntil([&] { return SFTPConnectionActivity::shared().onlineIdentifiers().isEmpty(); }));
    window->hide();
    window->show();
    // Lets queued work run first, so a connect put off by the show event would be seen below.
    EXPECT_TRUE(runQueuedTurns());
    EXPECT_TRUE(SFTPConnectionActivity::shared().connectingIdentifiers().isEmpty());
}

TEST_F(TwoMarkedFixture, OfTwoMarkedServersOnlyTheFirstConnects)
{
    ASSERT_EQ(SavedSSHConnectionsStore::shared().profiles().size(), 2);
    savePassword(QStringLiteral("127.0.0.1"));
    // Gathers each key that was ever connecting. A look at the end would miss a second attempt
    // that had already come and gone.
    QSet<QString> attempted;
    QObject::connect(&SFTPConnectionActivity::shared(), &SFTPConnectionActivity::connectingIdentifiersChanged,
        &testScope, [&] { attempted.unite(SFTPConnectionActivity::shared().connectingIdentifiers()); });

    // Opened only after the signal is connected, so the first attempt is recorded too.
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return SFTPConnectionManager::isSFTPURL(activeLocation()); }, 30000));
    EXPECT_EQ(attempted, QSet<QString>({ keyOf(QStringLiteral("127.0.0.1")) }));
}

TEST_F(SavedConnectionFixture, WithoutASavedPasswordTheAutomaticConnectSaysSoAndAClickOpensTheSheet)
{
    const SavedSSHConnection automatic = save(QStringLiteral("No password"), QStringLiteral("127.0.0.1"), true);
    // No password was saved before this, which is what makes the automatic connect give up with a
    // message.
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return window->sshConnectionError().has_value(); }, 30000));
    EXPECT_EQ(*window->sshConnectionError(), keyringText);
    EXPECT_FALSE(window->showConnectSheet());
    EXPECT_TRUE(SFTPConnectionManager::isSFTPURL(activeLocation()) == false);

    // Picked in the sidebar, the same profile opens the sheet on itself instead.
    window->setSSHConnectionError(std::nullopt);
    // The error was cleared just before, so the last check of this test speaks of the click alone.
    SidebarModel &model = sidebar().model();
    const int row = model.findLine(SidebarModel::Section::SSH, SidebarModel::LineKind::Connection, automatic.name);
    // A negative row means the line was not found, and there would be no zone to click.
    ASSERT_GE(row, 0);
    QTest::mouseClick(
        sidebar().list().viewport(), Qt::LeftButton, {}, sidebar().list().zoneRect(row, Zone::Body).center());
    ASSERT_TRUE(waitUntil([&] { return window->showConnectSheet(); }, 30000));
    EXPECT_EQ(window->connectSheetInitialProfileID(), std::optional(automatic.id));
    EXPECT_FALSE(window->sshConnectionError());
}

TEST_F(SavedConnectionFixture, LogInSignsInGoesOnlineAndLogOutReturnsThePanesToLocalFiles)
{
    // Typed in capitals: the activity names the host in lower case.
    const SavedSSHConnection profile = save(QStringLiteral("Loopback"), QStringLiteral("LOCALHOST"), false);
    // The password is filed under the lower-case host, so the sign-in works only if the profile's
    // capitals are lowered for the lookup.
    savePassword(QStringLiteral("localhost"));
    openWindow();
    SidebarModel &model = sidebar().model();
    SidebarListView &list = sidebar().list();
    // Looked up on each use and not stored, so the row stays right if lines move while the
    // connection changes.
    const auto row
        = [&] { return model.findLine(SidebarModel::Section::SSH, SidebarModel::LineKind::Connection, profile.name); };
    const auto state = [&] { return model.connectionState(*model.line(row()).profile); };
    ASSERT_GE(row(), 0);
    // The help text keeps the host as it was typed, unlike the session key.
    EXPECT_EQ(list.helpText(list.zoneRect(row(), Zone::Body).center()),
        QStringLiteral("%1@LOCALHOST:%2").arg(fixtures->passwordUser).arg(server->port()));

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.zoneRect(row(), Zone::ConnectionButton).center());
    // Read straight after the click without waiting, so the row must change to signing in at once.
    ASSERT_EQ(state(), SidebarModel::ConnectionState::SigningIn);
    EXPECT_TRUE(list.isAnimating());
    EXPECT_EQ(list.helpText(list.zoneRect(row(), Zone::ConnectionButton).center()), QStringLiteral("Signing in…"));
    EXPECT_EQ(menuTexts(sidebar().contextMenuFor(row())),
        QStringList({ QStringLiteral("Reconnect"), QStringLiteral("Edit Connection…") }));

    ASSERT_TRUE(waitUntil([&] { return state() == SidebarModel::ConnectionState::Online; }, 30000))
        << window->sshConnectionError().value_or(QString()).toStdString();
    // Waited for separately, because the row can be online before the pane has moved to the
    // server.
    ASSERT_TRUE(waitUntil([&] { return SFTPConnectionManager::isSFTPURL(activeLocation()); }));
    // A second pane on the same server leaves it too.
    serverTabs.selectedTab()->setDualPane(true);
    serverTabs.selectedTab()->rightPane()->navigate(activeLocation());

    // The same button now logs out, because the row is online.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.zoneRect(row(), Zone::ConnectionButton).center());
    ASSERT_TRUE(waitUntil([&] { return state() == SidebarModel::ConnectionState::Offline; }));
    // Both panes were on the server, so both must be back on local files, not just the active one.
    for (PaneViewModel *pane : serverTabs.selectedTab()->panes())
        EXPECT_TRUE(pane->currentURL().isLocalFile()) << pane->currentURL().toString().toStdString();
    EXPECT_EQ(list.helpText(list.zoneRect(row(), Zone::Body).center()),
        QStringLiteral("%1@LOCALHOST:%2").arg(fixtures->passwordUser).arg(server->port()));
}
