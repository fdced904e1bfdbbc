/*
 * Holds the state behind the git tools and runs the git commands that change it. Most setters go
 * through assign, which signals only real changes. Commands that need a repository go through
 * runGitOperation, which marks the model as working, awaits git and then reloads. A reload
 * publishes the snapshot first, then the lists, the ignore file's text and the diff. Whatever has
 * to wait runs in coroutines that hold a QPointer to the model, and they test it after a wait
 * before they touch the model, which may have been destroyed meanwhile.
 */
#include "git/GitToolsModel.h"

#include "git/GitCommands.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"

#include <QCoroTimer>

#include <cerrno>
#include <exception>

namespace {

QString selectOneText()
{
    return GitToolsModel::tr("Select one changed file to view its diff.");
}

// The user-facing text of what an awaited task threw.
QString gitFailureText(const std::exception &error)
{
    // Casting the address yields null for other exception types, where casting a reference would
    // throw.
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->message();
    return QString::fromUtf8(error.what());
}

// A list that fails to load comes back empty, so one failing command stops neither the other reads
// nor the reload. The task is taken by value and so lives in this coroutine's frame while it is
// awaited.
template<typename T> QCoro::Task<QList<T>> listOrEmpty(QCoro::Task<QList<T>> load)
{
    try {
        co_return co_await std::move(load);
    } catch (const std::exception &) {
        co_return QList<T> {};
    }
}

QString gitIgnorePath(const GitRepositorySnapshot &snapshot)
{
    return snapshot.rootPath() + QStringLiteral("/.gitignore");
}

} // namespace

// Reads nothing: there is no snapshot until a refresh() has loaded one. Cloning and initializing
// work without it, the other commands return early.
GitToolsModel::GitToolsModel(const QUrl &location, QObject *parent)
    : QObject(parent)
    , m_location(location)
    , m_diffText(selectOneText())
    , m_newRemoteName(QStringLiteral("origin"))
{
}

GitToolsModel::~GitToolsModel() = default;

// An equal value is neither stored nor signalled, which ends the loop between a widget and the
// model when the widget writes back what it was just sent. The field is set before the signal, so
// slots read the new value.
template<typename T> void GitToolsModel::assign(T &field, T value, void (GitToolsModel::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void GitToolsModel::setSelectedBranchName(const QString &name)
{
    assign(m_selectedBranchName, name, &GitToolsModel::selectedBranchNameChanged);
}

void GitToolsModel::setSelectedRemoteName(const QString &name)
{
    assign(m_selectedRemoteName, name, &GitToolsModel::selectedRemoteNameChanged);
}

// References such as stash@{0} are positions and pass to another stash when one is pushed or
// dropped. The hash is therefore stored beside the reference to say which stash was meant. A
// reference that is not in the list leaves the hash empty.
void GitToolsModel::setSelectedStashReference(const QString &reference)
{
    // The hash is settled before assign signals, because listeners call selectedStash(), which
    // compares it.
    m_selectedStashHash.clear();
    for (const GitStash &stash : std::as_const(m_stashes)) {
        if (stash.reference == reference) {
            m_selectedStashHash = stash.hash;
            break;
        }
    }
    assign(m_selectedStashReference, reference, &GitToolsModel::selectedStashReferenceChanged);
}

// Keeps the selection on the same stash after the list was read again. If the selected stash@{0}
// became stash@{1} because another was pushed, its hash is found there and the reference follows.
// If the hash is gone, the empty reference deselects and the setter clears the hash too, so the
// next reload picks the newest stash again.
void GitToolsModel::followSelectedStash()
{
    // Nothing selected yet: the newest stash is.
    if (m_selectedStashHash.isEmpty()) {
        setSelectedStashReference(m_stashes.isEmpty() ? QString() : m_stashes.first().reference);
        return;
    }
    QString reference;
    for (const GitStash &stash : std::as_const(m_stashes)) {
        if (stash.hash == m_selectedStashHash) {
            reference = stash.reference;
            break;
        }
    }
    setSelectedStashReference(reference);
}

void GitToolsModel::setSelection(const QSet<QString> &paths)
{
    assign(m_selection, paths, &GitToolsModel::selectionChanged);
}

void GitToolsModel::setCommitMessage(const QString &message)
{
    assign(m_commitMessage, message, &GitToolsModel::commitMessageChanged);
}

void GitToolsModel::setNewBranchName(const QString &name)
{
    assign(m_newBranchName, name, &GitToolsModel::newBranchNameChanged);
}

void GitToolsModel::setStashMessage(const QString &message)
{
    assign(m_stashMessage, message, &GitToolsModel::stashMessageChanged);
}

void GitToolsModel::setNewRemoteName(const QString &name)
{
    assign(m_newRemoteName, name, &GitToolsModel::newRemoteNameChanged);
}

void GitToolsModel::setNewRemoteURL(const QString &url)
{
    assign(m_newRemoteURL, url, &GitToolsModel::newRemoteURLChanged);
}

void GitToolsModel::setGitIgnoreText(const QString &text)
{
    assign(m_gitIgnoreText, text, &GitToolsModel::gitIgnoreTextChanged);
}

void GitToolsModel::clearErrorMessage()
{
    assign(m_errorMessage, std::optional<QString>(), &GitToolsModel::errorMessageChanged);
}

void GitToolsModel::setSnapshot(std::optional<GitRepositorySnapshot> snapshot)
{
    // Snapshots are not compared: every reload publishes what it read.
    m_snapshot = std::move(snapshot);
    Q_EMIT snapshotChanged();
}

void GitToolsModel::setDiffText(const QString &text)
{
    assign(m_diffText, text, &GitToolsModel::diffTextChanged);
}

void GitToolsModel::setIsWorking(bool working)
{
    assign(m_isWorking, working, &GitToolsModel::isWorkingChanged);
}

void GitToolsModel::setIsSavingGitIgnore(bool saving)
{
    assign(m_isSavingGitIgnore, saving, &GitToolsModel::isSavingGitIgnoreChanged);
}

void GitToolsModel::setErrorMessage(const QString &message)
{
    // A repeated failure is shown again.
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

QList<GitFileChange> GitToolsModel::changes() const
{
    return m_snapshot ? m_snapshot->changes() : QList<GitFileChange> {};
}

// The result is in snapshot order, since the set of paths has none. Selected paths that the
// snapshot lacks are left out.
QList<GitFileChange> GitToolsModel::selectedChanges() const
{
    QList<GitFileChange> selected;
    if (m_selection.isEmpty() || !m_snapshot)
        return selected;
    for (const GitFileChange &change : m_snapshot->changes()) {
        if (m_selection.contains(change.path))
            selected.append(change);
    }
    return selected;
}

template<typename Predicate> bool GitToolsModel::anySelectedChange(Predicate predicate) const
{
    // Asked on every selection and state change: no list of the selected changes is built, and
    // the first match ends the search.
    if (m_selection.isEmpty() || !m_snapshot)
        return false;
    const QList<GitFileChange> &changes = m_snapshot->changes();
    // The predicate only looks at status letters, so it runs before the set lookup, which has to
    // hash the path.
    return std::any_of(changes.cbegin(), changes.cend(),
        [&](const GitFileChange &change) { return predicate(change) && m_selection.contains(change.path); });
}

// A blank work tree letter means that the file equals its staged state, which leaves nothing to
// stage. One fitting change in the selection is enough.
bool GitToolsModel::canStageSelection() const
{
    return anySelectedChange(
        [](const GitFileChange &change) { return change.isUntracked() || change.workTreeStatus != QChar(u' '); });
}

bool GitToolsModel::canUnstageSelection() const
{
    return anySelectedChange([](const GitFileChange &change) { return change.isStaged(); });
}

// Same test as for staging: a change that is only in the index does not qualify.
bool GitToolsModel::canDiscardSelection() const
{
    return canStageSelection();
}

bool GitToolsModel::canCommit() const
{
    return m_snapshot && m_snapshot->hasStagedChanges() && !m_commitMessage.trimmed().isEmpty();
}

std::optional<GitBranch> GitToolsModel::selectedBranch() const
{
    for (const GitBranch &branch : m_branches) {
        if (branch.name == m_selectedBranchName)
            return branch;
    }
    return std::nullopt;
}

std::optional<GitRemote> GitToolsModel::selectedRemote() const
{
    for (const GitRemote &remote : m_remotes) {
        if (remote.name == m_selectedRemoteName)
            return remote;
    }
    return std::nullopt;
}

// Both reference and hash must match. Between the publishing of a new list and
// followSelectedStash(), the old reference may already name another stash; the hash then differs
// and none is returned, so apply and drop cannot hit the wrong one.
std::optional<GitStash> GitToolsModel::selectedStash() const
{
    for (const GitStash &stash : m_stashes) {
        if (stash.reference == m_selectedStashReference)
            return stash.hash == m_selectedStashHash ? std::optional(stash) : std::nullopt;
    }
    return std::nullopt;
}

// The task is not awaited: QCoro starts it at once and the event loop carries it on after its
// first wait. The flag is set beforehand so that the controls are off from the start.
void GitToolsModel::refresh()
{
    setIsWorking(true);
    reload(this, m_location);
}

GitToolsModel::ListLoads GitToolsModel::startListLoads(const GitRepositorySnapshot &snapshot)
{
    // Started together, so the four reads run side by side.
    return { listOrEmpty(GitCommands::listBranches(snapshot)),
        listOrEmpty(GitCommands::loadHistory(snapshot, historyLimit)), listOrEmpty(GitCommands::listStashes(snapshot)),
        listOrEmpty(GitCommands::listRemotes(snapshot)) };
}

QCoro::Task<> GitToolsModel::reload(QPointer<GitToolsModel> self, QUrl location)
{
    // The lists are read once the snapshot is published, never beside its status: four more git
    // runs competing with it for the processors delayed the rows.
    std::optional<GitRepositorySnapshot> snapshot;
    try {
        // The window reads its changes as a list, never by path: indexing 20,000 paths would only
        // delay the rows.
        snapshot = co_await GitRepositorySnapshot::loadWithoutIndexes(location);
    } catch (const std::exception &error) {
        // The previous snapshot, lists and selections stay.
        if (self) {
            self->setErrorMessage(gitFailureText(error));
            self->setIsWorking(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    self->setSnapshot(snapshot);
    // Read through the snapshot's own list: a loop over the copy changes() returns would detach it,
    // copying 20,000 records before the rows are drawn.
    QSet<QString> stillChanged;
    // Selected paths that are no longer changed are dropped: with a and b selected, committing b
    // leaves a.
    if (snapshot && !self->m_selection.isEmpty()) {
        for (const GitFileChange &change : snapshot->changes()) {
            if (self->m_selection.contains(change.path))
                stillChanged.insert(change.path);
        }
    }
    self->setSelection(stillChanged);
    // The location lies in no work tree, so everything taken from an earlier repository is
    // emptied. The stash setter clears the remembered hash as well.
    if (!snapshot) {
        self->publishLists({}, {}, {}, {});
        self->setSelectedBranchName({});
        self->setSelectedRemoteName({});
        self->setSelectedStashReference({});
        self->m_gitIgnoreReadFailure.reset();
        self->m_gitIgnoreVersion.reset();
        self->setGitIgnoreText({});
        self->setIsWorking(false);
        // Without a snapshot this only cancels a pending diff and puts the hint text back.
        self->loadDiff();
        co_return;
    }

    // After the event loop has drawn the new rows: four git starts would compete with that paint.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The tasks work on this coroutine's own snapshot, which outlives the waits even if the
    // model's is replaced. All four are started before the first is awaited, and none needs a try
    // because listOrEmpty absorbs the failures.
    ListLoads lists = startListLoads(*snapshot);
    QList<GitBranch> branches = co_await std::move(lists.branches);
    QList<GitCommit> commits = co_await std::move(lists.commits);
    QList<GitStash> stashes = co_await std::move(lists.stashes);
    QList<GitRemote> remotes = co_await std::move(lists.remotes);

    // A later reload has replaced the snapshot: it finishes the work.
    if (!self || !self->m_snapshot || self->m_snapshot->rootURL() != snapshot->rootURL())
        co_return;
    self->publishLists(std::move(branches), std::move(commits), std::move(stashes), std::move(remotes));
    QString current;
    for (const GitBranch &branch : self->m_branches) {
        if (branch.isCurrent) {
            current = branch.name;
            break;
        }
    }
    // If no branch is marked as current the first one is taken; without branches the name stays
    // empty.
    if (current.isEmpty() && !self->m_branches.isEmpty())
        current = self->m_branches.first().name;
    self->setSelectedBranchName(current);
    // Each reload that gets here puts the branch and remote selections back to these defaults;
    // only the stash selection follows its record.
    self->setSelectedRemoteName(self->m_remotes.isEmpty() ? QString() : self->m_remotes.first().name);
    self->followSelectedStash();
    // Working until the editor's text is the file's: what is typed earlier would be replaced.
    co_await self->loadGitIgnore(*snapshot);
    if (!self)
        co_return;
    self->setIsWorking(false);
    // The diff is read again even for an unchanged selection, since the file's content may have
    // changed.
    self->loadDiff();
}

// Lists with equal contents send no signal, so a reload that found nothing new leaves the views
// alone. They are replaced one after another: a slot on branchesChanged still sees the old stashes
// and remotes.
void GitToolsModel::publishLists(
    QList<GitBranch> branches, QList<GitCommit> commits, QList<GitStash> stashes, QList<GitRemote> remotes)
{
    assign(m_branches, std::move(branches), &GitToolsModel::branchesChanged);
    assign(m_commits, std::move(commits), &GitToolsModel::commitsChanged);
    assign(m_stashes, std::move(stashes), &GitToolsModel::stashesChanged);
    assign(m_remotes, std::move(remotes), &GitToolsModel::remotesChanged);
}

void GitToolsModel::loadDiff()
{
    // The flag does not stop the running diff; it makes finishDiff drop the result when it
    // arrives.
    if (m_diffTask)
        m_diffTask->cancelled = true;
    // The changes are read until a second selected one is found: a selection of all is decided
    // by its first two rows.
    std::optional<GitFileChange> selected;
    bool several = false;
    if (m_snapshot && !m_selection.isEmpty()) {
        for (const GitFileChange &change : m_snapshot->changes()) {
            if (!m_selection.contains(change.path))
                continue;
            // True at the second match, when the first is already stored. With a and b selected, a
            // is kept, b sets this and the loop ends.
            several = selected.has_value();
            if (several)
                break;
            selected = change;
        }
    }
    if (!selected || several) {
        setDiffText(selectOneText());
        return;
    }
    setDiffText(tr("Loading diff…"));
    // Each request gets its own flag. The earlier coroutine still shares the old object, so
    // replacing it here does not revive that request.
    m_diffTask = std::make_shared<DiffTask>();
    finishDiff(this, m_diffTask, GitCommands::diff(*selected, *m_snapshot), selected->path);
}

QCoro::Task<> GitToolsModel::finishDiff(
    QPointer<GitToolsModel> self, std::shared_ptr<DiffTask> task, QCoro::Task<QString> diff, QString path)
{
    QString text;
    try {
        text = co_await std::move(diff);
        // The selection is compared as well, because it may have changed without loadDiff() having
        // run again. The diff is shown only while its file is the sole selected path.
        if (task->cancelled || !self || self->m_selection != QSet<QString> { path })
            co_return;
        if (text.isEmpty())
            text = GitCommands::tr("No textual diff is available for this item.");
    } catch (const std::exception &error) {
        if (task->cancelled || !self)
            co_return;
        // The failure takes the place of the diff and does not go to the error message.
        text = gitFailureText(error);
    }
    self->setDiffText(text);
}

// With nothing selected both fields keep what was typed. A remote without a fetch address empties
// the URL field.
void GitToolsModel::fillRemoteFields()
{
    const std::optional<GitRemote> remote = selectedRemote();
    if (!remote)
        return;
    setNewRemoteName(remote->name);
    setNewRemoteURL(remote->fetchURL.value_or(QString()));
}

// Path and root are copied out of the snapshot before this returns, so the reference need not
// outlive the call.
QCoro::Task<> GitToolsModel::loadGitIgnore(const GitRepositorySnapshot &snapshot)
{
    return finishGitIgnoreLoad(
        this, awaitDetached([path = gitIgnorePath(snapshot)] { return readGitIgnoreFile(path); }), snapshot.rootURL());
}

QCoro::Task<> GitToolsModel::finishGitIgnoreLoad(
    QPointer<GitToolsModel> self, QCoro::Task<GitIgnoreRead> read, QUrl root)
{
    GitIgnoreRead result = co_await std::move(read);
    // Text read for a repository that is no longer shown is dropped.
    if (!self || !self->m_snapshot || self->m_snapshot->rootURL() != root)
        co_return;
    // Failure and version belong to the same read as the text and are stored before its signal, so
    // a slot that saves would already use the matching pair.
    self->m_gitIgnoreReadFailure = std::move(result.failure);
    self->m_gitIgnoreVersion = result.version;
    self->setGitIgnoreText(result.text);
}

void GitToolsModel::saveGitIgnore()
{
    if (!m_snapshot)
        return;
    if (m_gitIgnoreReadFailure) {
        // The editor shows nothing of a file it could not read; saving would replace it with that.
        setErrorMessage(
            tr("“.gitignore” was not saved, because it could not be read: %1").arg(*m_gitIgnoreReadFailure));
        return;
    }
    setIsSavingGitIgnore(true);
    // Path, bytes and version are copied into the closure, so typing or a reload during the write
    // does not alter what is written. The version tells which state of the file the text is based
    // on.
    finishGitIgnoreSave(this,
        awaitDetached([path = gitIgnorePath(*m_snapshot), bytes = m_gitIgnoreText.toUtf8(), read = m_gitIgnoreVersion] {
            return writeGitIgnoreFile(path, bytes, read);
        }),
        m_snapshot->rootURL());
}

QCoro::Task<> GitToolsModel::finishGitIgnoreSave(
    QPointer<GitToolsModel> self, QCoro::Task<SidecarWrite::FileVersion> write, QUrl root)
{
    std::optional<QString> failure;
    std::optional<SidecarWrite::FileVersion> written;
    try {
        written = co_await std::move(write);
    } catch (const std::exception &error) {
        failure = gitFailureText(error);
    }
    if (!self)
        co_return;
    // A save right after this one writes over what this one wrote, not over what was read before.
    if (written && self->m_snapshot && self->m_snapshot->rootURL() == root)
        self->m_gitIgnoreVersion = written;
    // Cleared after a failure too, or the editor would stay in its saving state. Success ends in a
    // full reload, since new ignore rules change which files git reports as untracked.
    self->setIsSavingGitIgnore(false);
    if (failure)
        self->setErrorMessage(*failure);
    else
        self->refresh();
}

void GitToolsModel::clone(const QString &source, const QString &destinationPath)
{
    setIsWorking(true);
    finishOutsideRepository(this, GitCommands::clone(source, destinationPath), true);
}

void GitToolsModel::initializeRepository()
{
    setIsWorking(true);
    finishOutsideRepository(this, GitCommands::initializeRepository(m_location.toLocalFile()), false);
}

// Serves the commands that have no snapshot to work in. A failure ends here without a reload,
// unlike in finishOperation.
QCoro::Task<> GitToolsModel::finishOutsideRepository(
    QPointer<GitToolsModel> self, QCoro::Task<> operation, bool isClone)
{
    std::optional<QString> failure;
    try {
        co_await std::move(operation);
    } catch (const std::exception &error) {
        failure = gitFailureText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        self->setErrorMessage(*failure);
        self->setIsWorking(false);
        co_return;
    }
    // After a clone the flag drops and refresh() raises it again, so listeners see two changes.
    // After initializing it stays set without a gap.
    if (isClone)
        self->setIsWorking(false);
    self->refresh();
}

// The operation is already running when it arrives, as QCoro tasks start on creation; the flag
// follows in the same turn of the event loop. The success step is a setter, or null if there is no
// field to clear.
void GitToolsModel::runGitOperation(QCoro::Task<> operation, SuccessStep onSuccess)
{
    setIsWorking(true);
    finishOperation(this, std::move(operation), onSuccess);
}

QCoro::Task<> GitToolsModel::finishOperation(
    QPointer<GitToolsModel> self, QCoro::Task<> operation, SuccessStep onSuccess)
{
    std::optional<QString> failure;
    try {
        co_await std::move(operation);
    } catch (const std::exception &error) {
        failure = gitFailureText(error);
    }
    if (!self)
        co_return;
    // The success step receives an empty string and so clears the field that was used, such as the
    // commit message; after a failure the text stays for another try. The reload follows in both
    // cases, because a failed command can still change the work tree, as a merge that stops at
    // conflicts does.
    if (failure)
        self->setErrorMessage(*failure);
    else if (onSuccess)
        (self.data()->*onSuccess)(QString());
    // isWorking stays set through the reload, which clears it.
    self->refresh();
}

void GitToolsModel::runOnSelectedChanges(ChangesOperation operation)
{
    if (!m_snapshot)
        return;
    runGitOperation(operation(selectedChanges(), *m_snapshot));
}

void GitToolsModel::runOnSelectedBranch(BranchOperation operation)
{
    const std::optional<GitBranch> branch = selectedBranch();
    // The current branch is refused for all callers: switching to it or merging it into itself
    // achieves nothing, and git does not delete a checked-out branch.
    if (!m_snapshot || !branch || branch->isCurrent)
        return;
    runGitOperation(operation(branch->name, *m_snapshot));
}

// selectedStash() has compared the hash by now, and the whole record is handed on, so the
// operation has the hash as well as the reference.
void GitToolsModel::runOnSelectedStash(StashOperation operation)
{
    const std::optional<GitStash> stash = selectedStash();
    if (!m_snapshot || !stash)
        return;
    runGitOperation(operation(*stash, *m_snapshot));
}

void GitToolsModel::runOnSelectedRemote(const RemoteOperation &operation, SuccessStep onSuccess)
{
    const std::optional<GitRemote> remote = selectedRemote();
    if (!m_snapshot || !remote)
        return;
    runGitOperation(operation(*remote, *m_snapshot), onSuccess);
}

void GitToolsModel::stageSelection()
{
    runOnSelectedChanges(&GitCommands::stage);
}

void GitToolsModel::unstageSelection()
{
    runOnSelectedChanges(&GitCommands::unstage);
}

void GitToolsModel::discardSelection()
{
    runOnSelectedChanges(&GitCommands::discard);
}

// Git gets the trimmed message, the same form canCommit() tests. Whether something is staged is
// tested only there.
void GitToolsModel::commit()
{
    const QString message = m_commitMessage.trimmed();
    if (!m_snapshot || message.isEmpty())
        return;
    runGitOperation(GitCommands::commit(message, *m_snapshot), &GitToolsModel::setCommitMessage);
}

void GitToolsModel::createBranch()
{
    if (!m_snapshot)
        return;
    runGitOperation(GitCommands::createBranch(m_newBranchName, *m_snapshot), &GitToolsModel::setNewBranchName);
}

void GitToolsModel::switchToSelectedBranch()
{
    runOnSelectedBranch(&GitCommands::switchBranch);
}

void GitToolsModel::mergeSelectedBranch()
{
    runOnSelectedBranch(&GitCommands::mergeBranch);
}

void GitToolsModel::deleteSelectedBranch()
{
    runOnSelectedBranch(&GitCommands::deleteBranch);
}

void GitToolsModel::pushStash()
{
    // An unchanged tree gives git nothing to stash. The message is optional and not tested.
    if (!m_snapshot || m_snapshot->changes().isEmpty())
        return;
    runGitOperation(GitCommands::pushStash(m_stashMessage, *m_snapshot), &GitToolsModel::setStashMessage);
}

void GitToolsModel::applySelectedStash()
{
    runOnSelectedStash(&GitCommands::applyStash);
}

void GitToolsModel::dropSelectedStash()
{
    runOnSelectedStash(&GitCommands::dropStash);
}

void GitToolsModel::pull()
{
    // Without an upstream git would not know what to pull from.
    if (!m_snapshot || !m_snapshot->upstream())
        return;
    runGitOperation(GitCommands::pull(*m_snapshot));
}

void GitToolsModel::fetchSelectedRemote()
{
    // The command takes only the remote's name, so the closure picks it from the record;
    // removeRemote takes the record and is passed directly.
    runOnSelectedRemote([](const GitRemote &remote, const GitRepositorySnapshot &snapshot) {
        return GitCommands::fetch(remote.name, snapshot);
    });
}

void GitToolsModel::pushToSelectedRemote()
{
    runOnSelectedRemote([](const GitRemote &remote, const GitRepositorySnapshot &snapshot) {
        return GitCommands::push(remote.name, snapshot);
    });
}

void GitToolsModel::removeSelectedRemote()
{
    runOnSelectedRemote(&GitCommands::removeRemote);
}

void GitToolsModel::addRemote()
{
    if (!m_snapshot)
        return;
    // Success clears the address only; the name stays until it is typed over or a newly selected
    // remote fills it.
    runGitOperation(
        GitCommands::addRemote(m_newRemoteName, m_newRemoteURL, *m_snapshot), &GitToolsModel::setNewRemoteURL);
}

// The name field is not read here, so editing it does not rename the remote. The address is copied
// when the command starts.
void GitToolsModel::updateSelectedRemoteURL()
{
    runOnSelectedRemote(
        [url = m_newRemoteURL](const GitRemote &remote, const GitRepositorySnapshot &snapshot) {
            return GitCommands::setRemoteURL(remote, url, snapshot);
        },
        &GitToolsModel::setNewRemoteURL);
}

void GitToolsModel::abortOperation()
{
    // The operation is an optional inside an optional snapshot, and both are dereferenced below.
    // What gets aborted is the operation found when the snapshot was read.
    if (!m_snapshot || !m_snapshot->operation())
        return;
    runGitOperation(GitCommands::abortOperation(*m_snapshot->operation(), *m_snapshot));
}
