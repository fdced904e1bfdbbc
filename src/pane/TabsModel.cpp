/*
 * Holds the open tabs and the selection, and turns events from the recovery manager, undo,
 * forgotten folders and file operations into work on the tabs' panes. Tabs come from makeTab,
 * which wires their signals before they join m_tabs. The selected tab and the active pane are
 * looked up on demand from m_tabs and m_selectedID, so m_tabs must not be empty. Changes of the
 * tabs or the selection are signalled first and then scheduled for saving, and the recovery
 * manager calls back into sessionSnapshot for the content.
 */
#include "pane/TabsModel.h"

#include "core/LocationVisits.h"
#include "core/RecentLocationsStore.h"
#include "core/RecoveryManager.h"
#include "core/SFTPAddress.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "remote/SFTPConnectionManager.h"

#include <QCoroTask>
#include <QDir>

namespace {

// Runs on the GUI thread until the connection manager has closed the session; nobody waits for it.
QCoro::Task<> endServerSession(QString connectionKey)
{
    QCoro::Task<void> closing = SFTPConnectionManager::shared().disconnect(connectionKey);
    co_await std::move(closing);
}

} // namespace

TabsModel::TabsModel(RecoveryManager &recovery, RecentLocationsStore &recents, UndoCenter &undo,
    ServerDisconnector disconnectServer, QObject *parent)
    : QObject(parent)
    , m_recovery(recovery)
    , m_recents(recents)
    , m_disconnectServer(std::move(disconnectServer))
{
    if (const auto session = m_recovery.loadSession()) {
        const QList<TabSessionSnapshot> restored = session->tabs.mid(0, maximumRestoredTabs);
        const auto selected = std::find_if(restored.begin(), restored.end(),
            [&](const TabSessionSnapshot &tab) { return tab.id == session->selectedTabID; });
        // The search covers only the tabs kept: with 40 saved tabs and the 35th selected, 30 are
        // restored and the first of them becomes selected. The id has to be set before the loop,
        // which compares against it. first() needs a session with at least one tab.
        m_selectedID = selected != restored.end() ? selected->id : restored.first().id;
        // Only the tab shown lists its folders now; the others list theirs when first shown.
        for (const TabSessionSnapshot &tab : restored)
            m_tabs << makeTab(tab, tab.id == m_selectedID);
        m_recovery.showSessionRecoveredNoticeIfNeeded();
    } else {
        m_tabs << makeTab(std::nullopt);
        m_selectedID = m_tabs.first()->id();
    }
    // Registered once m_tabs and m_selectedID are filled, since a snapshot taken earlier would
    // describe a session without tabs. The callback captures this, so the destructor has to clear
    // it.
    m_recovery.setSessionSnapshotProvider([this] { return sessionSnapshot(); });
    connect(&undo, &UndoCenter::reloadAllPanesRequested, this, &TabsModel::reloadAllPanes);
    // A rollback of an interrupted operation changed files; its errors are the active pane's.
    OperationRecovery &operations = m_recovery.operations();
    connect(&operations, &OperationRecovery::panesNeedReload, this, &TabsModel::reloadAllPanes);
    // The active pane is looked up when the message arrives, not when the connection is made.
    connect(&operations, &OperationRecovery::errorForActivePane, this,
        [this](const QString &message) { activePane()->setErrorMessage(message); });
    connect(&LocationVisits::shared(), &LocationVisits::forgotten, this, &TabsModel::forgetFolder);
}

TabsModel::~TabsModel()
{
    m_recovery.setSessionSnapshotProvider({});
}

TabsModel &TabsModel::shared()
{
    // Built on the first call, which also restores the session, and not deleted here. The task
    // from endServerSession is dropped: a QCoro task starts at once and goes on without its owner.
    static TabsModel *instance = new TabsModel(RecoveryManager::shared(), RecentLocationsStore::shared(),
        UndoCenter::shared(), [](const QString &connectionKey) { endServerSession(connectionKey); });
    return *instance;
}

ExplorerTab *TabsModel::makeTab(const std::optional<TabSessionSnapshot> &snapshot, bool shown)
{
    auto *tab = new ExplorerTab(snapshot, m_recovery, m_recents, this, shown);
    connect(tab, &ExplorerTab::changed, this, [this, tab] { Q_EMIT tabChanged(tab); });
    // Panes do not watch their folders: an item moved out of one pane by another pane's drop
    // would otherwise stay listed where it left.
    for (PaneViewModel *pane : tab->panes()) {
        // The pane that ran the operation is passed as the exception, so only other panes are
        // listed again here.
        connect(pane, &PaneViewModel::foldersChangedByOperation, this,
            [this, pane](const QList<QUrl> &folders) { reloadPanesShowing(folders, pane); });
    }
    return tab;
}

void TabsModel::reloadPanesShowing(const QList<QUrl> &folders, const PaneViewModel *except)
{
    // Both sides of the comparison go through cleanPath, so /data/in/ and /data//in both match
    // /data/in. Remote folders are left out; when none is local, no pane reloads.
    QSet<QString> paths;
    for (const QUrl &folder : folders) {
        if (folder.isLocalFile())
            paths.insert(QDir::cleanPath(folder.toLocalFile()));
    }
    for (const ExplorerTab *tab : std::as_const(m_tabs)) {
        for (PaneViewModel *pane : tab->panes()) {
            const QUrl &shown = pane->currentURL();
            // A pane that has listed nothing yet lists its folder as it is when shown.
            if (pane != except && !pane->isListingDeferred() && !pane->showingThisPC() && shown.isLocalFile()
                && paths.contains(QDir::cleanPath(shown.toLocalFile())))
                pane->reload();
        }
    }
}

void TabsModel::setSelectedID(const QUuid &id)
{
    // Assigned before show() is called, because selectedTab reads it.
    m_selectedID = id;
    selectedTab()->show();
    Q_EMIT selectedIDChanged();
    m_recovery.scheduleSessionSave();
}

ExplorerTab *TabsModel::selectedTab() const
{
    for (ExplorerTab *tab : m_tabs) {
        if (tab->id() == m_selectedID)
            return tab;
    }
    return m_tabs.first();
}

PaneViewModel *TabsModel::activePane() const
{
    return selectedTab()->commandPane();
}

ExplorerTab *TabsModel::tabOf(const PaneViewModel &pane) const
{
    for (ExplorerTab *tab : m_tabs) {
        if (tab->leftPane() == &pane || tab->rightPane() == &pane)
            return tab;
    }
    return nullptr;
}

void TabsModel::newTab()
{
    ExplorerTab *tab = makeTab(std::nullopt);
    m_tabs << tab;
    Q_EMIT tabsChanged();
    setSelectedID(tab->id());
    m_recovery.scheduleSessionSave();
}

void TabsModel::closeTab(ExplorerTab *tab)
{
    if (m_tabs.size() < 2 || !tab)
        return;
    const QUuid id = tab->id();
    QList<ExplorerTab *> removed;
    m_tabs.removeIf([&](ExplorerTab *candidate) {
        if (candidate->id() != id)
            return false;
        removed << candidate;
        return true;
    });
    if (removed.isEmpty())
        return;
    Q_EMIT tabsChanged();
    // With tabs A, B and C and A selected, closing A selects C, while closing B leaves the
    // selection alone.
    if (m_selectedID == id)
        setSelectedID(m_tabs.last()->id());
    m_recovery.scheduleSessionSave();
    // Views may still hold the tab while this signal is delivered; its panes' tasks hold them weakly.
    for (ExplorerTab *gone : removed)
        gone->deleteLater();
}

bool TabsModel::selectedTabShowsHidden() const
{
    const ExplorerTab *tab = selectedTab();
    return tab->leftPane()->showHidden() && tab->rightPane()->showHidden();
}

void TabsModel::setShowHidden(bool show)
{
    const ExplorerTab *tab = selectedTab();
    // Returns early only when both panes already match: with the left on and the right off, either
    // value goes on and makes the two equal.
    if (tab->leftPane()->showHidden() == show && tab->rightPane()->showHidden() == show)
        return;
    Q_EMIT tabsChanged();
    tab->leftPane()->setShowHidden(show);
    tab->rightPane()->setShowHidden(show);
}

AppSessionSnapshot TabsModel::sessionSnapshot() const
{
    AppSessionSnapshot snapshot;
    snapshot.selectedTabID = m_selectedID;
    for (const ExplorerTab *tab : m_tabs)
        snapshot.tabs << tab->sessionSnapshot();
    return snapshot;
}

void TabsModel::reloadAllPanes()
{
    for (const ExplorerTab *tab : m_tabs) {
        for (PaneViewModel *pane : tab->panes()) {
            if (!pane->isListingDeferred())
                pane->reload();
        }
    }
}

void TabsModel::forgetFolder(const QUrl &folder, const QUrl &refuge)
{
    for (const ExplorerTab *tab : std::as_const(m_tabs)) {
        for (PaneViewModel *pane : tab->panes())
            pane->forgetFolder(folder, refuge);
    }
    // Comes after the panes have been told, because the snapshot reads their present state.
    m_recovery.saveSessionNow();
}

void TabsModel::disconnectPanesForURL(const QUrl &url)
{
    if (const auto key = SFTPAddress::sessionKey(url))
        disconnectPanesForConnection(*key);
}

void TabsModel::disconnectPanesForConnection(const QString &connectionKey)
{
    // Panes are collected first and moved afterwards, so slots of remoteLocationLeft do not run in
    // the middle of a walk over m_tabs.
    QList<PaneViewModel *> onServer;
    for (const ExplorerTab *tab : m_tabs) {
        for (PaneViewModel *pane : tab->panes()) {
            // An empty optional equals no string, so panes whose location has no session key are
            // passed over.
            if (SFTPAddress::sessionKey(pane->currentURL()) == connectionKey)
                onServer << pane;
        }
    }
    for (PaneViewModel *pane : onServer) {
        // Has to precede returnToLocalFiles, while currentURL still names the remote folder.
        Q_EMIT remoteLocationLeft(pane->currentURL());
        pane->returnToLocalFiles();
    }
    // Reached even when no pane was on the server; with an empty function no session is ended
    // here.
    if (m_disconnectServer)
        m_disconnectServer(connectionKey);
}

#include "moc_TabsModel.cpp"
