/*
 * Keeps sentences until they are dismissed and signals each change; m_unread has no lock, so other
 * threads reach it through onGuiThread().
 */
#include "platform/UnreadNotices.h"

#include <QCoreApplication>

UnreadNotices::UnreadNotices()
{
    // Made first by a write or the start's clearing on another thread, perhaps.
    if (const QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

std::optional<QString> UnreadNotices::notice() const
{
    if (m_unread.isEmpty())
        return std::nullopt;
    return m_unread.join(QLatin1Char('\n'));
}

void UnreadNotices::dismissNotice()
{
    if (m_unread.isEmpty())
        return;
    m_unread.clear();
    Q_EMIT noticeChanged();
}

void UnreadNotices::add(const QStringList &sentences)
{
    if (sentences.isEmpty())
        return;
    m_unread += sentences;
    Q_EMIT noticeChanged();
}

void UnreadNotices::onGuiThread(std::function<void()> change)
{
    // Queued even when the caller is already on the GUI thread, so the change never runs inside
    // the call that posts it.
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

#include "moc_UnreadNotices.cpp"
