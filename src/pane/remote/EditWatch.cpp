/*
 * Lets a watch coroutine sleep or wait for an answer and be woken early. The timer, an answer and
 * a cancellation all emit the same signal, so a woken waiter reads the stored flags to learn what
 * happened.
 */
#include "pane/remote/EditWatch.h"

#include "remote/SFTPConnectionManager.h"

#include <QCoroSignal>

EditWatch::EditWatch(SFTPConnectionManager &connections)
    : m_connections(&connections)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, &EditWatch::woke);
    // Queued: woken inside the manager's destructor, the watch would end, and could be deleted,
    // in the middle of it.
    QObject::connect(&connections, &QObject::destroyed, this, &EditWatch::cancel, Qt::QueuedConnection);
}

void EditWatch::cancel()
{
    // Set before the signal, because a waiter may resume inside the emit and reads the flag at
    // once.
    m_cancelled = true;
    m_timer.stop();
    Q_EMIT woke();
}

bool EditWatch::isCancelled() const
{
    return m_cancelled || !m_connections;
}

SFTPConnectionManager &EditWatch::connections() const
{
    return SFTPConnectionManager::live(m_connections);
}

QCoro::Task<bool> EditWatch::sleep(std::chrono::milliseconds duration)
{
    if (isCancelled())
        co_return false;
    m_timer.start(duration);
    co_await qCoro(this, &EditWatch::woke);
    co_return !isCancelled();
}

QCoro::Task<std::optional<RemoteEditConflictChoice>> EditWatch::waitForAnswer()
{
    // Clears what an earlier question left behind, so an answer counts only if it arrives after
    // this point.
    m_answered = false;
    m_answer.reset();
    // The signal alone does not mean an answer, so the flags are tested again after each wake-up.
    while (!isCancelled() && !m_answered)
        co_await qCoro(this, &EditWatch::woke);
    co_return isCancelled() ? std::nullopt : m_answer;
}

void EditWatch::answer(std::optional<RemoteEditConflictChoice> choice)
{
    m_answered = true;
    m_answer = choice;
    Q_EMIT woke();
}
