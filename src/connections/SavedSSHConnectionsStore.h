#pragma once

#include "connections/SavedSSHConnection.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// The saved SFTP server profiles of the application, most recently connected first (then the
// never-connected ones by name), stored under "savedSSHConnections.v1" as JSON bytes after every
// change. It never talks to a server; it only asks for a saved password to be deleted when a
// profile's session key changes or the profile is removed. GUI thread only.
//
// Loading drops a malformed profile alone. A value that cannot be read at all, or that lost a
// profile that way, is copied aside (see StoredSettingsValue) before the first write replaces it.
class SavedSSHConnectionsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SavedSSHConnection> profiles READ profiles NOTIFY profilesChanged)

public:
    static constexpr const char *defaultsKey = "savedSSHConnections.v1";
    using PasswordRemover = std::function<void(const QString &sessionKey)>;

    // `removePassword` defaults to deleting the keyring password through the connection manager.
    explicit SavedSSHConnectionsStore(PasswordRemover removePassword = {}, QObject *parent = nullptr);
    static SavedSSHConnectionsStore &shared();

    const QList<SavedSSHConnection> &profiles() const { return m_profiles; }
    std::optional<SavedSSHConnection> profile(const std::optional<QUuid> &id) const;

    // Replaces the profile being edited (by id) or, without one, the profile of the same host
    // (any case), port and user; otherwise adds one. Returns the record as stored.
    SavedSSHConnection upsert(const std::optional<QUuid> &editingID, const QString &name, const QString &host,
        qint64 port, const QString &username, const QString &initialPath, const std::optional<QString> &privateKeyPath,
        bool connectsAutomatically, bool markConnected);
    void markConnected(const QUuid &id);
    // Records the folder of an "sftp" location on the profile of its server; visiting a server
    // never creates a profile.
    void updateLastVisitedPath(const QUrl &url);
    void remove(const SavedSSHConnection &profile, bool deleteSavedPassword);
    void save();
    // Replaces the list with the stored one (none stored: an empty list), as at construction.
    void load();

    static QList<SavedSSHConnection> sortedProfiles(QList<SavedSSHConnection> profiles);

Q_SIGNALS:
    void profilesChanged();

private:
    void setProfiles(QList<SavedSSHConnection> profiles);

    PasswordRemover m_removePassword;
    QList<SavedSSHConnection> m_profiles;
    bool m_keepStoredValueAside = false; // the stored value held something the list lost
};
