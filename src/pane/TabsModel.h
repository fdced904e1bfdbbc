#pragma once

#include "core/SessionSnapshot.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>

class ExplorerTab;
class PaneViewModel;
class RecentLocationsStore;
class RecoveryManager;
class UndoCenter;

// The tabs of the window in strip order (never empty) and the selected one. At construction it
// restores the last session (at most 30 tabs) or makes one new tab; from then on every change of
// the tabs, the selection or a tab asks the recovery manager for a debounced session save, and the
// manager takes its snapshot from here. It reloads every pane after an undo or redo, sends the
// panes on a server back to local files when that server is disconnected, and takes every pane
// out of a folder forgotten through LocationVisits, saving the session at once. GUI thread only.
class TabsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)

public:
    static constexpr int maximumRestoredTabs = 30;
    // Ends the session of a server (connection key "user@host:port") after its panes have left it.
    using ServerDisconnector = std::function<void(const QString &connectionKey)>;

    TabsModel(RecoveryManager &recovery, RecentLocationsStore &recents, UndoCenter &undo,
        ServerDisconnector disconnectServer, QObject *parent = nullptr);
    ~TabsModel() override;
    static TabsModel &shared();

    const QList<ExplorerTab *> &tabs() const { return m_tabs; }
    const QUuid &selectedID() const { return m_selectedID; }
    void setSelectedID(const QUuid &id);
    // The tab whose id is selected, else the first one.
    ExplorerTab *selectedTab() const;
    // The pane commands act on.
    PaneViewModel *activePane() const;
    // The tab holding `pane`, if any.
    ExplorerTab *tabOf(const PaneViewModel &pane) const;

    void newTab();
    // Removes the tab unless it is the only one; when it was selected, the last remaining tab is.
    void closeTab(ExplorerTab *tab);

    // True only when both panes of the selected tab list hidden files.
    bool selectedTabShowsHidden() const;
    void setShowHidden(bool show);

    AppSessionSnapshot sessionSnapshot() const;
    void reloadAllPanes();
    // Lists again every pane but `except` that shows one of these local folders and has listed it
    // before; each keeps the selected items still listed.
    void reloadPanesShowing(const QList<QUrl> &folders, const PaneViewModel *except = nullptr);

    // Panes whose location is on the server of `url` (an "sftp" URL with a user and a host) go
    // back to local files, then the server's session ends. Anything else is ignored.
    void disconnectPanesForURL(const QUrl &url);
    void disconnectPanesForConnection(const QString &connectionKey);

Q_SIGNALS:
    void tabsChanged();
    void selectedIDChanged();
    // A tab's panes, dual-pane flag or active side was assigned.
    void tabChanged(ExplorerTab *tab);
    // A pane is about to leave this remote folder because its server is disconnected; the saved
    // connection of that server remembers it as its last folder.
    void remoteLocationLeft(const QUrl &location);

private:
    ExplorerTab *makeTab(const std::optional<TabSessionSnapshot> &snapshot, bool shown = true);
    void forgetFolder(const QUrl &folder, const QUrl &refuge);

    RecoveryManager &m_recovery;
    RecentLocationsStore &m_recents;
    ServerDisconnector m_disconnectServer;
    QList<ExplorerTab *> m_tabs;
    QUuid m_selectedID;
};
