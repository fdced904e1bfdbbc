#pragma once

#include "git/GitRecordListModel.h"
#include "git/GitRecords.h"

#include <QWidget>

#include <functional>

class GitToolsModel;
class QLineEdit;
class QListView;
class QPushButton;

// The Branches tab: a new branch's name with "Create and Switch", the local branches (the current
// one marked, upstreams at the right), and Switch, Merge into Current and Delete for the selected
// branch, which is the model's selected name both ways. "Delete" only asks the window to confirm.
class GitBranchesTab : public QWidget {
    Q_OBJECT
public:
    GitBranchesTab(GitToolsModel &model, std::function<void()> confirmDelete, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *createButton() const { return m_create; }
    QListView *list() const { return m_list; }
    QPushButton *switchButton() const { return m_switch; }
    QPushButton *mergeButton() const { return m_merge; }
    QPushButton *deleteButton() const { return m_delete; }

private:
    void updateControls();

    GitToolsModel &m_model;
    GitRecordListModel<GitBranch> *m_rows;
    QLineEdit *m_name;
    QPushButton *m_create;
    QListView *m_list;
    QPushButton *m_switch;
    QPushButton *m_merge;
    QPushButton *m_delete;
};
