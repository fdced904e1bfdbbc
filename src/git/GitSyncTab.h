#pragma once

#include "git/GitRecordListModel.h"
#include "git/GitRecords.h"

#include <QWidget>

#include <functional>

class GitToolsModel;
class QLineEdit;
class QListView;
class QPushButton;

// The Sync tab: the remotes with their fetch and push addresses; Fetch, Pull (Fast-forward) and
// Push; a name and a URL to add a remote or re-point the selected one, and Remove, which only
// asks the window to confirm. The selected remote is the model's selected name both ways; the
// selection when the tab is made, and each new one, fill both fields from it. No credentials are asked for: git uses
// its own.
class GitSyncTab : public QWidget {
    Q_OBJECT
public:
    GitSyncTab(GitToolsModel &model, std::function<void()> confirmRemove, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QPushButton *fetchButton() const { return m_fetch; }
    QPushButton *pullButton() const { return m_pull; }
    QPushButton *pushButton() const { return m_push; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *urlField() const { return m_url; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *removeButton() const { return m_remove; }

private:
    void updateControls();

    GitToolsModel &m_model;
    GitRecordListModel<GitRemote> *m_rows;
    QListView *m_list;
    QPushButton *m_fetch;
    QPushButton *m_pull;
    QPushButton *m_push;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QPushButton *m_add;
    QPushButton *m_update;
    QPushButton *m_remove;
};
