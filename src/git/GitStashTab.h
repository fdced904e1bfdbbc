#pragma once

#include "git/GitRecordListModel.h"
#include "git/GitRecords.h"

#include <QWidget>

#include <functional>

class GitToolsModel;
class QLineEdit;
class QListView;
class QPushButton;

// The Stash tab: an optional message with "Stash Changes", the stashes newest first, and Apply and
// Drop for the selected one, which is the model's selected reference both ways. "Drop" only asks
// the window to confirm.
class GitStashTab : public QWidget {
    Q_OBJECT
public:
    GitStashTab(GitToolsModel &model, std::function<void()> confirmDrop, QWidget *parent = nullptr);

    QLineEdit *messageField() const { return m_message; }
    QPushButton *stashButton() const { return m_stash; }
    QListView *list() const { return m_list; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *dropButton() const { return m_drop; }

private:
    void updateControls();

    GitToolsModel &m_model;
    GitRecordListModel<GitStash> *m_rows;
    QLineEdit *m_message;
    QPushButton *m_stash;
    QListView *m_list;
    QPushButton *m_apply;
    QPushButton *m_drop;
};
