#include "pane/remote/EditWatch.h"

#include <QCoroSignal>

EditWatch::EditWatch()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, &EditWatch::woke);
}

void EditWatch::cancel()
{
    m_cancelled = true;
    m_timer.stop();
    Q_EMIT woke();
}

QCoro::Task<bool> EditWatch::sleep(std::chrono::milliseconds duration)
{
    if (m_cancelled)
        co_return false;
    m_timer.start(duration);
    co_await qCoro(this, &EditWatch::woke);
    co_return !m_cancelled;
}

QCoro::Task<std::optional<RemoteEditConflictChoice>> EditWatch::waitForAnswer()
{
    m_answered = false;
    m_answer.reset();
    while (!m_cancelled && !m_answered)
        co_await qCoro(this, &EditWatch::woke);
    co_return m_cancelled ? std::nullopt : m_answer;
}

void EditWatch::answer(std::optional<RemoteEditConflictChoice> choice)
{
    m_answered = true;
    m_answer = choice;
    Q_EMIT woke();
}
