#pragma once

#include <QWidget>

#include <functional>

class GitElidedLabel;
class GitSymbolLabel;
class GitToolsModel;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The git window's header over a repository: the branch with its upstream and the commits ahead
// and behind, the work tree's path, the operation in progress (a button that asks to abort it) or
// else the count of conflicts, the count of changes and "Refresh". The window puts its Close
// button at the end of closeSlot().
class GitRepositoryHeader : public QWidget {
    Q_OBJECT
public:
    GitRepositoryHeader(GitToolsModel &model, std::function<void()> confirmAbortOperation, QWidget *parent = nullptr);

    QHBoxLayout *closeSlot() const { return m_row; }
    QLabel *branchLabel() const { return m_branch; }
    QLabel *upstreamLabel() const { return m_upstream; }
    GitSymbolLabel *aheadLabel() const { return m_ahead; }
    GitSymbolLabel *behindLabel() const { return m_behind; }
    GitElidedLabel *pathLabel() const { return m_path; }
    QPushButton *operationButton() const { return m_operation; }
    GitSymbolLabel *conflictsLabel() const { return m_conflicts; }
    QLabel *changesLabel() const { return m_changes; }
    QPushButton *refreshButton() const { return m_refresh; }

private:
    void showSnapshot();

    GitToolsModel &m_model;
    QHBoxLayout *m_row;
    QLabel *m_branch;
    QLabel *m_upstream;
    GitSymbolLabel *m_ahead;
    GitSymbolLabel *m_behind;
    GitElidedLabel *m_path;
    QPushButton *m_operation;
    GitSymbolLabel *m_conflicts;
    QLabel *m_changes;
    QPushButton *m_refresh;
};
