/*
 * Turns each refresh request into a delayed read whose result goes through setGitSnapshot, which
 * stores it and signals. refreshGitStatus gives the coroutine a RefreshTask they both hold, so
 * cancelling is a flag that the coroutine reads when it resumes. Before it publishes, mayPublish
 * compares that task with the pane's current token and folder.
 */
#include "git/PaneGitStatus.h"

#include <QPointer>

#include <QCoroTimer>

PaneGitStatus::PaneGitStatus(LocationSource location, SnapshotLoader loader, QObject *parent)
    : QObject(parent)
    , m_location(std::move(location))
    , m_loader(std::move(loader))
{
}

// The task in flight is released, not cancelled: it finds the pane gone and drops its result.
PaneGitStatus::~PaneGitStatus() = default;

void PaneGitStatus::refreshGitStatus()
{
    const Location here = m_location();
    if (here.isRemoteLocation || here.showingThisPC) {
        cancelTask();
        m_gitStatusTask.reset();
        setGitSnapshot(std::nullopt);
        return;
    }
    // Flag the old task before its pointer is replaced below; afterwards the pane can no longer
    // reach it.
    cancelTask();
    ++m_gitStatusToken;
    m_gitStatusTask = std::make_shared<RefreshTask>(RefreshTask { here.currentURL, m_gitStatusToken });
    runRefresh(QPointer<PaneGitStatus>(this), m_gitStatusTask, m_loader, m_refreshDelay);
}

void PaneGitStatus::clearSnapshot()
{
    setGitSnapshot(std::nullopt);
}

std::optional<GitFileChange> PaneGitStatus::gitChange(const QUrl &itemURL) const
{
    if (!m_gitSnapshot)
        return std::nullopt;
    return m_gitSnapshot->changeForURL(itemURL);
}

void PaneGitStatus::cancelTask()
{
    if (m_gitStatusTask)
        m_gitStatusTask->cancelled = true;
}

void PaneGitStatus::setGitSnapshot(std::optional<GitRepositorySnapshot> snapshot)
{
    m_gitSnapshot = std::move(snapshot);
    Q_EMIT gitSnapshotChanged();
}

bool PaneGitStatus::mayPublish(const RefreshTask &task) const
{
    return !task.cancelled && m_gitStatusToken == task.token && m_location().currentURL == task.folder;
}

// Static and by value: the coroutine can outlive the pane, so it must not depend on the pane's
// members.
QCoro::Task<> PaneGitStatus::runRefresh(QPointer<PaneGitStatus> self, std::shared_ptr<RefreshTask> task,
    SnapshotLoader loader, std::chrono::milliseconds delay)
{
    std::optional<GitRepositorySnapshot> snapshot;
    try {
        co_await QCoro::sleepFor(delay);
        // A refresh superseded during the delay ends here, before the loader is called.
        if (task->cancelled)
            co_return;
        snapshot = co_await loader(task->folder);
    } catch (...) {
        // A failed read publishes "no badges" below, if this refresh is still current.
        snapshot.reset();
    }
    if (!self || !self->mayPublish(*task))
        co_return;
    // Reset first, so slots of gitSnapshotChanged already see no refresh in flight.
    self->m_gitStatusTask.reset();
    self->setGitSnapshot(std::move(snapshot));
}

#include "moc_PaneGitStatus.cpp"
