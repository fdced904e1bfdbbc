/*
 * Tracks the connection state of each session key by moving it between two sets and signals a
 * set's change only when its content really changed. Each mark call first takes the key out of the
 * sets it no longer belongs to.
 */
#include "core/SFTPConnectionActivity.h"

SFTPConnectionActivity::SFTPConnectionActivity(QObject *parent)
    : QObject(parent)
{
}

SFTPConnectionActivity &SFTPConnectionActivity::shared()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto *instance = new SFTPConnectionActivity;
    return *instance;
}

void SFTPConnectionActivity::markConnecting(const QString &sessionKey)
{
    // Removing first means that a slot run by either signal never sees the key in both sets.
    removeFromOnline(sessionKey);
    if (!m_connecting.contains(sessionKey)) {
        m_connecting.insert(sessionKey);
        Q_EMIT connectingIdentifiersChanged();
    }
}

void SFTPConnectionActivity::markOnline(const QString &sessionKey)
{
    removeFromConnecting(sessionKey);
    if (!m_online.contains(sessionKey)) {
        m_online.insert(sessionKey);
        Q_EMIT onlineIdentifiersChanged();
    }
}

void SFTPConnectionActivity::markOffline(const QString &sessionKey)
{
    removeFromConnecting(sessionKey);
    removeFromOnline(sessionKey);
}

void SFTPConnectionActivity::removeFromConnecting(const QString &key)
{
    // remove() returns false for an absent key, so repeated calls stay silent.
    if (m_connecting.remove(key))
        Q_EMIT connectingIdentifiersChanged();
}

void SFTPConnectionActivity::removeFromOnline(const QString &key)
{
    if (m_online.remove(key))
        Q_EMIT onlineIdentifiersChanged();
}

#include "moc_SFTPConnectionActivity.cpp"
