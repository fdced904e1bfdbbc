#pragma once

#include "core/FileOperationActivity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>

class UndoCenter;

// What `ProgressCenter::begin` hands an operation: the identity of its own activity and its own
// cancel flag. Copyable; `isCancelled` may be read from any thread.
class ProgressHandle {
public:
    ProgressHandle() = default;
    QUuid id() const { return m_id; }
    bool isValid() const { return !m_id.isNull(); }
    bool isCancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

private:
    friend class ProgressCenter;
    QUuid m_id;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// The one place where file operations report progress. Several operations may run at once (the
// queue runs up to three): each has its own activity and cancel flag, and update, finish, retry
// and cancel act on that activity only. The overlay fields (label, counts, bytes) show the newest
// running activity; after the last one finishes they keep the finished one's figures until the
// next begin. The recent list holds at most 20 activities, newest first. GUI thread only, except
// `ProgressHandle::isCancelled`.
class ProgressCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString label READ labelText NOTIFY changed)
    Q_PROPERTY(QString completionMessage READ completionMessageText NOTIFY changed)
    Q_PROPERTY(bool canUndoCompletion READ canUndoCompletion NOTIFY changed)

public:
    static constexpr int maximumActivities = 20;
    using Clock = std::function<MonotonicTime()>;

    explicit ProgressCenter(
        UndoCenter &undo, std::chrono::milliseconds dismissDelay, Clock clock = {}, QObject *parent = nullptr);
    static ProgressCenter &shared();

    // Reporting, in this order: begin; per item read the handle's cancel flag, then update; at the
    // end the undo step, registerRetry when items failed, and finish last.
    ProgressHandle begin(const QString &title, int totalCount, std::optional<qint64> totalBytes);
    void update(const ProgressHandle &handle, int completed, int total, const std::optional<QString> &detail,
        std::optional<int> succeeded = {}, std::optional<int> failed = {}, std::optional<qint64> completedBytes = {});
    // `undoStepID` is the id the undo centre gave the operation's step (0: nothing to undo).
    // A handle that already finished is ignored: an operation completes once.
    void finish(
        const ProgressHandle &handle, const QString &message, int succeeded, int failed, quint64 undoStepID = 0);
    void registerRetry(const ProgressHandle &handle, std::function<void()> action);

    // Cancel of the overlay (the activity it shows) and of one row of the operation centre.
    void requestCancellation();
    void requestCancellation(const QUuid &activityID);
    // Runs the retry action once: the activity's Retry is disarmed before the action runs.
    void retry(const QUuid &activityID);
    // Undoes the activity's own step only while it is the newest in the undo history; answers once
    // the step's work is done.
    QCoro::Task<bool> undoActivity(QUuid activityID);
    // Whether `undoActivity` would run: the activity offers Undo, its step is on top and no step runs.
    bool canUndoActivity(const QUuid &activityID) const;
    QCoro::Task<bool> undoCompletion();
    void dismissCompletion();
    void clearFinishedActivities();

    bool isRunning() const { return !m_running.isEmpty(); }
    bool isVisible() const { return isRunning() || m_completionMessage.has_value(); }
    const std::optional<QString> &label() const { return m_label; }
    QString labelText() const { return m_label.value_or(QString()); }
    const std::optional<QString> &detail() const { return m_detail; }
    std::optional<double> fraction() const;
    int completedCount() const { return m_completedCount; }
    int totalCount() const { return m_totalCount; }
    int succeededCount() const { return m_succeededCount; }
    int failedCount() const { return m_failedCount; }
    qint64 completedBytes() const { return m_completedBytes; }
    std::optional<qint64> totalBytes() const { return m_totalBytes; }
    const std::optional<QDateTime> &startedAt() const { return m_startedAt; }
    const std::optional<QString> &completionMessage() const { return m_completionMessage; }
    QString completionMessageText() const { return m_completionMessage.value_or(QString()); }
    bool canUndoCompletion() const { return m_canUndoCompletion; }
    // The activity the completion message is about, while one is offered.
    std::optional<QUuid> completionActivityID() const
    {
        return m_completionMessage ? std::optional(m_completionActivityID) : std::nullopt;
    }
    const QList<FileOperationActivity> &activities() const { return m_activities; }
    std::optional<FileOperationActivity> activity(const QUuid &id) const;
    // The activity the overlay shows: the newest running one.
    std::optional<QUuid> shownActivityID() const;

    std::optional<QString> countText() const;
    std::optional<QString> byteProgressText() const;
    std::optional<QString> transferRateText() const;
    std::optional<QString> remainingTimeText() const;
    // The localised "About <duration> remaining" of `seconds`.
    static QString remainingText(double seconds);
    MonotonicTime now() const { return m_clock(); }

Q_SIGNALS:
    void changed();
    // The list changed, or the undo history did (which rows may offer Undo).
    void activitiesChanged();

private:
    struct Running {
        FileOperationActivity activity;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    Running *running(const QUuid &id);
    FileOperationActivity *listed(const QUuid &id);
    void showNewestRunning();

    UndoCenter &m_undo;
    Clock m_clock;
    QTimer m_dismissTimer;

    std::optional<QString> m_label;
    std::optional<QString> m_detail;
    int m_completedCount = 0;
    int m_totalCount = 0;
    int m_succeededCount = 0;
    int m_failedCount = 0;
    qint64 m_completedBytes = 0;
    std::optional<qint64> m_totalBytes;
    std::optional<QDateTime> m_startedAt;
    MonotonicTime m_startedMonotonic;
    std::optional<QString> m_completionMessage;
    bool m_canUndoCompletion = false;
    QUuid m_completionActivityID;

    QList<FileOperationActivity> m_activities; // newest first
    QList<Running> m_running; // in begin order, newest last; survives the list trim
    QHash<QUuid, std::function<void()>> m_retryActions;
};
