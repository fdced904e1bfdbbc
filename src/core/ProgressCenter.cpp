/*
 * Each operation is held as an entry in `m_running`, which carries its cancel flag, and as a row
 * in `m_activities`, the bounded list for display. `begin` creates both, `update` and
 * `requestCancellation` write to both, and `finish` drops the entry and leaves the final row
 * behind. The overlay fields are a further copy, refreshed from the newest running entry by
 * `showNewestRunning`. Retry actions wait in a hash under the activity's id, and undo is passed on
 * to the undo centre by step id. A handle whose entry is gone is ignored by `update`, `finish` and
 * `registerRetry`.
 */
#include "core/ProgressCenter.h"

#include "core/CoreTimeLimits.h"
#include "core/UndoCenter.h"

ProgressCenter::ProgressCenter(UndoCenter &undo, std::chrono::milliseconds dismissDelay, Clock clock, QObject *parent)
    : QObject(parent)
    , m_undo(undo)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setTimerType(Qt::PreciseTimer);
    m_dismissTimer.setInterval(dismissDelay);
    connect(&m_dismissTimer, &QTimer::timeout, this, &ProgressCenter::dismissCompletion);
    // A change of the undo history alters what `canUndoActivity` answers without touching a row,
    // so views of the list must ask again.
    connect(&m_undo, &UndoCenter::stacksChanged, this, &ProgressCenter::activitiesChanged);
}

ProgressCenter &ProgressCenter::shared()
{
    static ProgressCenter *instance = new ProgressCenter(UndoCenter::shared(), CoreTimeLimits::completionDismissDelay);
    return *instance;
}

ProgressHandle ProgressCenter::begin(const QString &title, int totalCount, std::optional<qint64> totalBytes)
{
    // The new operation takes the overlay over: the last completion message goes now, and with it
    // the timer that would have dismissed it.
    m_dismissTimer.stop();
    m_completionMessage.reset();
    m_canUndoCompletion = false;
    m_completionActivityID = QUuid();

    FileOperationActivity activity;
    activity.id = QUuid::createUuid();
    activity.title = title;
    activity.startedAt = QDateTime::currentDateTime();
    activity.startedMonotonic = m_clock();
    activity.totalCount = totalCount;
    activity.totalBytes = totalBytes;

    ProgressHandle handle;
    handle.m_id = activity.id;
    handle.m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // The entry and every copy of the handle share one flag, so a cancel stored here is seen by
    // the operation through its handle.
    m_running.append(Running { activity, handle.m_cancelled });

    m_activities.prepend(activity);
    // This may drop the row of an operation that still runs, when 20 newer ones have begun. Its
    // entry in `m_running` stays, so updates, cancel and `finish` still work; `listed` then gives
    // null.
    while (m_activities.size() > maximumActivities)
        m_activities.removeLast();

    showNewestRunning();
    Q_EMIT activitiesChanged();
    Q_EMIT changed();
    return handle;
}

void ProgressCenter::update(const ProgressHandle &handle, int completed, int total,
    const std::optional<QString> &detail, std::optional<int> succeeded, std::optional<int> failed,
    std::optional<qint64> completedBytes)
{
    // Null once the operation has finished, so a late update cannot overwrite the final figures.
    Running *entry = running(handle.id());
    if (!entry)
        return;
    const auto apply = [&](FileOperationActivity &activity) {
        activity.completedCount = completed;
        activity.totalCount = total;
        activity.detail = detail;
        // Counts and bytes that are not given keep their last value, while `detail` above is
        // replaced each time: passing none clears it.
        if (succeeded)
            activity.succeededCount = *succeeded;
        if (failed)
            activity.failedCount = *failed;
        if (completedBytes)
            activity.completedBytes = *completedBytes;
    };
    apply(entry->activity);
    if (FileOperationActivity *row = listed(handle.id())) {
        apply(*row);
        Q_EMIT activitiesChanged();
    }
    showNewestRunning();
    Q_EMIT changed();
}

void ProgressCenter::finish(
    const ProgressHandle &handle, const QString &message, int succeeded, int failed, quint64 undoStepID)
{
    Running *entry = running(handle.id());
    if (!entry)
        return;
    const QUuid id = handle.id();
    const bool cancelled = entry->cancelled->load();

    // A copy, because removing the entry from `m_running` below leaves `entry` dangling.
    FileOperationActivity done = entry->activity;
    // The total is left as it was: 7 succeeded and 1 failed of 10 end as 8 of 10.
    done.completedCount = succeeded + failed;
    done.succeededCount = succeeded;
    done.failedCount = failed;
    // A requested cancel outranks failures: an operation with two failed items and its flag set
    // ends as cancelled.
    done.state = cancelled ? FileOperationActivityState::cancelled
        : failed > 0       ? FileOperationActivityState::failed
                           : FileOperationActivityState::completed;
    done.completionMessage = message;
    done.finishedAt = QDateTime::currentDateTime();
    done.canUndo = undoStepID != 0;
    done.undoStepID = undoStepID;
    // The action must be registered by now: `registerRetry` ignores an operation that has left
    // `m_running`.
    done.canRetry = failed >= 1 && !cancelled && m_retryActions.contains(id);
    if (failed == 0 || cancelled)
        m_retryActions.remove(id);

    // Must come before `showNewestRunning`, which would otherwise pick this operation again, and
    // before the signals, whose receivers may read `isRunning`.
    m_running.removeIf([&](const Running &r) { return r.activity.id == id; });
    if (FileOperationActivity *row = listed(id))
        *row = done;

    // The overlay keeps the finished figures only when nothing else runs.
    m_label.reset();
    m_detail.reset();
    m_completedCount = done.completedCount;
    m_totalCount = done.totalCount;
    m_succeededCount = succeeded;
    m_failedCount = failed;
    m_completedBytes = done.completedBytes;
    m_totalBytes = done.totalBytes;
    m_startedAt = done.startedAt;
    m_startedMonotonic = done.startedMonotonic;
    // When another operation runs, its figures replace the ones just set; when none does, this
    // changes nothing and the finished figures stay, without a label.
    showNewestRunning();

    m_completionMessage = message;
    m_canUndoCompletion = done.canUndo;
    m_completionActivityID = id;
    // Starting a timer that already runs begins its interval anew, so after two quick finishes the
    // second message gets its full time.
    m_dismissTimer.start();
    Q_EMIT activitiesChanged();
    Q_EMIT changed();
}

void ProgressCenter::registerRetry(const ProgressHandle &handle, std::function<void()> action)
{
    if (running(handle.id()))
        m_retryActions.insert(handle.id(), std::move(action));
}

void ProgressCenter::requestCancellation()
{
    if (const auto id = shownActivityID())
        requestCancellation(*id);
}

void ProgressCenter::requestCancellation(const QUuid &activityID)
{
    Running *entry = running(activityID);
    if (!entry)
        return;
    // Only a request: the activity counts as running until its operation calls `finish`, which
    // reads this flag for the final state.
    entry->cancelled->store(true);
    entry->activity.cancellationRequested = true;
    if (FileOperationActivity *row = listed(activityID))
        row->cancellationRequested = true;
    Q_EMIT activitiesChanged();
    Q_EMIT changed();
}

void ProgressCenter::retry(const QUuid &activityID)
{
    FileOperationActivity *row = listed(activityID);
    if (!row || !row->canRetry)
        return;
    row->canRetry = false;
    // Taken out of the hash before it runs: the action may call `begin`, which changes
    // `m_activities` and can leave `row` dangling, so `row` is not used after this.
    const std::function<void()> action = m_retryActions.take(activityID);
    Q_EMIT activitiesChanged();
    if (action)
        action();
}

// The id is taken by value because the coroutine suspends, and a reference to the caller's id
// could be gone when it resumes.
QCoro::Task<bool> ProgressCenter::undoActivity(QUuid activityID)
{
    const FileOperationActivity *row = listed(activityID);
    if (!row || !row->canUndo)
        co_return false;
    // When the step is refused or fails, the row keeps its Undo.
    if (!co_await m_undo.undoStep(row->undoStepID))
        co_return false;
    // The list may have changed while the step ran (a retry, a new activity): look the row up again.
    if (FileOperationActivity *again = listed(activityID))
        again->canUndo = false;
    Q_EMIT activitiesChanged();
    // Another operation may have finished during the undo; its message is left standing.
    if (activityID == m_completionActivityID)
        dismissCompletion();
    co_return true;
}

bool ProgressCenter::canUndoActivity(const QUuid &activityID) const
{
    const std::optional<FileOperationActivity> row = activity(activityID);
    // `canUndo` is asked first, because `constLast` must not be called on an empty stack.
    return row && row->canUndo && m_undo.canUndo() && m_undo.undoStack().constLast().id == row->undoStepID;
}

QCoro::Task<bool> ProgressCenter::undoCompletion()
{
    if (!m_canUndoCompletion)
        co_return false;
    co_return co_await undoActivity(m_completionActivityID);
}

void ProgressCenter::dismissCompletion()
{
    m_dismissTimer.stop();
    m_completionMessage.reset();
    m_canUndoCompletion = false;
    m_completionActivityID = QUuid();
    // Without a start time `transferRateText` and `remainingTimeText` answer none. While something
    // runs it belongs to that operation and must stay.
    if (!isRunning())
        m_startedAt.reset();
    Q_EMIT changed();
}

void ProgressCenter::clearFinishedActivities()
{
    m_activities.removeIf(
        [](const FileOperationActivity &a) { return a.state != FileOperationActivityState::running; });
    // A running operation may have lost its row to the trim, so its action is kept for `finish` to
    // find. Actions of finished rows, cleared now or trimmed earlier, are released here.
    for (auto it = m_retryActions.begin(); it != m_retryActions.end();) {
        if (listed(it.key()) || running(it.key()))
            ++it;
        else
            it = m_retryActions.erase(it);
    }
    Q_EMIT activitiesChanged();
}

std::optional<double> ProgressCenter::fraction() const
{
    // A total of 0 gives no fraction, which also avoids the division by zero; 3 of 12 gives 0.25.
    if (!isRunning() || m_totalCount <= 0)
        return std::nullopt;
    return double(m_completedCount) / double(m_totalCount);
}

std::optional<FileOperationActivity> ProgressCenter::activity(const QUuid &id) const
{
    for (const FileOperationActivity &a : m_activities) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

std::optional<QUuid> ProgressCenter::shownActivityID() const
{
    if (m_running.isEmpty())
        return std::nullopt;
    return m_running.last().activity.id;
}

std::optional<QString> ProgressCenter::countText() const
{
    if (m_totalCount < 1)
        return std::nullopt;
    return tr("%1 of %2").arg(m_completedCount).arg(m_totalCount);
}

std::optional<QString> ProgressCenter::byteProgressText() const
{
    return ProgressTexts::byteProgressText(m_completedBytes, m_totalBytes);
}

std::optional<QString> ProgressCenter::transferRateText() const
{
    // The wall clock start only tells whether there is something to measure; the rate itself is
    // counted from the monotonic start.
    if (!m_startedAt)
        return std::nullopt;
    return ProgressTexts::transferRateText(m_completedBytes, m_startedMonotonic, m_clock());
}

std::optional<QString> ProgressCenter::remainingTimeText() const
{
    if (!m_startedAt)
        return std::nullopt;
    const auto seconds = ProgressTexts::remainingSeconds(m_completedBytes, m_totalBytes, m_startedMonotonic, m_clock());
    if (!seconds)
        return std::nullopt;
    return remainingText(*seconds);
}

QString ProgressCenter::remainingText(double seconds)
{
    return tr("About %1 remaining").arg(ProgressTexts::durationText(seconds));
}

// The pointer holds only until `m_running` next changes.
ProgressCenter::Running *ProgressCenter::running(const QUuid &id)
{
    for (Running &r : m_running) {
        if (r.activity.id == id)
            return &r;
    }
    return nullptr;
}

// Null is an ordinary answer here, as the row may have been trimmed or cleared. The pointer holds
// only until `m_activities` next changes.
FileOperationActivity *ProgressCenter::listed(const QUuid &id)
{
    for (FileOperationActivity &a : m_activities) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

// With nothing running the fields are left alone; `finish` relies on this to keep its figures on
// show.
void ProgressCenter::showNewestRunning()
{
    if (m_running.isEmpty())
        return;
    const FileOperationActivity &shown = m_running.last().activity;
    m_label = shown.title;
    m_detail = shown.detail;
    m_completedCount = shown.completedCount;
    m_totalCount = shown.totalCount;
    m_succeededCount = shown.succeededCount;
    m_failedCount = shown.failedCount;
    m_completedBytes = shown.completedBytes;
    m_totalBytes = shown.totalBytes;
    m_startedAt = shown.startedAt;
    m_startedMonotonic = shown.startedMonotonic;
}

#include "moc_ProgressCenter.cpp"
