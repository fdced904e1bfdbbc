#pragma once

#include "core/SFTPAddress.h"
#include "remote/CorvalentHostKeyValidator.h"
#include "remote/SFTPConnectionRequest.h"
#include "remote/SFTPRemoteItem.h"
#include "remote/SFTPTimeLimits.h"
#include "remote/SFTPTransferRanges.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class SFTPConnectionActivity;
class SFTPUploadSidecars;
class SSHConnection;
class SSHTerminalInput;
struct SFTPTransferShare;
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
//
// Destroying the manager ends its own background work (the keep-alive, the removal of leftover
// sidecars) and fails the calls that wait on a time limit, a reconnection or a prompt with
// RemoteCallCancelled; a transfer or change in progress must have ended first.
class SFTPConnectionManager : public QObject {
    Q_OBJECT

public:
    struct Session {
        SFTPConnectionRequest request; // as passed in; the password is not filled from the keyring
        std::shared_ptr<SSHConnection> client; // the SSH connection and its SFTP channel
        QString canonicalPath; // the start folder as the server resolved it
        QString hostKey; // the key the server showed, in OpenSSH text form, as it was accepted
    };

    explicit SFTPConnectionManager(
        SFTPConnectionActivity *activity = nullptr, SFTPTimeLimits limits = {}, QObject *parent = nullptr);
    ~SFTPConnectionManager() override;
    static SFTPConnectionManager &shared();
    // The manager for the next call of a coroutine that may outlive it; throws
    // RemoteCallCancelled once it is gone, as the calls it had under way then failed.
    static SFTPConnectionManager &live(const QPointer<SFTPConnectionManager> &manager);

    // The address helpers of SFTPAddress, kept here for the many callers that also use the manager.
    static bool isSFTPURL(const QUrl &url) { return SFTPAddress::isSFTPURL(url); }
    static std::optional<QString> sessionKey(const QUrl &url) { return SFTPAddress::sessionKey(url); }
    static QString absolutePath(const QString &path) { return SFTPAddress::absolutePath(path); }
    static QString childPath(const QString &folderPath, const QString &name)
    {
        return SFTPAddress::childPath(folderPath, name);
    }
    // The "sftp" location of `path` on the request's server; port 22 is left out so that
    // sessionKey() of the result gives the request's own key. Throws invalidAddress.
    static QUrl remoteURL(const SFTPConnectionRequest &request, const QString &path);

    // One of a few fixed sentences for any error a connection attempt can raise.
    static QString userFacingMessage(std::exception_ptr error);

    // Passwords in the system keyring (service "net.tulvo.Corvalent.sftp", account = session key).
    static QCoro::Task<void> savePassword(QString password, QString sessionKey); // throws AppError
    static QCoro::Task<std::optional<QString>> loadSavedPassword(QString sessionKey); // never throws
    static QCoro::Task<void> deleteSavedPassword(QString sessionKey); // never throws
    // The private key of a request that uses one; throws privateKeyFailed.
    static QCoro::Task<std::shared_ptr<ssh_key_struct>> makeAuthentication(SFTPConnectionRequest request);

    // Opens a session and returns the location of its start folder; marks the key connecting,
    // then online (and tells `serverConnected`) or, on failure, offline.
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
    // The same for many folders of one server at once, in the order given: their requests are
    // in flight together (SSHConnection::listDirectories). The first unreadable folder fails it.
    QCoro::Task<QList<QList<SFTPRemoteItem>>> listDirectories(QList<QUrl> folders, bool includeHidden);
    QCoro::Task<SFTPRemoteItem> remoteItem(QUrl location);
    // False on any failure, an unreachable server included.
    QCoro::Task<bool> itemExists(QUrl location);
    // The folder's location with the first free name: `name`, then "base 2.ext", "base 3.ext", ...
    QCoro::Task<QUrl> uniqueChildURL(QUrl folder, QString name);

    // Changes on the server (SFTPRemoteChanges.cpp). None has a time limit of its own except
    // the listings inside a tree; none is undoable. They throw their first failure unchanged.
    QCoro::Task<void> createDirectory(QUrl location); // parents are not created
    // A new file (write, create, exclusive) holding `content`; a failed write removes it again.
    QCoro::Task<void> createFile(QUrl location, QByteArray content);
    // A rename on one server; locations of two sessions fail with connectionExpired before
    // anything is sent. Whether an existing destination is replaced is the server's decision
    // (OpenSSH refuses).
    QCoro::Task<void> moveItem(QUrl source, QUrl destination);
    // Removes a file, a link (never what it points to) or a folder with everything in it.
    QCoro::Task<void> removeItem(QUrl location);
    QCoro::Task<void> removeTree(SFTPRemoteItem item, Session session);
    // The same for a server path, judged with lstat: a link is removed as a link.
    QCoro::Task<void> removeTreeAtPath(QString serverPath, Session session);
    // Sets `mode & 07777` on each location (and, when `recursive`, everything in its folders,
    // the item before its contents, or after them when the mode lacks owner read or search). Never throws: gives the
    // number of items changed and one line per failure or skipped link ("<path>: symbolic links are skipped").
    using PermissionChange = std::pair<int, QStringList>;
    QCoro::Task<PermissionChange> setPermissions(QList<QUrl> locations, quint32 mode, bool recursive);
    // Sets the access and modification times of one location to `seconds` since 1970; the server
    // follows a final link.
    QCoro::Task<void> setModificationTime(QUrl location, qint64 seconds);
    // The item's modification time (of a link itself), in whole seconds as SFTP carries them;
    // invalid when the server sent none. One request.
    QCoro::Task<QDateTime> modificationDate(QUrl location);

    // Transfers (SFTPRemoteTransfers.cpp), chunked, one item after another. None has a time limit
    // of its own: a silent server is noticed by the keep-alive, whose time-out ends them with
    // timedOut. A file from the lane policy's threshold on also travels over extra connections
    // (SFTPTransferLanes.cpp), each probed like the session and closed when the file is done.
    // Nothing existing is ever overwritten except by replaceFile, and a target is only ever seen
    // complete: content is written beside it under a hidden sidecar name first. Upload sidecars
    // are recorded (SFTPUploadSidecars) until they are gone; one that a failure could not remove
    // is removed at the next session with the server.
    //
    // A remote file or folder to a local target that must not exist (a dangling link counts as
    // existing): fetched into ".<name>.corvalent-<UUID>.download", synced, renamed, and its
    // folder synced. The hidden part is recorded before it is made (HiddenCopies), so what a kill
    // leaves of it goes at the next start. Links on the server, and names that are not single path
    // components, fail the download with unsupportedRemoteItem; nothing is left locally.
    // `fileMode` is the new files' mode before the umask.
    QCoro::Task<void> downloadItem(QUrl remote, QUrl localTarget, unsigned fileMode = 0666);
    QCoro::Task<void> downloadRemoteItem(SFTPRemoteItem item, QUrl localTarget, unsigned fileMode = 0666);
    // `expectedSize` only shapes the requests and decides on extra lanes; the file ends where
    // the server says it does. Not synced.
    QCoro::Task<void> downloadFile(
        QString serverPath, Session session, QUrl localTarget, quint64 expectedSize, unsigned fileMode = 0666);
    // A local file or folder (links refused) to a remote location that must not exist:
    // uploaded as ".<name>.corvalent-upload-<UUID>" beside it and renamed into place when
    // complete; whatever a failure leaves of the sidecar is removed.
    QCoro::Task<void> uploadItem(QUrl localSource, QUrl remote);
    // The recursive worker: writes straight to `remote`, and removes a folder it made when
    // anything inside fails.
    QCoro::Task<void> uploadLocalItem(QUrl localSource, QUrl remote);
    // `expectedSize` only shapes the ranges and decides on extra lanes.
    QCoro::Task<void> uploadFile(QUrl localSource, Session session, QString serverPath, quint64 expectedSize);
    // Overwrites an existing remote file (never a folder) through an upload sidecar and a backup,
    // keeping its mode; the old file is put back when the final rename fails. Both hidden names
    // are recorded first: when a cut leaves the file's name free, the upload stays and the next
    // session puts a whole copy back under the name. Errors name the file, not its hidden copies.
    QCoro::Task<void> replaceFile(QUrl localSource, QUrl remote);
    // A copy in a new private folder under the temporary "Corvalent-SFTP" folder; the caller
    // removes the copy's folder when done.
    QCoro::Task<QUrl> downloadToTemporaryLocation(QUrl remote);
    // Tests only: runs before each rename of replaceFile (and of its settling at a later
    // session) and the final rename of uploadItem, with its source and target paths.
    void setReplaceRenameObserver(std::function<void(const QString &, const QString &)> observer);
    // Tests pass a lower threshold.
    void setLanePolicy(SFTPLanePolicy policy) { m_lanePolicy = policy; }
    // Tests only: runs when an extra connection is signed in, just before it takes its part.
    void setLaneObserver(std::function<void()> observer) { m_laneObserver = std::move(observer); }

    // Commands and shells on the session's own connection (SFTPRemoteCommands.cpp), each on a
    // channel of its own beside the SFTP calls. Neither has a time limit: a dropped server ends
    // them through the keep-alive.
    //
    // Runs `command` in the user's shell on the server as "{\n<command>\n} 2>&1", so standard
    // error comes joined with standard output, and gives the output decoded as UTF-8 (invalid
    // bytes become U+FFFD), read up to commandOutputLimit bytes: at the limit the channel closes
    // and the call returns what came. The command's exit status is not looked at. `input` is
    // written to the command's standard input, which then ends: a secret goes there, never into
    // the command's text, which every user of the server can read while it runs.
    QCoro::Task<QString> executeCommand(QUrl location, QString command, QByteArray input = {});
    // A shell on an "xterm-256color" pseudo-terminal of 120 × 36, no environment sent. `input`
    // carries what the user types (finishing it sends "exit" and a line feed; cancelling it
    // hangs the shell up); `onOutput` gets the output as it arrives, on the connection's worker
    // thread. Returns when the shell's output ends; throws the session's or the channel's error.
    QCoro::Task<void> runTerminalSession(
        QUrl location, std::shared_ptr<SSHTerminalInput> input, std::function<void(const QString &)> onOutput);
    static constexpr qsizetype commandOutputLimit = 4'194'304;
    // Tests pass a smaller limit.
    void setCommandOutputLimit(qsizetype limit) { m_commandOutputLimit = limit; }

    // Archives packed and unpacked on the server itself (SFTPRemoteArchives.cpp; the scripts are
    // RemoteArchiveScripts). Packs `items`, all in the archive's folder on its server, into the
    // ZIP `archive` there; throws invalidAddress, unsupportedRemoteItem or remoteArchiveFailed.
    QCoro::Task<void> createZip(QUrl archive, QList<QUrl> items);
    // Unpacks a ZIP (by its extension, any case) or tar archive into the folder of its base name
    // beside it ("backup.tar.gz" gives "backup"), after listing it and refusing it whole when
    // an entry would land outside (unsafeArchive; nothing is written). An existing item of that
    // name fails the extraction (remoteArchiveExtractionFailed), unless `replaceExisting`; a
    // server without a tool gives remoteArchiveToolUnavailable. The archive is never changed.
    QCoro::Task<void> extractArchive(QUrl archive, bool replaceExisting);

    // The interface's answer to a prompt; trusting stores the key even when the attempt that
    // asked has already timed out.
    void answerHostKeyPrompt(quint64 promptId, bool trust);
    // The keys with an open session (for the interface and tests).
    QStringList sessionKeys() const;

Q_SIGNALS:
    void hostKeyPromptRequested(const HostKeyTrustPrompt &prompt);
    // A `connect` to this server succeeded: what waited for it may list its folders now.
    void serverConnected(const QString &sessionKey);

private:
    struct ReconnectAttempt;
    struct PendingPrompt;
    struct LaneGroup;
    struct Credentials {
        QString password;
        std::shared_ptr<ssh_key_struct> key;
    };

    QCoro::Task<Session> openSession(
        SFTPConnectionRequest request, bool rememberPassword, std::shared_ptr<ReconnectAttempt> attempt);
    // The password or the key `request` signs in with, read as a new session reads them.
    static QCoro::Task<Credentials> credentialsFor(SFTPConnectionRequest request);
    struct SignedIn {
        QString hostKey; // as the server showed it
        QFuture<bool> channel; // the SFTP channel, queued right behind the sign-in
    };
    // With `expectedHostKey`, any other key ends the attempt at once, without a prompt. The
    // channel is queued with the sign-in so that the worker goes on to it at once; it fails
    // without a request when the sign-in did.
    QCoro::Task<SignedIn> connectAndAuthenticate(std::shared_ptr<SSHConnection> client, SFTPConnectionRequest request,
        QFuture<Credentials> credentials, std::optional<QString> expectedHostKey);
    bool usesLanes(quint64 size) const;
    // Removes a failed upload's sidecar; true when it is gone (removed, or found missing on a
    // live connection), false when it may still be there.
    QCoro::Task<bool> removeUploadSidecar(Session session, QString serverPath);
    // Removes the upload sidecars that earlier sessions with the server left behind, where they
    // are still the sidecars that were made (SFTPUploadSidecars::stillOurs), and settles the
    // replacements they left part-way (settleReplacement).
    QCoro::Task<void> removeLeftoverSidecars(QString sessionKey);
    // Lanes (SFTPTransferLanes.cpp): `start` begins one connection's part of the transfer.
    using LaneStart = std::function<QFuture<bool>(const std::shared_ptr<SSHConnection> &, int lane)>;
    // Runs the session's lane and, when the share is `inLanes`, the policy's extra ones (each
    // once the share is ready) until its ranges are done; throws the session lane's failure, else
    // the first of an extra lane that had taken a range. Every lane has ended when it returns.
    QCoro::Task<void> transferInLanes(Session session, std::shared_ptr<SFTPTransferShare> share, LaneStart start);
    QCoro::Task<void> runExtraLane(Session session, std::shared_ptr<LaneGroup> group, int lane);
    // Signs `client` in as `session` did and opens its channel; the server must show the
    // session's host key.
    QCoro::Task<void> openLane(Session session, std::shared_ptr<SSHConnection> client);
    QCoro::Task<void> watchLane(std::shared_ptr<SSHConnection> lane, std::shared_ptr<LaneGroup> group);
    void abortLanes(const QString &sessionKey);
    QCoro::Task<bool> askToTrust(HostKeyTrustPrompt prompt);
    QCoro::Task<void> keepAliveLoop(QString sessionKey, quint64 generation);
    // One keep-alive check of `client`: bytes heard from it since the traffic count `heard` prove
    // it alive without a request; a silent link gets a probe under the probe limit, whose time-out
    // invalidates `invalidating`. Gives the traffic count now, or none when the check failed.
    QCoro::Task<std::optional<quint64>> stillAnswers(
        std::shared_ptr<SSHConnection> client, quint64 heard, std::optional<QString> invalidating);
    QCoro::Task<void> applyPermissions(
        SFTPRemoteItem item, quint32 mode, bool recursive, std::shared_ptr<PermissionChange> result);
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
    QHash<QString, quint64> m_trafficHeard; // each kept-alive session's traffic at its last check
    QHash<QString, std::shared_ptr<ReconnectAttempt>> m_reconnects;
    QHash<quint64, std::shared_ptr<PendingPrompt>> m_prompts;
    quint64 m_nextId = 0;
    std::function<void(const QString &, const QString &)> m_replaceRenameObserver;
    SFTPLanePolicy m_lanePolicy;
    std::function<void()> m_laneObserver;
    qsizetype m_commandOutputLimit = commandOutputLimit;
    QMultiHash<QString, std::shared_ptr<LaneGroup>> m_laneGroups; // running transfers by session key
    // Shared with the transfers that use it, which may end after the manager.
    std::shared_ptr<SFTPUploadSidecars> m_uploadSidecars;
};
