#pragma once

#include "platform/AppError.h"
#include "remote/SFTPPipeline.h"
#include "remote/SFTPRemoteItem.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct ssh_key_struct;
class SSHChannelWork;
class SSHTerminalInput;
struct SFTPConnectionRequest;
struct SFTPDownloadShare;
struct SFTPUploadShare;

// An error that the SSH client or the server reported (authentication, protocol, SFTP status).
class SSHClientError : public AppError {
public:
    using AppError::AppError;
};

// A failure to reach the server at all (name lookup, refused or unreachable connection).
class SSHSocketError : public AppError {
public:
    using AppError::AppError;
};

// A remote call ended because its caller gave it up (a disconnect while reconnecting).
class RemoteCallCancelled : public AppError {
public:
    RemoteCallCancelled();
};

// One SSH connection with its SFTP channel, owned by a worker thread of its own: libssh must
// never use a session from two threads, so every call is queued to that thread and answered
// through a QFuture. Calls run one at a time in the order given; a call that blocks (a silent
// server) holds up the ones behind it until abort() shuts the socket down. Every call ends: one
// made after abort(), or after close() once the calls before it have run, fails at once with the
// connection's error.
//
// Dropping the last reference never waits: the worker closes the session and ends by itself.
class SSHConnection {
public:
    SSHConnection();
    ~SSHConnection();
    SSHConnection(const SSHConnection &) = delete;
    SSHConnection &operator=(const SSHConnection &) = delete;

    // Opens the TCP connection and runs the key exchange; nothing is sent that identifies the
    // user. Yields the server's host key in OpenSSH text form ("type base64-blob").
    QFuture<QString> handshake(const QString &host, int port);
    QFuture<bool> authenticateWithPassword(const QString &username, const QString &password);
    QFuture<bool> authenticateWithKey(const QString &username, std::shared_ptr<ssh_key_struct> key);
    // Fails without a request unless a sign-in succeeded first.
    QFuture<bool> openSFTP();
    // The server's absolute form of `path` (realpath).
    QFuture<QString> canonicalPath(const QString &path);
    // The entries of `folderPath` in the server's order, as items located with `request`,
    // without "." and ".." and, unless `includeHidden`, without names starting with ".".
    QFuture<QList<SFTPRemoteItem>> listDirectory(
        const SFTPConnectionRequest &request, const QString &folderPath, bool includeHidden);
    // The listings of many folders, in the order given, each as listDirectory gives it; their
    // requests go out together on a second SFTP channel (SFTPPipeline) when the server allows
    // one. The first folder that cannot be read fails the call.
    QFuture<QList<QList<SFTPRemoteItem>>> listDirectories(
        const SFTPConnectionRequest &request, const QStringList &folderPaths, bool includeHidden);
    // New files (see SFTPPipeline::createFiles), several in flight when the server allows a
    // second channel. Files already created stay when a later one fails.
    QFuture<bool> createFiles(std::vector<SFTPPipeline::NewFile> files);
    // Whether the server returns attributes for `path`.
    QFuture<bool> exists(const QString &path);
    // What the server says of `path`; with `followLinks` false, of a link itself. The name
    // and long name stay empty.
    QFuture<SFTPEntryAttributes> attributes(const QString &path, bool followLinks);
    // Changes on the server; each yields true or fails with the client's error.
    QFuture<bool> makeDirectory(const QString &path); // no attributes beyond the server's umask
    QFuture<bool> removeFile(const QString &path);
    QFuture<bool> removeDirectory(const QString &path);
    QFuture<bool> rename(const QString &from, const QString &to); // no flags: never replaces on OpenSSH
    QFuture<bool> setPermissions(const QString &path, quint32 mode); // the permissions attribute alone
    // Access and modification time both, in seconds since 1970 (SFTP v3 keeps 32 bits).
    QFuture<bool> setModificationTime(const QString &path, qint64 seconds);
    // A new file (write, create, exclusive) holding `content`; removed again when a write fails.
    QFuture<bool> createFile(const QString &path, const QByteArray &content);
    // This connection's lane of a chunked transfer (SFTPFileStreams), served in slices so that
    // other calls take turns. It ends when the lane finds no range left to take.
    QFuture<bool> download(std::shared_ptr<SFTPDownloadShare> share, int lane);
    QFuture<bool> upload(std::shared_ptr<SFTPUploadShare> share, int lane);
    // Runs `command` in the user's shell on a channel of its own and gives what it wrote to
    // standard output and standard error, at most `limit` bytes (the channel closes there). No time
    // limit: it ends with the command, or with the connection.
    QFuture<QByteArray> runCommand(const QByteArray &command, qsizetype limit, const QByteArray &input = {});
    // A shell on a pseudo-terminal; see SSHShellRun. Ends when the shell's output does, or when
    // `input` is cancelled.
    QFuture<bool> runShell(const QByteArray &terminalType, int columns, int rows,
        std::shared_ptr<SSHTerminalInput> input, std::function<void(const QString &)> onOutput);
    // Closes the channel and the connection, after the calls already queued.
    void close();

    // Any thread: shuts the socket down so that a blocked call fails at once and later ones
    // fail without waiting. The connection is unusable afterwards. After a time limit ran out,
    // the calls that fail say so (SFTPConnectionError::timedOut).
    void abort(bool timedOut = false);
    // Any thread, without waiting for the worker: false once the socket is shut down, closed
    // by the server, or a call found the connection or the channel gone.
    bool isAlive() const;
    // Any thread: a count that grows whenever bytes arrive from the server or the server
    // acknowledges bytes sent to it; a change shows that the link lives, whatever the calls wait for.
    quint64 traffic() const;

    struct Worker; // the thread's state; defined in the source file only

private:
    void addChannel(std::shared_ptr<SSHChannelWork> work);

    std::shared_ptr<Worker> m_worker;
};
