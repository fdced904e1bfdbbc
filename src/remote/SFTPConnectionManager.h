#pragma once

#include "remote/CorvalentHostKeyValidator.h"
#include "remote/SFTPConnectionRequest.h"
#include "remote/SFTPRemoteItem.h"
#include "remote/SFTPTimeLimits.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

class SFTPConnectionActivity;
class SSHConnection;
struct ssh_key_struct;

// The one gateway to SSH and SFTP servers. It opens sessions from connection requests, keeps
// them by session key, checks them every 45 seconds, and reopens a dropped one from the last
// request that succeeded for its server.
//
// All state lives on the GUI thread; the operations are coroutines that suspend while a
// session's worker thread talks to the server, so other calls interleave meanwhile. Calls on
// one session run in the order given (one worker per session). The limits of SFTPTimeLimits
// apply to connecting, opening the channel, resolving the start folder, listing and the
// keep-alive probe; a call that exceeds one fails with timedOut and the session is closed,
// its last request kept for the next call to reconnect.
//
// Host keys are checked before anything identifying the user is sent. An untrusted key is
// published through hostKeyPromptRequested(); the attempt waits for answerHostKeyPrompt()
// (within the connect limit).
class SFTPConnectionManager : public QObject {
    Q_OBJECT

public:
    struct Session {
        SFTPConnectionRequest request; // as passed in; the password is not filled from the keyring
        std::shared_ptr<SSHConnection> client; // the SSH connection and its SFTP channel
        QString canonicalPath; // the start folder as the server resolved it
    };

    explicit SFTPConnectionManager(SFTPConnectionActivity *activity = nullptr, SFTPTimeLimits limits = {},
        QObject *parent = nullptr);
    ~SFTPConnectionManager() override;
    static SFTPConnectionManager &shared();

    // True when the URL's scheme, in any case, is "sftp".
    static bool isSFTPURL(const QUrl &url);
    // user + "@" + lower-cased host + ":" + port (22 when absent); none unless the URL is an
    // SFTP location with both a user and a host.
    static std::optional<QString> sessionKey(const QUrl &url);
    // The "sftp" location of `path` on the request's server; port 22 is left out so that
    // sessionKey() of the result gives the request's own key. Throws invalidAddress.
    static QUrl remoteURL(const SFTPConnectionRequest &request, const QString &path);
    // "/" for an empty path, otherwise the path with a leading "/".
    static QString absolutePath(const QString &path);
    // Joins a folder path and a name; neither is normalised beyond absolutePath().
    static QString childPath(const QString &folderPath, const QString &name);

    // One of a few fixed sentences for any error a connection attempt can raise.
    static QString userFacingMessage(std::exception_ptr error);

    // Passwords in the system keyring (service "net.tulvo.Corvalent.sftp", account = session key).
    static QCoro::Task<void> savePassword(QString password, QString sessionKey); // throws AppError
    static QCoro::Task<std::optional<QString>> loadSavedPassword(QString sessionKey); // never throws
    static QCoro::Task<void> deleteSavedPassword(QString sessionKey); // never throws
    // The private key of a request that uses one; throws privateKeyFailed.
    static QCoro::Task<std::shared_ptr<ssh_key_struct>> makeAuthentication(SFTPConnectionRequest request);

    // Opens a session and returns the location of its start folder; marks the key connecting,
    // then online or (on failure) offline.
    QCoro::Task<QUrl> connect(SFTPConnectionRequest request);
    QCoro::Task<Session> openSession(SFTPConnectionRequest request, bool rememberPassword);

    // The live session of a location's server, reconnecting when it is missing or dead.
    QCoro::Task<Session> session(QUrl location);
    // Reopens from the last request; concurrent callers share one attempt.
    QCoro::Task<Session> reconnect(QString sessionKey);
    void startKeepAlive(const QString &sessionKey);
    void stopKeepAlive(const QString &sessionKey);
    QCoro::Task<void> checkConnection(QString sessionKey);
    // Closes and forgets a session but keeps its last request, so that the next call reconnects.
    QCoro::Task<void> invalidateSession(QString sessionKey);
    // Ends a server's session for good: later calls fail with connectionExpired.
    QCoro::Task<void> disconnect(QString sessionKey);

    // The entries of a folder in the server's order, without "." and "..", and without names
    // beginning with "." unless `includeHidden`.
    QCoro::Task<QList<SFTPRemoteItem>> listDirectory(QUrl folder, bool includeHidden);
    QCoro::Task<SFTPRemoteItem> remoteItem(QUrl location);
    // False on any failure, an unreachable server included.
    QCoro::Task<bool> itemExists(QUrl location);
    // The folder's location with the first free name: `name`, then "base 2.ext", "base 3.ext", ...
    QCoro::Task<QUrl> uniqueChildURL(QUrl folder, QString name);

    // The interface's answer to a prompt; trusting stores the key even when the attempt that
    // asked has already timed out.
    void answerHostKeyPrompt(quint64 promptId, bool trust);
    // The keys with an open session (for the interface and tests).
    QStringList sessionKeys() const;

Q_SIGNALS:
    void hostKeyPromptRequested(const HostKeyTrustPrompt &prompt);

private:
    struct ReconnectAttempt;
    struct PendingPrompt;

    QCoro::Task<Session> openSession(SFTPConnectionRequest request, bool rememberPassword,
        std::shared_ptr<ReconnectAttempt> attempt);
    QCoro::Task<bool> connectAndAuthenticate(std::shared_ptr<SSHConnection> client, SFTPConnectionRequest request,
        QString password, std::shared_ptr<ssh_key_struct> key);
    QCoro::Task<bool> askToTrust(HostKeyTrustPrompt prompt);
    QCoro::Task<void> keepAliveLoop(QString sessionKey, quint64 generation);
    template<typename T>
    QFuture<T> raceAgainstTimer(std::chrono::milliseconds limit, const std::optional<QString> &invalidating,
        QFuture<T> operation, const std::weak_ptr<SSHConnection> &client);
    template<typename T>
    QCoro::Task<T> withTimeout(std::chrono::milliseconds limit, std::optional<QString> invalidating,
        QFuture<T> operation, std::weak_ptr<SSHConnection> client);

    SFTPConnectionActivity *m_activity;
    SFTPTimeLimits m_limits;
    QHash<QString, Session> m_sessions;
    QHash<QString, SFTPConnectionRequest> m_lastRequests;
    QHash<QString, quint64> m_keepAlive; // generation of each key's running loop
    QHash<QString, std::shared_ptr<ReconnectAttempt>> m_reconnects;
    QHash<quint64, std::shared_ptr<PendingPrompt>> m_prompts;
    quint64 m_nextId = 0;
};
