#pragma once

#include "git/GitIgnoreFile.h"
#include "git/GitRecords.h"
#include "git/GitRepositorySnapshot.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The state and operations of the git window for the folder it was opened on: the snapshot of the
// work tree holding it, the branch, history, stash and remote lists with their selections, the
// selected changes and their diff, the inputs, the .gitignore text, the working flags and the last
// error. Every operation marks the model working, shows a failure as `errorMessage` and reloads
// everything afterwards; a successful one shows itself only through the reloaded lists and the
// cleared input.
//
// Nothing here refuses overlapping requests (the window disables its controls while working).
// Reloads are not serialized: a reload whose snapshot another one replaced drops its lists. Every
// task holds the model weakly and runs to its end; once the model is gone it publishes nothing.
// Only the diff load is cancelled, by the next one. GUI thread only.
class GitToolsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl location READ location CONSTANT)
    Q_PROPERTY(std::optional<GitRepositorySnapshot> snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<GitBranch> branches READ branches NOTIFY branchesChanged)
    Q_PROPERTY(QList<GitCommit> commits READ commits NOTIFY commitsChanged)
    Q_PROPERTY(QList<GitStash> stashes READ stashes NOTIFY stashesChanged)
    Q_PROPERTY(QList<GitRemote> remotes READ remotes NOTIFY remotesChanged)
    Q_PROPERTY(
        QString selectedBranchName READ selectedBranchName WRITE setSelectedBranchName NOTIFY selectedBranchNameChanged)
    Q_PROPERTY(
        QString selectedRemoteName READ selectedRemoteName WRITE setSelectedRemoteName NOTIFY selectedRemoteNameChanged)
    Q_PROPERTY(QString selectedStashReference READ selectedStashReference WRITE setSelectedStashReference NOTIFY
            selectedStashReferenceChanged)
    Q_PROPERTY(QSet<QString> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString diffText READ diffText NOTIFY diffTextChanged)
    Q_PROPERTY(QString commitMessage READ commitMessage WRITE setCommitMessage NOTIFY commitMessageChanged)
    Q_PROPERTY(QString newBranchName READ newBranchName WRITE setNewBranchName NOTIFY newBranchNameChanged)
    Q_PROPERTY(QString stashMessage READ stashMessage WRITE setStashMessage NOTIFY stashMessageChanged)
    Q_PROPERTY(QString newRemoteName READ newRemoteName WRITE setNewRemoteName NOTIFY newRemoteNameChanged)
    Q_PROPERTY(QString newRemoteURL READ newRemoteURL WRITE setNewRemoteURL NOTIFY newRemoteURLChanged)
    Q_PROPERTY(QString gitIgnoreText READ gitIgnoreText WRITE setGitIgnoreText NOTIFY gitIgnoreTextChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isSavingGitIgnore READ isSavingGitIgnore NOTIFY isSavingGitIgnoreChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // The history's length.
    static constexpr int historyLimit = 80;

    // Loads nothing: the window calls refresh() when it comes on screen.
    explicit GitToolsModel(const QUrl &location, QObject *parent = nullptr);
    ~GitToolsModel() override;

    const QUrl &location() const { return m_location; }
    const std::optional<GitRepositorySnapshot> &snapshot() const { return m_snapshot; }
    const QList<GitBranch> &branches() const { return m_branches; }
    const QList<GitCommit> &commits() const { return m_commits; }
    const QList<GitStash> &stashes() const { return m_stashes; }
    const QList<GitRemote> &remotes() const { return m_remotes; }
    const QString &selectedBranchName() const { return m_selectedBranchName; }
    const QString &selectedRemoteName() const { return m_selectedRemoteName; }
    const QString &selectedStashReference() const { return m_selectedStashReference; }
    const QSet<QString> &selection() const { return m_selection; }
    const QString &diffText() const { return m_diffText; }
    const QString &commitMessage() const { return m_commitMessage; }
    const QString &newBranchName() const { return m_newBranchName; }
    const QString &stashMessage() const { return m_stashMessage; }
    const QString &newRemoteName() const { return m_newRemoteName; }
    const QString &newRemoteURL() const { return m_newRemoteURL; }
    const QString &gitIgnoreText() const { return m_gitIgnoreText; }
    bool isWorking() const { return m_isWorking; }
    bool isSavingGitIgnore() const { return m_isSavingGitIgnore; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    void setSelectedBranchName(const QString &name);
    void setSelectedRemoteName(const QString &name);
    void setSelectedStashReference(const QString &reference);
    void setSelection(const QSet<QString> &paths);
    void setCommitMessage(const QString &message);
    void setNewBranchName(const QString &name);
    void setStashMessage(const QString &message);
    void setNewRemoteName(const QString &name);
    void setNewRemoteURL(const QString &url);
    void setGitIgnoreText(const QString &text);
    // The window's alert, dismissed.
    void clearErrorMessage();

    // The snapshot's changes in path order; none without a snapshot.
    QList<GitFileChange> changes() const;
    // The changes whose paths are selected, in the order of changes().
    QList<GitFileChange> selectedChanges() const;
    bool canStageSelection() const;
    bool canUnstageSelection() const;
    bool canDiscardSelection() const;
    bool canCommit() const;
    std::optional<GitBranch> selectedBranch() const;
    std::optional<GitRemote> selectedRemote() const;
    std::optional<GitStash> selectedStash() const;

    // Reads the snapshot, then the four lists side by side, then the .gitignore; resets the branch
    // and remote selections, keeps the selected stash (found by its commit, wherever it moved; none
    // once it is gone) and only the selected paths that are still changed.
    void refresh();
    // The diff of the one selected change, or the select-one text.
    void loadDiff();
    // The inputs from the selected remote, if any.
    void fillRemoteFields();
    // Writes `gitIgnoreText` over the top-level .gitignore, never over one that could not be read,
    // nor over another version than the one read or last saved ("“.gitignore” changed on disk
    // since it was opened.").
    void saveGitIgnore();
    // Clones into `destinationPath`, then reloads `location` (not the clone).
    void clone(const QString &source, const QString &destinationPath);
    void initializeRepository();

    void stageSelection();
    void unstageSelection();
    void discardSelection();
    void commit();
    void createBranch();
    void switchToSelectedBranch();
    void mergeSelectedBranch();
    void deleteSelectedBranch();
    void pushStash();
    void applySelectedStash();
    void dropSelectedStash();
    void pull();
    void fetchSelectedRemote();
    void pushToSelectedRemote();
    void removeSelectedRemote();
    void addRemote();
    void updateSelectedRemoteURL();
    void abortOperation();

Q_SIGNALS:
    void snapshotChanged();
    void branchesChanged();
    void commitsChanged();
    void stashesChanged();
    void remotesChanged();
    void selectedBranchNameChanged();
    void selectedRemoteNameChanged();
    void selectedStashReferenceChanged();
    void selectionChanged();
    void diffTextChanged();
    void commitMessageChanged();
    void newBranchNameChanged();
    void stashMessageChanged();
    void newRemoteNameChanged();
    void newRemoteURLChanged();
    void gitIgnoreTextChanged();
    void isWorkingChanged();
    void isSavingGitIgnoreChanged();
    void errorMessageChanged();

private:
    struct DiffTask {
        bool cancelled = false;
    };
    // The four list reads of a reload.
    struct ListLoads {
        QCoro::Task<QList<GitBranch>> branches;
        QCoro::Task<QList<GitCommit>> commits;
        QCoro::Task<QList<GitStash>> stashes;
        QCoro::Task<QList<GitRemote>> remotes;
    };
    using SuccessStep = void (GitToolsModel::*)(const QString &);
    using BranchOperation = QCoro::Task<> (*)(const QString &, const GitRepositorySnapshot &);
    using StashOperation = QCoro::Task<> (*)(const GitStash &, const GitRepositorySnapshot &);
    using ChangesOperation = QCoro::Task<> (*)(const QList<GitFileChange> &, const GitRepositorySnapshot &);
    using RemoteOperation = std::function<QCoro::Task<>(const GitRemote &, const GitRepositorySnapshot &)>;

    // Whether a selected change meets `predicate`.
    template<typename Predicate> bool anySelectedChange(Predicate predicate) const;
    void runOnSelectedChanges(ChangesOperation operation);
    void runOnSelectedBranch(BranchOperation operation);
    void runOnSelectedStash(StashOperation operation);
    // Selects the selected stash where the new list has it, or none; the newest when none was.
    void followSelectedStash();
    void runOnSelectedRemote(const RemoteOperation &operation, SuccessStep onSuccess = nullptr);
    // The operation has captured its arguments and started; `onSuccess` (may be null) clears one
    // input.
    void runGitOperation(QCoro::Task<> operation, SuccessStep onSuccess = nullptr);
    QCoro::Task<> loadGitIgnore(const GitRepositorySnapshot &snapshot);
    void publishLists(
        QList<GitBranch> branches, QList<GitCommit> commits, QList<GitStash> stashes, QList<GitRemote> remotes);

    void setSnapshot(std::optional<GitRepositorySnapshot> snapshot);
    void setDiffText(const QString &text);
    void setIsWorking(bool working);
    void setIsSavingGitIgnore(bool saving);
    void setErrorMessage(const QString &message);
    template<typename T> void assign(T &field, T value, void (GitToolsModel::*changed)());

    static ListLoads startListLoads(const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> reload(QPointer<GitToolsModel> self, QUrl location);
    static QCoro::Task<> finishOperation(QPointer<GitToolsModel> self, QCoro::Task<> operation, SuccessStep onSuccess);
    static QCoro::Task<> finishOutsideRepository(QPointer<GitToolsModel> self, QCoro::Task<> operation, bool isClone);
    static QCoro::Task<> finishDiff(
        QPointer<GitToolsModel> self, std::shared_ptr<DiffTask> task, QCoro::Task<QString> diff, QString path);
    static QCoro::Task<> finishGitIgnoreLoad(QPointer<GitToolsModel> self, QCoro::Task<GitIgnoreRead> read, QUrl root);
    static QCoro::Task<> finishGitIgnoreSave(
        QPointer<GitToolsModel> self, QCoro::Task<SidecarWrite::FileVersion> write, QUrl root);

    const QUrl m_location;
    std::optional<GitRepositorySnapshot> m_snapshot;
    QList<GitBranch> m_branches;
    QList<GitCommit> m_commits;
    QList<GitStash> m_stashes;
    QList<GitRemote> m_remotes;
    QString m_selectedBranchName;
    QString m_selectedRemoteName;
    QString m_selectedStashReference;
    // The selected stash's commit: its reference is a position, which other stashes shift.
    QString m_selectedStashHash;
    QSet<QString> m_selection;
    QString m_diffText;
    QString m_commitMessage;
    QString m_newBranchName;
    QString m_stashMessage;
    QString m_newRemoteName;
    QString m_newRemoteURL;
    QString m_gitIgnoreText;
    std::optional<QString> m_gitIgnoreReadFailure; // of the text now shown
    std::optional<SidecarWrite::FileVersion> m_gitIgnoreVersion; // of the file as last read or saved
    bool m_isWorking = false;
    bool m_isSavingGitIgnore = false;
    std::optional<QString> m_errorMessage;
    std::shared_ptr<DiffTask> m_diffTask;
};
