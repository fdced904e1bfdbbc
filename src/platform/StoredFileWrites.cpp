#include "platform/StoredFileWrites.h"

#include <QCoreApplication>

StoredFileWrites &StoredFileWrites::shared()
{
    static StoredFileWrites *instance = [] {
        auto *writes = new StoredFileWrites;
        // First asked for by a write, perhaps: its reports still land on the GUI thread.
        if (const QCoreApplication *application = QCoreApplication::instance())
            writes->moveToThread(application->thread());
        return writes;
    }();
    return *instance;
}

void StoredFileWrites::reportFailure(const QString &path, const QString &reason)
{
    QMetaObject::invokeMethod(
        this, [this, path, reason] { failed(path, reason); }, Qt::QueuedConnection);
}

void StoredFileWrites::reportSuccess(const QString &path)
{
    QMetaObject::invokeMethod(
        this, [this, path] { m_failing.remove(path); }, Qt::QueuedConnection);
}

void StoredFileWrites::failed(const QString &path, const QString &reason)
{
    if (m_failing.contains(path))
        return;
    m_failing.insert(path);
    m_unread.append(tr("%1 could not be written: %2. Corvalent tries again at the next change.").arg(path, reason));
    Q_EMIT noticeChanged();
}

std::optional<QString> StoredFileWrites::notice() const
{
    if (m_unread.isEmpty())
        return std::nullopt;
    return m_unread.join(QLatin1Char('\n'));
}

void StoredFileWrites::dismissNotice()
{
    if (m_unread.isEmpty())
        return;
    m_unread.clear();
    Q_EMIT noticeChanged();
}

#include "moc_StoredFileWrites.cpp"
