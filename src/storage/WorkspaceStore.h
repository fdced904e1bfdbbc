#pragma once

#include "storage/SavedWorkspace.h"

#include <QList>
#include <QObject>

class TabsModel;

// The saved workspaces, newest first, kept under "savedWorkspaces.v1" as compact JSON bytes and
// written whole on every change. Saving and opening act on the selected tab of `tabs`. A stored
// element that cannot be read is dropped alone; a stored value that is no JSON array is kept
// aside (StoredSettingsValue) and the list starts empty. GUI thread only.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SavedWorkspace> workspaces READ workspaces NOTIFY workspacesChanged)

public:
    static constexpr const char *key = "savedWorkspaces.v1";

    explicit WorkspaceStore(TabsModel &tabs, QObject *parent = nullptr);
    static WorkspaceStore &shared();

    const QList<SavedWorkspace> &workspaces() const { return m_workspaces; }

    // Records the selected tab's folders and layout under `name`, trimmed; nothing for a blank
    // name. A workspace of the same name in another letter case is replaced; the new one goes to
    // the top with a new id.
    void saveCurrent(const QString &name);
    // Navigates both panes of the selected tab to the workspace's folders (each whose text reads
    // as a local or server location), then shows one or two panes as it was saved.
    void open(const SavedWorkspace &workspace);
    void remove(const QUuid &id);

Q_SIGNALS:
    void workspacesChanged();

private:
    void load();
    void save() const;

    TabsModel &m_tabs;
    QList<SavedWorkspace> m_workspaces;
};
