#pragma once

#include <QUuid>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WorkspaceStore;

// The saved workspaces of the productivity tools: a name field with "Save Current Workspace",
// then one row per workspace (layout symbol, name, both folders, "Open" and a Trash button that
// deletes at once), or the empty state. The name field is the window's: what is typed stays while
// the window is open, whichever tool is shown, and is cleared after each save.
class WorkspacePane : public QWidget {
    Q_OBJECT
public:
    explicit WorkspacePane(WorkspaceStore &store, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    bool showsEmptyState() const;
    // The rows' buttons, in list order.
    QList<QPushButton *> openButtons() const;
    QList<QPushButton *> deleteButtons() const;

private:
    void showWorkspaces();
    void showSaveState();

    WorkspaceStore &m_store;
    QLineEdit *m_name = nullptr;
    QPushButton *m_save = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
