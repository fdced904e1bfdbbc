#pragma once

#include "git/GitFileChange.h"
#include "git/GitRecordListModel.h"

#include <QWidget>

#include <functional>

class GitToolsModel;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The Changes tab: the changed files with their badges, the selected file's diff, Stage, Unstage,
// Discard and the commit row. It keeps nothing: the rows follow the snapshot (updated in place, so
// the selection and the scroll stay), the list's selection is the model's set of paths both ways,
// and every change of that set loads the diff. "Discard" only asks the window to confirm.
class GitChangesTab : public QWidget {
    Q_OBJECT
public:
    GitChangesTab(GitToolsModel &model, std::function<void()> confirmDiscard, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QPushButton *stageButton() const { return m_stage; }
    QPushButton *unstageButton() const { return m_unstage; }
    QPushButton *discardButton() const { return m_discard; }
    QPushButton *commitButton() const { return m_commit; }
    QPlainTextEdit *diffView() const { return m_diff; }
    QPlainTextEdit *commitMessageEdit() const { return m_message; }
    QProgressBar *busyIndicator() const { return m_busy; }

private:
    QWidget *buildChangesColumn();
    QWidget *buildDiffColumn();
    QWidget *buildCommitRow();
    void showChanges();
    void showSelection();
    void takeSelectionFromList();
    void updateControls();

    GitToolsModel &m_model;
    std::function<void()> m_confirmDiscard;
    GitRecordListModel<GitFileChange> *m_rows = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_stage = nullptr;
    QPushButton *m_unstage = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_commit = nullptr;
    QPlainTextEdit *m_diff = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QProgressBar *m_busy = nullptr;
    bool m_showingSelection = false;
};
