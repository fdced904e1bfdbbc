#pragma once

#include "git/GitRecordListModel.h"
#include "git/GitRecords.h"

#include <QWidget>

class GitToolsModel;
class QListView;

// The History tab: the recent commits of HEAD, subject over short hash, author and date; rows
// cannot be selected. "No commits yet" lies over an empty list once the model is not working.
class GitHistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit GitHistoryTab(GitToolsModel &model, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QWidget *emptyPlaceholder() const { return m_empty; }

private:
    void showCommits();
    void showPlaceholder();

    GitToolsModel &m_model;
    GitRecordListModel<GitCommit> *m_rows;
    QListView *m_list;
    QWidget *m_empty;
};
