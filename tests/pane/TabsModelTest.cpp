/*
 * Drives a tabs model through its public calls and checks what comes back in its tabs and panes,
 * in the session file, in the recent places and in the signals it sends. Most tests build a model
 * on the fixture's services, often after writing a session file for it to restore, since a model
 * reads the session while it is constructed. Saving, folder listing and recent places finish
 * later, so tests wait on a condition instead of checking at once. Tests about a second run
 * destroy the first model, then replace the recovery manager and build another model over the same
 * folders.
 */
#include "pane/TabsModel.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "platform/OrderedWrites.h"
#include "platform/Settings.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A tabs model over real services: a recovery manager on a private folder (short save delay),
// the recent places in the test's settings file, and an undo centre of its own.
struct TabsFixture : ::testing::Test {
    // Belongs to the recovery manager alone, while the folders that tabs show go in the tree
    // below. Both are declared before the manager, so they are destroyed after it. They also
    // survive restart(), which is how one run finds what another left.
    TempTree folder;
    TempTree files;
    UndoCenter undo;
    RecentLocationsStore recents;
    // Connection keys in the order the model asked for them to be disconnected. No real connection
    // is ended here.
    QStringList disconnected;
    std::unique_ptr<RecoveryManager> recovery;

    void SetUp() override { restart(); }
    // A new run: a new recovery manager that reads the clean flag the previous one left.
    void restart()
    {
        // The new manager is constructed before the assignment destroys the old one. A model built
        // earlier was handed the old one, so it must be gone before restart() is called.
        recovery = std::make_unique<RecoveryManager>(folder.path(), RecoveryManager::Timings { 30ms, 30ms });
    }
    std::unique_ptr<TabsModel> makeModel()
    {
        // The callback captures the fixture, so a model must not outlive the test that made it.
        return std::make_unique<TabsModel>(
            *recovery, recents, undo, [this](const QString &key) { disconnected << key; });
    }
    void saveSession(const AppSessionSnapshot &snapshot)
    {
        // Writes the file directly, without the save delay, so it has to happen before makeModel()
        // for the model to find it.
        RecoveryManager::writeSession(snapshot, recovery->sessionPath());
    }
    TabSessionSnapshot savedTab(const QString &leftPath, int activePane = 0)
    {
        // The active pane is stored unchecked, which lets a test save an index that no pane has.
        // Whether both panes show is left at the snapshot's default.
        TabSessionSnapshot tab;
        tab.id = QUuid::createUuid();
        tab.left.path = leftPath;
        tab.right.path = QDir::homePath();
        tab.activePane = activePane;
        return tab;
    }
    QList<QUuid> ids(const TabsModel &model)
    {
        QList<QUuid> result;
        for (const ExplorerTab *tab : model.tabs())
            result << tab->id();
        return result;
    }
};

} // namespace

TEST_F(TabsFixture, WithoutASessionOneNewTabAtHome)
{
    auto model = makeModel();
    ASSERT_EQ(model->tabs().size(), 1);
    const ExplorerTab *tab = model->tabs().first();
    EXPECT_TRUE(tab->dualPane());
    EXPECT_EQ(tab->activePane(), 0);
    EXPECT_EQ(tab->leftPane()->currentURL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(tab->rightPane()->currentURL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(model->selectedID(), tab->id());
    EXPECT_EQ(model->activePane(), tab->leftPane());
    EXPECT_FALSE(recovery->showSessionRecoveredNotice());
    // Merely opening a window's worth of tabs must not rewrite the session file; compare the swap
    // test, where real changes do leave a save pending.
    EXPECT_FALSE(recovery->isSessionSavePending()) << "construction schedules no save";
    // The starting folder is a visit, recorded once its test answers.
    EXPECT_TRUE(waitUntil([&] { return recents.locations().value(0) == QUrl::fromLocalFile(QDir::homePath()); }));
}

TEST_F(TabsFixture, ASessionOfThirtyOneTabsRestoresThirty)
{
    AppSessionSnapshot session;
    // The first tab saves active pane 7 and the others -1, both outside the valid 0 and 1.
    for (int i = 0; i < 31; ++i)
        session.tabs << savedTab(files.makeFolder(QStringLiteral("t%1").arg(i)), i == 0 ? 7 : -1);
    // Selects index 30, the one tab beyond the limit of thirty, so the saved selection matches no
    // restored tab and the first tab is taken instead.
    session.selectedTabID = session.tabs.last().id;
    saveSession(session);

    auto model = makeModel();
    ASSERT_EQ(model->tabs().size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(model->tabs()[i]->id(), session.tabs[i].id);
    EXPECT_EQ(model->selectedTab(), model->tabs().first()) << "the saved selection was the 31st tab";
    // Out-of-range indexes are pulled to the nearest valid one: 7 becomes 1 and -1 becomes 0.
    EXPECT_EQ(model->tabs()[0]->activePane(), 1);
    EXPECT_EQ(model->tabs()[1]->activePane(), 0);
    EXPECT_EQ(model->tabs()[3]->leftPane()->currentURL(), QUrl::fromLocalFile(files.path(QStringLiteral("t3"))));
}

TEST_F(TabsFixture, RestoredTabsListTheirFoldersWhenFirstShown)
{
    AppSessionSnapshot session;
    // Left folders hold one file and right folders two, so an item count of 1 or 2 tells which
    // folder a pane has listed.
    for (int i = 0; i < 3; ++i) {
        files.writeFile(QStringLiteral("t%1/item-%1.txt").arg(i), "x");
        files.writeFile(QStringLiteral("r%1/one.txt").arg(i), "x");
        files.writeFile(QStringLiteral("r%1/two.txt").arg(i), "x");
        TabSessionSnapshot tab = savedTab(files.path(QStringLiteral("t%1").arg(i)));
        tab.right.path = files.path(QStringLiteral("r%1").arg(i));
        // Tabs 0 and 2 show both panes; tab 1, the selected one, shows just its left pane.
        tab.dualPane = i != 1;
        session.tabs << tab;
    }
    session.selectedTabID = session.tabs[1].id;
    saveSession(session);

    auto model = makeModel();
    ASSERT_EQ(model->tabs().size(), 3);
    ExplorerTab *shown = model->tabs()[1];
    ASSERT_EQ(model->selectedTab(), shown);
    ASSERT_TRUE(waitUntil([&] { return shown->leftPane()->items().size() == 1; }));
    // The shown tab shows one pane: the other keeps its folder and lists nothing, as do hidden tabs.
    EXPECT_TRUE(shown->rightPane()->isListingDeferred());
    for (const int hidden : { 0, 2 }) {
        for (const PaneViewModel *pane : model->tabs()[hidden]->panes()) {
            EXPECT_TRUE(pane->isListingDeferred());
            EXPECT_TRUE(pane->items().isEmpty());
        }
    }
    EXPECT_EQ(model->tabs()[2]->leftPane()->currentURL(), QUrl::fromLocalFile(files.path(QStringLiteral("t2"))));

    // Undo reloads the panes that list; the others stay as they are until shown.
    undo.registerOperation(
        QStringLiteral("New Folder"), [] {}, [] {});
    // The operation's two actions do nothing, so any listing that follows comes from the undo
    // itself and not from a changed folder.
    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_TRUE(model->tabs()[0]->leftPane()->isListingDeferred());

    // Selecting tab 2 is what makes its panes list. It shows both, so both counts must arrive,
    // while tab 0 goes on waiting.
    model->setSelectedID(model->tabs()[2]->id());
    EXPECT_TRUE(waitUntil([&] {
        return model->tabs()[2]->leftPane()->items().size() == 1 && model->tabs()[2]->rightPane()->items().size() == 2;
    }));
    EXPECT_TRUE(model->tabs()[0]->leftPane()->isListingDeferred());

    // Showing both panes lists the one that waited.
    shown->setDualPane(true);
    // Tab 2 is the selected one by now, so this pane lists although its tab is not in front.
    EXPECT_TRUE(waitUntil([&] { return shown->rightPane()->items().size() == 2; }));
}

TEST_F(TabsFixture, AfterACrashTheRestoredSessionShowsTheNotice)
{
    AppSessionSnapshot session;
    session.tabs << savedTab(files.makeFolder(QStringLiteral("a")));
    session.selectedTabID = session.tabs.first().id;
    saveSession(session);
    restart(); // the run before never ended in order
    {
        // The inner block destroys this model before restart() replaces the manager it was given.
        auto model = makeModel();
        EXPECT_TRUE(recovery->showSessionRecoveredNotice());
    }
    // Has to come before restart(), because the next manager reads the flag this leaves behind.
    // The session file is still there, so the missing notice is due to the flag.
    recovery->markCleanShutdown();
    restart();
    auto model = makeModel();
    EXPECT_FALSE(recovery->showSessionRecoveredNotice());
}

TEST_F(TabsFixture, ClosingTheSelectedTabSelectsTheLastOne)
{
    auto model = makeModel();
    model->newTab();
    model->newTab();
    const QList<QUuid> three = ids(*model);
    EXPECT_EQ(model->selectedID(), three[2]) << "a new tab goes to the end and is selected";

    model->setSelectedID(three[1]);
    model->closeTab(model->tabs()[1]);
    EXPECT_EQ(ids(*model), (QList<QUuid> { three[0], three[2] }));
    EXPECT_EQ(model->selectedID(), three[2]);

    // The tabs are now three[0], three[2] and a new one. Closing index 1 twice removes the latter
    // two, and the last call asks to close the sole remaining tab, which is refused.
    model->newTab();
    model->setSelectedID(three[0]);
    model->closeTab(model->tabs()[1]);
    EXPECT_EQ(model->selectedID(), three[0]) << "closing another tab keeps the selection";
    model->closeTab(model->tabs()[1]);
    model->closeTab(model->tabs()[0]);
    EXPECT_EQ(ids(*model), QList<QUuid> { three[0] }) << "the last tab stays";
}

TEST_F(TabsFixture, SwappingPanesKeepsTheActivePaneActive)
{
    auto model = makeModel();
    ExplorerTab *tab = model->selectedTab();
    PaneViewModel *left = tab->leftPane();
    PaneViewModel *right = tab->rightPane();
    QSignalSpy changes(model.get(), &TabsModel::tabChanged);

    tab->setDualPane(false);
    // With one pane showing, a swap does nothing, so the left pane is still the same object.
    tab->swapPanes();
    EXPECT_EQ(tab->leftPane(), left);

    tab->setDualPane(true);
    tab->setActivePane(1);
    EXPECT_EQ(model->activePane(), right);
    // The active pane moves from index 1 to index 0 along with the swap. The index changes so that
    // the active object stays the same.
    tab->swapPanes();
    EXPECT_EQ(tab->leftPane(), right);
    EXPECT_EQ(tab->rightPane(), left);
    EXPECT_EQ(tab->activePane(), 0);
    EXPECT_EQ(model->activePane(), right);
    // No event loop has run since the changes above, so the delayed save is still waiting.
    EXPECT_TRUE(recovery->isSessionSavePending());
    EXPECT_GE(changes.count(), 5);
}

TEST_F(TabsFixture, HiddenFilesOfTheSelectedTabNeedBothPanes)
{
    auto model = makeModel();
    ExplorerTab *tab = model->selectedTab();
    tab->setDualPane(false);
    tab->leftPane()->setShowHidden(true);
    // The left pane shows hidden files, but the right one does not. It counts even while the tab
    // shows a single pane, so the answer is no until the model sets both.
    EXPECT_FALSE(model->selectedTabShowsHidden());
    model->setShowHidden(true);
    EXPECT_TRUE(tab->rightPane()->showHidden());
    EXPECT_TRUE(model->selectedTabShowsHidden());
}

TEST_F(TabsFixture, ChangesReachTheSessionFileAndComeBack)
{
    const QString a = files.makeFolder(QStringLiteral("a"));
    const QString b = files.makeFolder(QStringLiteral("b"));
    // Declared outside the block so that the id can be compared after the first model is gone.
    QUuid second;
    {
        auto model = makeModel();
        model->tabs().first()->leftPane()->navigate(QUrl::fromLocalFile(a));
        model->newTab();
        second = model->selectedID();
        model->selectedTab()->rightPane()->navigate(QUrl::fromLocalFile(b));
        model->selectedTab()->setActivePane(1);
        // First the delay has to pass so the save is handed over, then the queued write has to
        // finish. Loading the session after the first step alone could read the file too early.
        ASSERT_TRUE(waitUntil([&] { return !recovery->isSessionSavePending(); }));
        OrderedWrites::waitForAll();
        const auto saved = recovery->loadSession();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->tabs.size(), 2);
    }
    restart();
    auto model = makeModel();
    ASSERT_EQ(model->tabs().size(), 2);
    EXPECT_EQ(model->selectedID(), second);
    EXPECT_EQ(model->tabs()[0]->leftPane()->currentURL(), QUrl::fromLocalFile(a));
    EXPECT_EQ(model->activePane()->currentURL(), QUrl::fromLocalFile(b));
    // The history is saved too: the tab started at home and then went to a, so home is the one
    // step back.
    EXPECT_EQ(model->tabs()[0]->leftPane()->backStack(), QList<QUrl> { QUrl::fromLocalFile(QDir::homePath()) });
    EXPECT_TRUE(waitUntil([&] { return recents.locations().contains(QUrl::fromLocalFile(b)); }));
}

TEST_F(TabsFixture, DisconnectingAServerSendsItsPanesBackToLocalFiles)
{
    auto model = makeModel();
    model->newTab();
    const QString local = files.makeFolder(QStringLiteral("local"));
    PaneViewModel *onServer = model->tabs()[0]->leftPane();
    PaneViewModel *samePort = model->tabs()[1]->rightPane();
    PaneViewModel *otherPort = model->tabs()[1]->leftPane();
    // Gives this pane a local folder in its history before it goes to the server, so there is
    // somewhere local to return to.
    onServer->navigate(QUrl::fromLocalFile(local));
    onServer->navigate(QUrl(QStringLiteral("sftp://ann@Files.Example/srv/www")));
    // Names port 22 outright and spells the host in lower case, yet counts as the same connection
    // as the address above. Port 2222 below makes a different one.
    samePort->navigate(QUrl(QStringLiteral("sftp://ann@files.example:22/home/ann")));
    otherPort->navigate(QUrl(QStringLiteral("sftp://ann@files.example:2222/srv")));
    QSignalSpy left(model.get(), &TabsModel::remoteLocationLeft);

    model->disconnectPanesForURL(QUrl::fromLocalFile(local));
    // Without a user name the address gives no key, just as a local folder gives none.
    model->disconnectPanesForURL(QUrl(QStringLiteral("sftp://files.example/srv")));
    EXPECT_TRUE(disconnected.isEmpty()) << "no key: nothing happens";

    model->disconnectPanesForURL(QUrl(QStringLiteral("sftp://ann@FILES.example/anything")));
    // The key is user, lower-case host and port, with 22 filled in when the address has none. The
    // path plays no part.
    EXPECT_EQ(disconnected, QStringList { QStringLiteral("ann@files.example:22") });
    // This pane returns to the last local folder it visited. The next one had been nowhere local
    // but its starting folder, so it ends up at home.
    EXPECT_EQ(onServer->currentURL(), QUrl::fromLocalFile(local));
    EXPECT_EQ(samePort->currentURL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(otherPort->currentURL(), QUrl(QStringLiteral("sftp://ann@files.example:2222/srv")));
    ASSERT_EQ(left.count(), 2);
    // The signal carries the address the pane was on before it moved, and the first tab's pane is
    // reported first.
    EXPECT_EQ(left[0][0].toUrl().path(), QStringLiteral("/srv/www"));

    model->disconnectPanesForConnection(QStringLiteral("bob@elsewhere:22"));
    EXPECT_EQ(disconnected.last(), QStringLiteral("bob@elsewhere:22")) << "the session ends even with no pane on it";
}

TEST_F(TabsFixture, UndoReloadsEveryPaneOfEveryTab)
{
    auto model = makeModel();
    model->newTab();
    QList<PaneViewModel *> panes;
    for (const ExplorerTab *tab : model->tabs())
        panes << tab->panes();
    // Every pane must finish its first listing before the revisions are noted, or that listing
    // could later pass for the reload.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(panes.begin(), panes.end(), [](PaneViewModel *p) { return p->contentsRevision() > 0; });
    }));
    QList<qint64> before;
    for (PaneViewModel *pane : panes)
        before << pane->contentsRevision();
    undo.registerOperation(
        QStringLiteral("New Folder"), [] {}, [] {});
    ASSERT_TRUE(awaitTask(undo.undo()));
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < panes.size(); ++i) {
            if (panes[i]->contentsRevision() <= before[i])
                return false;
        }
        return true;
    }));
}

TEST(TabAccentHue, IsStableAndWithinRange)
{
    // Exact values for fixed ids pin the formula, so a tab keeps its hue from one run to the next.
    // Random ids below can check the range alone.
    EXPECT_DOUBLE_EQ(tabAccentHue(QUuid()), 0.9476615159309814);
    EXPECT_DOUBLE_EQ(tabAccentHue(QUuid::fromString(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"))),
        0.005247116401619696);
    for (int i = 0; i < 100; ++i) {
        const double hue = tabAccentHue(QUuid::createUuid());
        EXPECT_GE(hue, 0.0);
        EXPECT_LE(hue, 1.0);
    }
}

// After an operation, the panes showing a changed folder list it again, written with a trailing
// "/" or not; the pane that made the change, panes on other folders or on This PC, and panes of
// tabs not yet shown are left alone.
TEST_F(TabsFixture, PanesShowingAChangedFolderListItAgain)
{
    const QString changed = files.makeFolder(QStringLiteral("changed"));
    const QString other = files.makeFolder(QStringLiteral("other"));
    AppSessionSnapshot session;
    for (int i = 0; i < 2; ++i) {
        TabSessionSnapshot tab = savedTab(changed);
        tab.right.path = changed;
        session.tabs << tab;
    }
    session.selectedTabID = session.tabs[0].id;
    saveSession(session);
    auto model = makeModel();
    ASSERT_EQ(model->tabs().size(), 2);
    PaneViewModel *maker = model->tabs()[0]->leftPane();
    PaneViewModel *beside = model->tabs()[0]->rightPane();
    const QList<PaneViewModel *> notShown = model->tabs()[1]->panes();
    model->newTab();
    PaneViewModel *elsewhere = model->tabs()[2]->leftPane();
    PaneViewModel *thisPC = model->tabs()[2]->rightPane();
    elsewhere->navigate(QUrl::fromLocalFile(other));
    thisPC->navigate(QUrl::fromLocalFile(changed));
    // The pane was on the changed folder just before, so this shows that a pane on This PC is not
    // matched by the folder it came from.
    thisPC->showThisPC();
    ASSERT_TRUE(notShown[0]->isListingDeferred() && notShown[1]->isListingDeferred());

    const auto tokens = [&] {
        QList<qint64> result;
        // Positions matter to the checks below: 0 is the maker, 1 its neighbour, and 2 to 5 are
        // the panes that must not reload.
        for (const PaneViewModel *pane : { maker, beside, elsewhere, thisPC, notShown[0], notShown[1] })
            result << pane->loadToken();
        return result;
    };
    const QList<qint64> before = tokens();
    // The local address ends in "/" while the panes hold it without one. The server address is on
    // no pane, and its presence must not disturb the match. The second argument names the pane to
    // skip.
    model->reloadPanesShowing(
        { QUrl::fromLocalFile(changed + QStringLiteral("/")), QUrl(QStringLiteral("sftp://ann@host/changed")) }, maker);
    // Read straight after the call with no waiting, so a reload has to move the token at once,
    // before its listing arrives.
    const QList<qint64> after = tokens();
    EXPECT_EQ(after[0], before[0]) << "the pane that made the change";
    EXPECT_GT(after[1], before[1]) << "another pane on the folder";
    EXPECT_EQ(after.mid(2), before.mid(2)) << "elsewhere, This PC, tabs not shown";
    EXPECT_TRUE(notShown[0]->isListingDeferred() && notShown[1]->isListingDeferred());

    // With no pane named as the maker, none is skipped, so both panes of the first tab list again.
    model->reloadPanesShowing({ QUrl::fromLocalFile(changed) });
    EXPECT_GT(maker->loadToken(), after[0]);
    EXPECT_GT(beside->loadToken(), after[1]);
}
