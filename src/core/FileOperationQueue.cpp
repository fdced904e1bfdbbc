/*
 * Runs submitted file operations under a limit on how many work at once. enqueue stores an entry
 * in m_operations and its starter in m_starters under the same id, then startEligibleOperations
 * launches whatever nextStartableIndex permits. Each starter receives a FileOperationCompletion,
 * whose release leads to operationFinished; that removes the entry and starts the next ones.
 * Starters and `changed` receivers can call back into the queue, so list positions are looked up
 * afresh after they have run.
 */
#include "core/FileOperationQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>

// The state shared by the copies of one completion. It keeps the queue's thread separately, so
// that a worker can compare threads without touching a queue that may be gone.
struct FileOperationCompletion::State {
    QPointer<FileOperationQueue> queue;
    QThread *queueThread = nullptr;
    QUuid id;
    std::atomic<bool> released { false };

    void release()
    {
        // The atomic exchange lets one caller through even when two threads release together; the
        // destructor's later call then finds true and returns.
        if (released.exchange(true))
            return;
        if (QThread::currentThread() == queueThread) {
            if (queue)
                queue->operationFinished(id);
            return;
        }
        // Another thread: the queue is only touched on its own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [queue = queue, id = id] {
                // The lambda holds its own copies because the State may be destroyed before the
                // event loop gets here. It runs on the application object's thread, so the queue
                // has to live there too.
                if (queue)
                    queue->operationFinished(id);
            },
            Qt::QueuedConnection);
    }

    ~State() { release(); }
};

FileOperationCompletion::FileOperationCompletion(FileOperationQueue *queue, const QUuid &id)
    : m_state(std::make_shared<State>())
{
    m_state->queue = queue;
    m_state->queueThread = queue->thread();
    m_state->id = id;
}

void FileOperationCompletion::operator()() const
{
    // A default-constructed completion has no state, and calling it does nothing.
    if (m_state)
        m_state->release();
}

FileOperationQueue::FileOperationQueue(QObject *parent)
    : QObject(parent)
{
}

FileOperationQueue &FileOperationQueue::shared()
{
    // Created on first use and not deleted, so no destructor runs at program exit.
    static FileOperationQueue *instance = new FileOperationQueue;
    return *instance;
}

void FileOperationQueue::enqueue(const QString &title, bool allowsConcurrentExecution, Starter starter)
{
    QueuedFileOperation entry;
    entry.id = QUuid::createUuid();
    entry.title = title;
    entry.submittedAt = QDateTime::currentDateTime();
    entry.allowsConcurrentExecution = allowsConcurrentExecution;
    m_operations.append(entry);
    // The starter must be in place before anything can start the entry: an entry found without one
    // is discarded as empty.
    m_starters.insert(entry.id, std::move(starter));
    Q_EMIT changed();
    startEligibleOperations();
}

void FileOperationQueue::startEligibleOperations()
{
    if (m_paused)
        return;
    // The index is computed anew each round, since a starter may finish at once, enqueue more or
    // move entries.
    for (int index = nextStartableIndex(); index >= 0; index = nextStartableIndex()) {
        const QUuid id = m_operations[index].id;
        Starter starter = m_starters.take(id);
        if (!starter) {
            m_operations.removeAt(index);
            Q_EMIT changed();
            continue;
        }
        // Marked running before the starter is called, so that a nested call counts this place as
        // taken and does not pick the entry again.
        m_operations[index].state = QueuedOperationState::running;
        Q_EMIT changed();
        // A starter that throws has dropped its completion by the time the exception arrives here,
        // so its place is already handed back; the exception must not escape into the event loop.
        try {
            starter(FileOperationCompletion(this, id));
        } catch (const std::exception &error) {
            qWarning("A queued file operation failed to start: %s", error.what());
        }
        // The starter or a receiver of `changed` may have paused the queue meanwhile.
        if (m_paused)
            return;
    }
}

// Gives the position of the entry that may start now, or -1. Only the first queued entry is
// considered: with two concurrent operations running and an exclusive one next, the result is -1
// even if a concurrent one waits behind it. Otherwise later submissions could keep the exclusive
// one waiting forever.
int FileOperationQueue::nextStartableIndex() const
{
    int running = 0;
    for (const QueuedFileOperation &entry : m_operations) {
        if (entry.state != QueuedOperationState::running)
            continue;
        if (!entry.allowsConcurrentExecution)
            return -1;
        ++running;
    }
    for (int i = 0; i < m_operations.size(); ++i) {
        const QueuedFileOperation &candidate = m_operations[i];
        if (candidate.state != QueuedOperationState::queued)
            continue;
        if (candidate.allowsConcurrentExecution)
            return running < maximumConcurrentOperations ? i : -1;
        return running == 0 ? i : -1;
    }
    return -1;
}

void FileOperationQueue::cancel(const QUuid &id)
{
    const int index = indexOf(id);
    if (index < 0 || m_operations[index].state != QueuedOperationState::queued)
        return;
    // Only a queued entry gets this far, so its starter has not run and is dropped together with
    // it.
    m_operations.removeAt(index);
    m_starters.remove(id);
    Q_EMIT changed();
}

void FileOperationQueue::move(const QUuid &id, bool up)
{
    const int index = indexOf(id);
    if (index < 0 || m_operations[index].state != QueuedOperationState::queued)
        return;
    const int target = up ? index - 1 : index + 1;
    if (target < 0 || target >= m_operations.size())
        return;
    // Running entries stay ahead of the queued ones: with R running and A, B queued, B can move
    // above A, but A cannot move above R.
    if (m_operations[target].state != QueuedOperationState::queued)
        return;
    m_operations.swapItemsAt(index, target);
    Q_EMIT changed();
}

void FileOperationQueue::togglePaused()
{
    if (m_paused) {
        // Must come before the start, which returns at once while m_paused is set.
        setPaused(false);
        startEligibleOperations();
    } else {
        setPaused(true);
    }
}

void FileOperationQueue::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

int FileOperationQueue::queuedCount() const
{
    return int(std::count_if(m_operations.begin(), m_operations.end(),
        [](const QueuedFileOperation &e) { return e.state == QueuedOperationState::queued; }));
}

int FileOperationQueue::runningCount() const
{
    // There are two states, so what is not queued is running, paused or not.
    return int(m_operations.size()) - queuedCount();
}

void FileOperationQueue::operationFinished(const QUuid &id)
{
    // Removal goes by id because the position may have changed since the start; the freed place is
    // then offered to the next entry.
    m_operations.removeIf([&](const QueuedFileOperation &e) { return e.id == id; });
    Q_EMIT changed();
    startEligibleOperations();
}

int FileOperationQueue::indexOf(const QUuid &id) const
{
    for (int i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i].id == id)
            return i;
    }
    return -1;
}

#include "moc_FileOperationQueue.cpp"
