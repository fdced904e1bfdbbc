#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>

enum class QueuedOperationState { queued, running };

struct QueuedFileOperation {
    QUuid id;
    QString title;
    QDateTime submittedAt;
    bool allowsConcurrentExecution = false;
    QueuedOperationState state = QueuedOperationState::queued;
};

class FileOperationQueue;

// Hands a queue place back exactly once: when called, or when the last copy is destroyed without
// having been called (the work threw, or dropped it). Copies share one state. Calling it from a
// worker thread posts the release to the GUI thread; releasing after the queue is gone does nothing.
class FileOperationCompletion {
public:
    FileOperationCompletion() = default;
    void operator()() const;

private:
    friend class FileOperationQueue;
    struct State;
    FileOperationCompletion(FileOperationQueue *queue, const QUuid &id);
    std::shared_ptr<State> m_state;
};

// Decides when a submitted file operation may start: in submission order (as changed by moves),
// up to three that allow concurrent execution at once, an exclusive one only alone, and nothing
// new while paused. Cancel and move act on the entry as it is in the queue now, never on the
// caller's copy. GUI thread only.
class FileOperationQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY changed)
    Q_PROPERTY(int queuedCount READ queuedCount NOTIFY changed)
    Q_PROPERTY(int runningCount READ runningCount NOTIFY changed)

public:
    // The starter begins the work (as a rule it starts a background task and returns at once) and
    // keeps the completion until the work has ended.
    using Starter = std::function<void(FileOperationCompletion)>;
    static constexpr int maximumConcurrentOperations = 3;

    explicit FileOperationQueue(QObject *parent = nullptr);
    static FileOperationQueue &shared();

    void enqueue(const QString &title, bool allowsConcurrentExecution, Starter starter);
    void startEligibleOperations();
    void cancel(const QUuid &id);
    void move(const QUuid &id, bool up);
    // The queue card's Pause/Resume button.
    void togglePaused();

    const QList<QueuedFileOperation> &operations() const { return m_operations; }
    bool isPaused() const { return m_paused; }
    // Setting false alone starts nothing; Resume (togglePaused) also starts what may start.
    void setPaused(bool paused);
    int queuedCount() const;
    int runningCount() const;

Q_SIGNALS:
    void changed();

private:
    friend class FileOperationCompletion;
    void operationFinished(const QUuid &id);
    int nextStartableIndex() const;
    int indexOf(const QUuid &id) const;

    QList<QueuedFileOperation> m_operations;
    QHash<QUuid, Starter> m_starters;
    bool m_paused = false;
};
