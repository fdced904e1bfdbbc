#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class QJsonObject;
class QJsonValue;
struct SFTPConnectionRequest;

// One saved SFTP server: how to reach it, how to sign in (a password in the system keyring under
// `sessionKey()`, or a private key file), where to start, and when it was last connected.
struct SavedSSHConnection {
    QUuid id;
    QString name;
    QString host; // compared without regard to case
    qint64 port = 22;
    QString username; // compared exactly
    QString initialPath = QStringLiteral(".");
    std::optional<QString> lastVisitedPath;
    std::optional<QString> privateKeyPath; // absent: password sign-in
    bool connectsAutomatically = false;
    std::optional<QDateTime> lastConnectedAt; // UTC; absent: never connected

    bool operator==(const SavedSSHConnection &) const = default;

    // user + "@" + lower-cased host + ":" + port, the key of sessions and saved passwords.
    QString sessionKey() const;
    // user@host as stored, ":port" only when the port is not 22.
    QString displayAddress() const;
    // The trimmed last visited folder when there is one, else `initialPath`.
    QString startPath() const;
    // The "sftp://" address of the profile for the connect sheet's address field.
    QString sftpAddress() const;
    SFTPConnectionRequest connectionRequest(
        const QString &password, bool rememberPassword, const QString &privateKeyPassphrase) const;

    // The stored JSON form; dates are seconds since 2001-01-01 00:00:00 UTC.
    QJsonObject toJson() const;
    // None when a required member is missing or of the wrong type, or the id is no UUID.
    static std::optional<SavedSSHConnection> fromJson(const QJsonValue &value);
};
