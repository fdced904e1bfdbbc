#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class GitBranchesTab;
class GitChangesTab;
class GitCloneSheet;
class GitHistoryTab;
class GitIgnoreTab;
class GitNoRepositoryView;
class GitRepositoryHeader;
class GitStashTab;
class GitSyncTab;
class GitToolsModel;
class QMessageBox;
class QPushButton;
class QStackedWidget;

// The tabs of the git window, in the picker's order.
enum class GitToolTab { changes, history, branches, sync, stash, ignore };

// The questions the git window asks before an action that changes or loses work.
enum class GitConfirmation { initialize, discard, deleteBranch, dropStash, abortOperation, removeRemote };

// The git window over the main window, for the repository that holds `location`. It owns one
// GitToolsModel for its whole life and shows the model's state: the header and the tabs while
// there is a snapshot, else the no-repository state. The window itself holds only the shown tab;
// its questions ask before the model acts on its own selection, and the model's failures show in
// one alert, "Git", whose dismissal clears them.
//
// Loads the repository when it is built and each time it comes on screen again; calls
// `onRepositoryChanged` each time it is hidden, however it was closed (the pane reloads).
class GitToolsView : public QDialog {
    Q_OBJECT
public:
    GitToolsView(const QUrl &location, std::function<void()> onRepositoryChanged, QWidget *parent = nullptr);
    ~GitToolsView() override;

    // Opens the window window-modal over `parent`; it deletes itself when closed.
    static GitToolsView *present(QWidget *parent, const QUrl &location, std::function<void()> onRepositoryChanged);

    GitToolsModel &model() const { return *m_model; }
    GitToolTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(GitToolTab tab);
    // The header and tabs are shown (a snapshot is there), not the no-repository state.
    bool showsRepository() const;

    // Asks the question; its confirming button calls the model once.
    void confirm(GitConfirmation confirmation);
    void showCloneSheet();

    QPushButton *tabButton(GitToolTab tab) const;
    QPushButton *closeButton() const { return m_close; }
    GitRepositoryHeader *header() const { return m_header; }
    GitNoRepositoryView *noRepositoryView() const { return m_noRepository; }
    GitChangesTab *changesTab() const { return m_changes; }
    // The other tabs are made when first selected or asked for: the changes show sooner.
    GitHistoryTab *historyTab();
    GitBranchesTab *branchesTab();
    GitSyncTab *syncTab();
    GitStashTab *stashTab();
    GitIgnoreTab *ignoreTab();
    QMessageBox *alert() const;
    // The question on screen, if any.
    QMessageBox *confirmation() const;
    GitCloneSheet *cloneSheet() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildRepositoryView();
    QWidget *buildPicker(QWidget *parent);
    QWidget *tabPage(GitToolTab tab);
    void showContent();
    void showError();

    GitToolsModel *m_model;
    std::function<void()> m_onRepositoryChanged;
    GitToolTab m_selectedTab = GitToolTab::changes;
    QStackedWidget *m_content = nullptr;
    QStackedWidget *m_tabs = nullptr;
    QWidget *m_repositoryView = nullptr;
    GitRepositoryHeader *m_header = nullptr;
    GitNoRepositoryView *m_noRepository = nullptr;
    QWidget *m_noRepositoryPage = nullptr;
    QWidget *m_closeCorner = nullptr;
    GitChangesTab *m_changes = nullptr;
    GitHistoryTab *m_history = nullptr;
    GitBranchesTab *m_branches = nullptr;
    GitSyncTab *m_sync = nullptr;
    GitStashTab *m_stash = nullptr;
    GitIgnoreTab *m_ignore = nullptr;
    QList<QPushButton *> m_tabButtons;
    QPushButton *m_close = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_confirmation;
    QPointer<GitCloneSheet> m_cloneSheet;
    bool m_onScreen = false;
    bool m_loadedForFirstShow = false;
};
