#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// Which SSH servers (by session key) are being connected to and which are connected now, for
// the sidebar. The connection manager is the only writer; all calls are on the GUI thread.
// A key is in at most one of the two sets.
class SFTPConnectionActivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QString> connectingIdentifiers READ connectingIdentifiers NOTIFY connectingIdentifiersChanged)
    Q_PROPERTY(QSet<QString> onlineIdentifiers READ onlineIdentifiers NOTIFY onlineIdentifiersChanged)

public:
    explicit SFTPConnectionActivity(QObject *parent = nullptr);
    static SFTPConnectionActivity &shared();

    QSet<QString> connectingIdentifiers() const { return m_connecting; }
    QSet<QString> onlineIdentifiers() const { return m_online; }

    void markConnecting(const QString &sessionKey);
    void markOnline(const QString &sessionKey);
    void markOffline(const QString &sessionKey);

Q_SIGNALS:
    void connectingIdentifiersChanged();
    void onlineIdentifiersChanged();

private:
    void removeFromConnecting(const QString &key);
    void removeFromOnline(const QString &key);

    QSet<QString> m_connecting;
    QSet<QString> m_online;
};
