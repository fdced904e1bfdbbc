#include "remote/SSHConnection.h"

#include "platform/NativeNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"
#include "remote/SFTPFileStreams.h"
#include "remote/SFTPListingAssembler.h"
#include "remote/SFTPPipeline.h"
#include "remote/SFTPTimeLimits.h"
#include "remote/SSHChannels.h"

#include <QCoreApplication>
#include <QPromise>

#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <openssl/crypto.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Workers that are still closing their sessions. At exit the process waits a moment for them,
// so that none is inside libssh while the crypto library is torn down.
struct LiveWorkers {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    ~LiveWorkers()
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(3), [this] { return count == 0; });
    }
};

LiveWorkers &liveWorkers()
{
    static LiveWorkers workers;
    return workers;
}

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ssh_init();
        // libssh's debug log can carry packet contents; nothing of it is ever written.
        ssh_set_log_level(SSH_LOG_NOLOG);
        // The crypto library registers its exit handler on first use, which may come only with the
        // first session; registered now, it runs after the wait for the workers below. (Options of
        // zero would return at once without initialising anything.)
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        // Made after the libraries' own exit handlers, so that it is destroyed before them.
        liveWorkers();
    });
}

QString sftpStatusText(int status)
{
    switch (status) {
    case SSH_FX_EOF:
        return QCoreApplication::translate("SSHConnection", "The server reported the end of the file.");
    case SSH_FX_NO_SUCH_FILE:
        return QCoreApplication::translate("SSHConnection", "No such file or folder.");
    case SSH_FX_PERMISSION_DENIED:
        return QCoreApplication::translate("SSHConnection", "Permission denied.");
    case SSH_FX_BAD_MESSAGE:
        return QCoreApplication::translate("SSHConnection", "The server did not understand the request.");
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
        return QCoreApplication::translate("SSHConnection", "The connection to the server was lost.");
    case SSH_FX_OP_UNSUPPORTED:
        return QCoreApplication::translate("SSHConnection", "The server does not support this operation.");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QCoreApplication::translate("SSHConnection", "The item already exists.");
    default:
        return QCoreApplication::translate("SSHConnection", "The server reported a failure.");
    }
}

// Reads one SSH wire-format string at `offset`, advancing it; empty when the data ends early.
QByteArray readWireString(const QByteArray &data, qsizetype &offset)
{
    if (offset + 4 > data.size())
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData() + offset);
    const quint32 length = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    offset += 4;
    if (length > quint32(data.size() - offset))
        return {};
    const QByteArray result = data.mid(offset, length);
    offset += length;
    return result;
}

} // namespace

struct SSHConnection::Worker {
    // A call on the queue; run on the worker with no refusal, or refused (on any thread) with the
    // error that ended the connection.
    using Job = std::function<void(std::exception_ptr refused)>;

    std::mutex queueMutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    bool ended = false; // the thread has left its loop: nothing queued now would ever run

    // Touched only on the worker thread.
    ssh_session session = nullptr;
    sftp_session sftp = nullptr;
    bool signedIn = false;
    // Opened on first use; refused for good when the server allows no second channel.
    std::unique_ptr<SFTPPipeline> pipeline;
    bool pipelineRefused = false;
    std::vector<std::shared_ptr<SSHChannelWork>> channels;

    // Wakes the worker while it waits on the server for its channels: a new call, a terminal's
    // input, a close.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~Worker()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void wakeUp() const
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    // Our own descriptor of the socket (libssh owns a duplicate): shutting it down from any
    // thread wakes a blocked call, and it is never closed while another thread may use it.
    mutable std::mutex socketMutex;
    int socket = -1;
    std::atomic<bool> aborted { false };
    std::atomic<bool> timedOut { false };
    std::atomic<bool> broken { false };

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(queueMutex);
                if (channels.empty())
                    wake.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty() && (stopping || channels.empty())) {
                    ended = true;
                    break;
                }
                if (!queue.empty()) {
                    job = std::move(queue.front());
                    queue.pop_front();
                }
            }
            if (job)
                job(nullptr);
            if (!channels.empty() && !serviceChannels() && !job)
                waitForServerOrCall();
        }
        failChannels(endingError());
        freeSession();
    }

    // Gives every open channel its turn; true when any of them moved.
    bool serviceChannels()
    {
        bool moved = false;
        const SSHChannelContext context { session, [this](const QString &what) { failWithClientError(what); } };
        for (auto work = channels.begin(); work != channels.end();) {
            SSHChannelWork::Progress progress;
            try {
                progress = (*work)->service(context);
            } catch (...) {
                (*work)->fail(std::current_exception());
                progress = SSHChannelWork::Progress::ended;
            }
            moved = moved || progress != SSHChannelWork::Progress::idle;
            work = progress == SSHChannelWork::Progress::ended ? channels.erase(work) : work + 1;
        }
        return moved;
    }

    // Waits until the server sends something, a call or a terminal's input arrives, or the
    // connection is shut down. The timeout is only a safety net.
    void waitForServerOrCall()
    {
        pollfd waiting[2] = { { socket, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        if (::poll(waiting, 2, 1000) > 0 && (waiting[1].revents & POLLIN)) {
            quint64 count;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
        }
    }

    void failChannels(std::exception_ptr error)
    {
        for (const std::shared_ptr<SSHChannelWork> &work : channels)
            work->fail(error);
        channels.clear();
    }

    // A call made once the connection is shut down or its thread has ended fails at once: it would
    // otherwise wait for a server that is gone, or for ever.
    void enqueue(Job job)
    {
        {
            std::lock_guard lock(queueMutex);
            if (!ended && !aborted) {
                queue.push_back(std::move(job));
                wake.notify_one();
                wakeUp();
                return;
            }
        }
        job(endingError());
    }

    std::exception_ptr endingError() const
    {
        if (timedOut)
            return std::make_exception_ptr(SFTPConnectionError(SFTPConnectionError::Kind::timedOut));
        return std::make_exception_ptr(
            SSHClientError(QCoreApplication::translate("SSHConnection", "The connection was closed.")));
    }

    void freeSession()
    {
        pipeline.reset();
        if (sftp) {
            sftp_free(sftp);
            sftp = nullptr;
        }
        if (session) {
            ssh_disconnect(session);
            ssh_free(session);
            session = nullptr;
        }
        std::lock_guard lock(socketMutex);
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
    }

    [[noreturn]] void failWithClientError(const QString &fallback)
    {
        if (session && !ssh_is_connected(session))
            broken = true;
        if (timedOut)
            throw SFTPConnectionError(SFTPConnectionError::Kind::timedOut);
        QString detail = session ? QString::fromUtf8(ssh_get_error(session)) : QString();
        if (aborted)
            detail = QCoreApplication::translate("SSHConnection", "The connection was closed.");
        throw SSHClientError(detail.isEmpty() ? fallback : fallback + QLatin1Char(' ') + detail);
    }

    [[noreturn]] void failWithSFTPError(const QString &what)
    {
        const int status = sftp ? sftp_get_error(sftp) : SSH_FX_OK;
        if (status == SSH_FX_OK || aborted || !ssh_is_connected(session))
            failWithClientError(what);
        throw SSHClientError(what + QLatin1Char(' ') + sftpStatusText(status));
    }

    void requireSFTP()
    {
        if (!sftp || aborted)
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel is not open."));
    }

    // A TCP connection made here rather than by libssh, so that its descriptor is known before
    // anything can block on it.
    int connectSocket(const QString &host, int port)
    {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        const int lookup
            = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
        if (lookup != 0)
            throw SSHSocketError(QCoreApplication::translate("SSHConnection", "The server %1 could not be found: %2")
                                     .arg(host, QString::fromUtf8(gai_strerror(lookup))));
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
        int error = ECONNREFUSED;
        for (addrinfo *address = found; address; address = address->ai_next) {
            const int fd = ::socket(
                address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
            if (fd < 0) {
                error = errno;
                continue;
            }
            {
                std::lock_guard lock(socketMutex);
                socket = fd;
            }
            error = waitForConnection(fd, address);
            if (error == 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                // libssh sets no socket option on a socket it is handed. Under Nagle's
                // algorithm a message sent right behind another waits for the peer's delayed
                // acknowledgement, 40 ms on Linux, several times in every sign-in.
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                return fd;
            }
            std::lock_guard lock(socketMutex);
            ::close(fd);
            socket = -1;
        }
        throw SSHSocketError(QCoreApplication::translate("SSHConnection", "Could not connect to %1 port %2: %3")
                                 .arg(host)
                                 .arg(port)
                                 .arg(systemErrorText(error)));
    }

    int waitForConnection(int fd, const addrinfo *address)
    {
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0)
            return 0;
        if (errno != EINPROGRESS)
            return errno;
        // Short slices, so that abort() is noticed while the peer has not answered yet.
        pollfd waiting { fd, POLLOUT, 0 };
        while (!aborted) {
            const int ready = ::poll(&waiting, 1, 100);
            if (ready < 0 && errno != EINTR)
                return errno;
            if (ready > 0) {
                int result = 0;
                socklen_t length = sizeof result;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length);
                return result;
            }
        }
        return ECONNABORTED;
    }

    QString handshake(const QString &host, int port)
    {
        const int fd = connectSocket(host, port);
        const int libsshSocket = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (libsshSocket < 0)
            throw SSHSocketError(systemErrorText(errno));
        session = ssh_new();
        if (!session) {
            ::close(libsshSocket);
            throw SSHClientError(QCoreApplication::translate("SSHConnection", "The SSH client could not be started."));
        }
        const QByteArray hostBytes = host.toUtf8();
        const unsigned int portNumber = unsigned(port);
        const int off = 0, quiet = SSH_LOG_NOLOG;
        // Our own time limits govern; libssh's own ten-second default would end slow calls
        // with an error of its own first.
        const long noLimit = 24L * 3600;
        socket_t socketOption = libsshSocket;
        ssh_options_set(session, SSH_OPTIONS_HOST, hostBytes.constData());
        ssh_options_set(session, SSH_OPTIONS_PORT, &portNumber);
        ssh_options_set(session, SSH_OPTIONS_FD, &socketOption);
        ssh_options_set(session, SSH_OPTIONS_LOG_VERBOSITY, &quiet);
        // ~/.ssh/config must not redirect or reconfigure our connections.
        ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &off);
        ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &noLimit);
        // libssh's own ciphers, with AES-GCM first: on processors with AES instructions it costs
        // both ends a fraction of what ChaCha20-Poly1305 does, and both are authenticated ciphers
        // of OpenSSH's default set.
        static const char ciphers[] = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                                      "aes256-ctr,aes192-ctr,aes128-ctr";
        ssh_options_set(session, SSH_OPTIONS_CIPHERS_C_S, ciphers);
        ssh_options_set(session, SSH_OPTIONS_CIPHERS_S_C, ciphers);
        if (promptly([this] { return ssh_connect(session); }, SSH_AGAIN) != SSH_OK)
            failWithClientError(
                QCoreApplication::translate("SSHConnection", "The SSH connection could not be established."));
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(session, &key) != SSH_OK)
            failWithClientError(QCoreApplication::translate("SSHConnection", "The server sent no host key."));
        char *base64 = nullptr;
        const int exported = ssh_pki_export_pubkey_base64(key, &base64);
        ssh_key_free(key);
        if (exported != SSH_OK || !base64)
            failWithClientError(
                QCoreApplication::translate("SSHConnection", "The server's host key could not be read."));
        const QByteArray blobText(base64);
        ssh_string_free_char(base64);
        // The type name is the blob's own first field, as OpenSSH writes it.
        qsizetype offset = 0;
        const QByteArray type = readWireString(QByteArray::fromBase64(blobText), offset);
        return QString::fromLatin1(type) + QLatin1Char(' ') + QString::fromLatin1(blobText);
    }

    // Runs a step of the sign-in in libssh's non-blocking mode and acknowledges every arrival at
    // once. OpenSSH's server sends its sign-in messages under Nagle's algorithm: one sent right
    // behind another waits for our acknowledgement, which Linux would otherwise delay by 40 ms.
    template<typename Step> int promptly(Step step, int again)
    {
        ssh_set_blocking(session, 0);
        int result = step();
        while (result == again) {
            const bool writing = ssh_get_poll_flags(session) & SSH_WRITE_PENDING;
            pollfd waiting { socket, short(POLLIN | (writing ? POLLOUT : 0)), 0 };
            // A shut-down socket (abort or time-out) wakes the wait; libssh's next step reports it.
            if (::poll(&waiting, 1, -1) < 0 && errno != EINTR)
                break;
            const int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            result = step();
        }
        ssh_set_blocking(session, 1);
        return result;
    }

    // Credentials are never sent on a connection given up (for example while its host key
    // waited for the user's answer).
    void requireNotAborted()
    {
        if (aborted)
            failWithClientError(QCoreApplication::translate("SSHConnection", "Authentication failed:"));
    }

    bool authenticated(int result)
    {
        if (result == SSH_AUTH_SUCCESS) {
            signedIn = true;
            return true;
        }
        if (result == SSH_AUTH_ERROR)
            failWithClientError(QCoreApplication::translate("SSHConnection", "Authentication failed:"));
        throw SSHClientError(QCoreApplication::translate(
            "SSHConnection", "Authentication failed: the server did not accept the sign-in."));
    }

    void openSFTP()
    {
        if (!signedIn)
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened."));
        ssh_channel channel = ssh_channel_new(session);
        if (!channel)
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened."));
        // The server's first messages after the sign-in come under Nagle's algorithm too.
        if (promptly([channel] { return ssh_channel_open_session(channel); }, SSH_AGAIN) != SSH_OK
            || promptly([channel] { return ssh_channel_request_sftp(channel); }, SSH_AGAIN) != SSH_OK) {
            ssh_channel_free(channel);
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened."));
        }
        sftp = sftp_new_channel(session, channel);
        if (!sftp) {
            ssh_channel_free(channel);
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened."));
        }
        if (sftp_init(sftp) != SSH_OK) {
            sftp_free(sftp);
            sftp = nullptr;
            failWithClientError(QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened."));
        }
    }

    QString canonicalPath(const QString &path)
    {
        requireSFTP();
        char *resolved = sftp_canonicalize_path(sftp, NativeNames::encode(path).constData());
        if (!resolved)
            failWithSFTPError(QCoreApplication::translate("SSHConnection", "The path %1 could not be resolved:")
                                  .arg(NativeNames::displayed(path)));
        const QString result = NativeNames::decode(resolved);
        ssh_string_free_char(resolved);
        return result;
    }

    QList<SFTPRemoteItem> listDirectory(
        const SFTPConnectionRequest &request, const QString &folderPath, bool includeHidden)
    {
        requireSFTP();
        const auto failure = [&] {
            return QCoreApplication::translate("SSHConnection", "The folder %1 could not be read:")
                .arg(NativeNames::displayed(folderPath));
        };
        // Checks the folder's location before anything is sent.
        SFTPListingAssembler assembler(request, folderPath, includeHidden);
        sftp_dir dir = sftp_opendir(sftp, NativeNames::encode(folderPath).constData());
        if (!dir)
            failWithSFTPError(failure());
        while (sftp_attributes attributes = sftp_readdir(sftp, dir))
            assembler.add(attributes);
        const bool complete = sftp_dir_eof(dir);
        sftp_closedir(dir);
        if (!complete)
            failWithSFTPError(failure());
        return assembler.finish();
    }

    // Many requests in flight on the pipeline; none when the server refused a second channel.
    SFTPPipeline *openPipeline()
    {
        requireSFTP();
        if (pipeline || pipelineRefused)
            return pipeline.get();
        const QString failure = QCoreApplication::translate("SSHConnection", "The SFTP channel could not be opened.");
        ssh_channel channel = ssh_channel_new(session);
        if (!channel)
            failWithClientError(failure);
        // The server's answers to opening a channel come under Nagle's algorithm too.
        if (promptly([channel] { return ssh_channel_open_session(channel); }, SSH_AGAIN) != SSH_OK
            || promptly([channel] { return ssh_channel_request_sftp(channel); }, SSH_AGAIN) != SSH_OK) {
            ssh_channel_free(channel);
            if (aborted || !ssh_is_connected(session))
                failWithClientError(failure);
            // OpenSSH's MaxSessions may allow the SFTP channel alone: then calls go one by one.
            pipelineRefused = true;
            return nullptr;
        }
        pipeline = std::make_unique<SFTPPipeline>(
            SFTPPipelineContext { session, socket, [this](const QString &what) { failWithClientError(what); },
                [](const QString &what, int status) {
                    throw SSHClientError(what + QLatin1Char(' ') + sftpStatusText(status));
                } },
            channel);
        return pipeline.get();
    }

    // Runs `work` on the pipeline; after a failure it may hold answers nobody reads, so it goes.
    template<typename Work> void throughPipeline(SFTPPipeline &through, Work work)
    {
        try {
            work(through);
        } catch (...) {
            pipeline.reset();
            throw;
        }
    }

    QList<QList<SFTPRemoteItem>> listDirectories(
        const SFTPConnectionRequest &request, const QStringList &folderPaths, bool includeHidden)
    {
        QList<QList<SFTPRemoteItem>> listings;
        listings.reserve(folderPaths.size());
        SFTPPipeline *through = openPipeline();
        if (!through) {
            for (const QString &path : folderPaths)
                listings.append(listDirectory(request, path, includeHidden));
            return listings;
        }
        std::vector<std::unique_ptr<SFTPListingAssembler>> assemblers;
        std::vector<QByteArray> paths;
        for (const QString &path : folderPaths) {
            assemblers.push_back(std::make_unique<SFTPListingAssembler>(request, path, includeHidden));
            paths.push_back(NativeNames::encode(path));
        }
        throughPipeline(*through, [&](SFTPPipeline &pipe) {
            pipe.listFolders(
                paths, [&](std::size_t folder, sftp_attributes_struct *entry) { assemblers[folder]->add(entry); },
                [&](std::size_t folder) { assemblers[folder]->ended(); });
        });
        for (const std::unique_ptr<SFTPListingAssembler> &assembler : assemblers)
            listings.append(assembler->finish());
        return listings;
    }

    bool createFiles(const std::vector<SFTPPipeline::NewFile> &files)
    {
        if (SFTPPipeline *through = openPipeline()) {
            throughPipeline(*through, [&](SFTPPipeline &pipe) { pipe.createFiles(files); });
            return true;
        }
        for (const SFTPPipeline::NewFile &file : files)
            createFile(NativeNames::decode(file.path), file.content, file.permissions);
        return true;
    }

    bool exists(const QString &path)
    {
        requireSFTP();
        sftp_attributes attributes = sftp_stat(sftp, NativeNames::encode(path).constData());
        if (!attributes)
            return false;
        sftp_attributes_free(attributes);
        return true;
    }

    SFTPEntryAttributes attributes(const QString &path, bool followLinks)
    {
        requireSFTP();
        const QByteArray name = NativeNames::encode(path);
        sftp_attributes found = followLinks ? sftp_stat(sftp, name.constData()) : sftp_lstat(sftp, name.constData());
        if (!found)
            failWithSFTPError(QCoreApplication::translate("SSHConnection", "The item %1 could not be read:")
                                  .arg(NativeNames::displayed(path)));
        const SFTPEntryAttributes result = entryAttributes(*found);
        sftp_attributes_free(found);
        return result;
    }

    // Runs one request that answers with a status; a failure is thrown with `what` in front.
    bool change(int result, const QString &what)
    {
        if (result != SSH_OK)
            failWithSFTPError(what);
        return true;
    }

    bool createFile(const QString &path, const QByteArray &content, mode_t mode = 0666)
    {
        requireSFTP();
        const QByteArray name = NativeNames::encode(path);
        sftp_file file = sftp_open(sftp, name.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (!file)
            failWithSFTPError(QCoreApplication::translate("SSHConnection", "The file %1 could not be created:")
                                  .arg(NativeNames::displayed(path)));
        bool written = true;
        for (qsizetype offset = 0; written && offset < content.size(); offset += sftpMaximumWriteChunk) {
            const qsizetype piece = qMin<qsizetype>(sftpMaximumWriteChunk, content.size() - offset);
            written = sftp_write(file, content.constData() + offset, size_t(piece)) == piece;
        }
        written = sftp_close(file) == SSH_OK && written;
        if (!written) {
            const QString what = QCoreApplication::translate("SSHConnection", "The file %1 could not be written:")
                                     .arg(NativeNames::displayed(path));
            try {
                failWithSFTPError(what);
            } catch (...) {
                sftp_unlink(sftp, name.constData());
                throw;
            }
        }
        return true;
    }

    SFTPStreamContext streamContext()
    {
        requireSFTP();
        return SFTPStreamContext { sftp, [this](const QString &what) { failWithSFTPError(what); } };
    }
};

namespace {

// Runs `call` on the worker and carries its value or exception back through a future.
template<typename R, typename F> QFuture<R> submit(const std::shared_ptr<SSHConnection::Worker> &worker, F call)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    worker->enqueue([promise, call = std::move(call)](std::exception_ptr refused) mutable {
        if (refused) {
            promise->setException(refused);
        } else {
            try {
                promise->addResult(call());
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return future;
}

// Runs a stream one slice at a time, going to the back of the worker's queue after each, and
// carries its end or failure back through a future. Copies share the stream.
template<typename Stream> struct SliceRunner {
    SSHConnection::Worker *worker;
    std::shared_ptr<Stream> stream;
    std::shared_ptr<QPromise<bool>> promise;

    void operator()(std::exception_ptr refused)
    {
        try {
            if (refused)
                std::rethrow_exception(refused);
            if (!stream->runSlice(worker->streamContext())) {
                worker->enqueue(*this);
                return;
            }
            promise->addResult(true);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        // Handles close here, on the worker, while the channel is still open (a stream refused
        // before it ran holds none).
        stream.reset();
        promise->finish();
    }
};

template<typename Stream>
QFuture<bool> submitStream(const std::shared_ptr<SSHConnection::Worker> &worker, std::shared_ptr<Stream> stream)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    worker->enqueue(SliceRunner<Stream> { worker.get(), std::move(stream), promise });
    return future;
}

} // namespace

RemoteCallCancelled::RemoteCallCancelled()
    : AppError(QCoreApplication::translate("SSHConnection", "The operation was cancelled."))
{
}

SSHConnection::SSHConnection()
    : m_worker(std::make_shared<Worker>())
{
    initialiseLibrary();
    {
        std::lock_guard lock(liveWorkers().mutex);
        ++liveWorkers().count;
    }
    std::thread([worker = m_worker] {
        worker->run();
        // This thread's crypto state (random generators, error queue) is freed now, while the
        // process is known to wait: left to the thread's exit, it could be freed at the same time
        // as the library itself and corrupt the heap.
        OPENSSL_thread_stop();
        LiveWorkers &workers = liveWorkers();
        std::lock_guard lock(workers.mutex);
        --workers.count;
        workers.changed.notify_all();
    }).detach();
}

SSHConnection::~SSHConnection()
{
    close();
}

QFuture<QString> SSHConnection::handshake(const QString &host, int port)
{
    return submit<QString>(m_worker, [w = m_worker.get(), host, port] { return w->handshake(host, port); });
}

QFuture<bool> SSHConnection::authenticateWithPassword(const QString &username, const QString &password)
{
    return submit<bool>(m_worker, [w = m_worker.get(), username, password] {
        w->requireNotAborted();
        const QByteArray name = username.toUtf8(), secret = password.toUtf8();
        return w->authenticated(w->promptly(
            [&] { return ssh_userauth_password(w->session, name.constData(), secret.constData()); }, SSH_AUTH_AGAIN));
    });
}

QFuture<bool> SSHConnection::authenticateWithKey(const QString &username, std::shared_ptr<ssh_key_struct> key)
{
    return submit<bool>(m_worker, [w = m_worker.get(), username, key] {
        w->requireNotAborted();
        const QByteArray name = username.toUtf8();
        return w->authenticated(w->promptly(
            [&] { return ssh_userauth_publickey(w->session, name.constData(), key.get()); }, SSH_AUTH_AGAIN));
    });
}

QFuture<bool> SSHConnection::openSFTP()
{
    return submit<bool>(m_worker, [w = m_worker.get()] {
        w->openSFTP();
        return true;
    });
}

QFuture<QString> SSHConnection::canonicalPath(const QString &path)
{
    return submit<QString>(m_worker, [w = m_worker.get(), path] { return w->canonicalPath(path); });
}

QFuture<QList<SFTPRemoteItem>> SSHConnection::listDirectory(
    const SFTPConnectionRequest &request, const QString &folderPath, bool includeHidden)
{
    return submit<QList<SFTPRemoteItem>>(m_worker, [w = m_worker.get(), request, folderPath, includeHidden] {
        return w->listDirectory(request, folderPath, includeHidden);
    });
}

QFuture<QList<QList<SFTPRemoteItem>>> SSHConnection::listDirectories(
    const SFTPConnectionRequest &request, const QStringList &folderPaths, bool includeHidden)
{
    return submit<QList<QList<SFTPRemoteItem>>>(m_worker, [w = m_worker.get(), request, folderPaths, includeHidden] {
        return w->listDirectories(request, folderPaths, includeHidden);
    });
}

QFuture<bool> SSHConnection::createFiles(std::vector<SFTPPipeline::NewFile> files)
{
    return submit<bool>(m_worker, [w = m_worker.get(), files = std::move(files)] { return w->createFiles(files); });
}

QFuture<bool> SSHConnection::exists(const QString &path)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path] { return w->exists(path); });
}

QFuture<SFTPEntryAttributes> SSHConnection::attributes(const QString &path, bool followLinks)
{
    return submit<SFTPEntryAttributes>(
        m_worker, [w = m_worker.get(), path, followLinks] { return w->attributes(path, followLinks); });
}

QFuture<bool> SSHConnection::makeDirectory(const QString &path)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path] {
        w->requireSFTP();
        // Permissions 0777 are what a request without attributes gets: the server's umask decides.
        return w->change(sftp_mkdir(w->sftp, NativeNames::encode(path).constData(), 0777),
            QCoreApplication::translate("SSHConnection", "The folder %1 could not be created:")
                .arg(NativeNames::displayed(path)));
    });
}

QFuture<bool> SSHConnection::removeFile(const QString &path)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path] {
        w->requireSFTP();
        return w->change(sftp_unlink(w->sftp, NativeNames::encode(path).constData()),
            QCoreApplication::translate("SSHConnection", "The item %1 could not be removed:")
                .arg(NativeNames::displayed(path)));
    });
}

QFuture<bool> SSHConnection::removeDirectory(const QString &path)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path] {
        w->requireSFTP();
        return w->change(sftp_rmdir(w->sftp, NativeNames::encode(path).constData()),
            QCoreApplication::translate("SSHConnection", "The folder %1 could not be removed:")
                .arg(NativeNames::displayed(path)));
    });
}

QFuture<bool> SSHConnection::rename(const QString &from, const QString &to)
{
    return submit<bool>(m_worker, [w = m_worker.get(), from, to] {
        w->requireSFTP();
        return w->change(
            sftp_rename(w->sftp, NativeNames::encode(from).constData(), NativeNames::encode(to).constData()),
            QCoreApplication::translate("SSHConnection", "The item %1 could not be renamed:")
                .arg(NativeNames::displayed(from)));
    });
}

QFuture<bool> SSHConnection::setPermissions(const QString &path, quint32 mode)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path, mode] {
        w->requireSFTP();
        sftp_attributes_struct attributes {};
        attributes.flags = SSH_FILEXFER_ATTR_PERMISSIONS;
        attributes.permissions = mode;
        return w->change(sftp_setstat(w->sftp, NativeNames::encode(path).constData(), &attributes),
            QCoreApplication::translate("SSHConnection", "The permissions of %1 could not be set:")
                .arg(NativeNames::displayed(path)));
    });
}

QFuture<bool> SSHConnection::setModificationTime(const QString &path, qint64 seconds)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path, seconds] {
        w->requireSFTP();
        sftp_attributes_struct attributes {};
        attributes.flags = SSH_FILEXFER_ATTR_ACMODTIME;
        attributes.atime = quint32(seconds);
        attributes.mtime = quint32(seconds);
        return w->change(sftp_setstat(w->sftp, NativeNames::encode(path).constData(), &attributes),
            QCoreApplication::translate("SSHConnection", "The modification time of %1 could not be set:")
                .arg(NativeNames::displayed(path)));
    });
}

QFuture<bool> SSHConnection::createFile(const QString &path, const QByteArray &content)
{
    return submit<bool>(m_worker, [w = m_worker.get(), path, content] { return w->createFile(path, content); });
}

QFuture<QByteArray> SSHConnection::runCommand(const QByteArray &command, qsizetype limit, const QByteArray &input)
{
    auto run = std::make_shared<SSHCommandRun>(command, limit, input);
    QFuture<QByteArray> future = run->future();
    addChannel(std::move(run));
    return future;
}

QFuture<bool> SSHConnection::runShell(const QByteArray &terminalType, int columns, int rows,
    std::shared_ptr<SSHTerminalInput> input, std::function<void(const QString &)> onOutput)
{
    std::weak_ptr<Worker> worker = m_worker;
    input->setWake([worker] {
        if (const auto live = worker.lock())
            live->wakeUp();
    });
    auto run = std::make_shared<SSHShellRun>(terminalType, columns, rows, std::move(input), std::move(onOutput));
    QFuture<bool> future = run->future();
    addChannel(std::move(run));
    return future;
}

void SSHConnection::addChannel(std::shared_ptr<SSHChannelWork> work)
{
    m_worker->enqueue([w = m_worker.get(), work](std::exception_ptr refused) {
        if (refused) {
            work->fail(refused);
            return;
        }
        if (!w->signedIn) {
            try {
                w->failWithClientError(QCoreApplication::translate("SSHConnection", "The connection was closed."));
            } catch (...) {
                work->fail(std::current_exception());
            }
            return;
        }
        w->channels.push_back(work);
    });
}

QFuture<bool> SSHConnection::download(std::shared_ptr<SFTPDownloadShare> share, int lane)
{
    return submitStream(m_worker, std::make_shared<SFTPDownloadStream>(std::move(share), lane));
}

QFuture<bool> SSHConnection::upload(std::shared_ptr<SFTPUploadShare> share, int lane)
{
    return submitStream(m_worker, std::make_shared<SFTPUploadStream>(std::move(share), lane));
}

void SSHConnection::close()
{
    std::lock_guard lock(m_worker->queueMutex);
    m_worker->stopping = true;
    m_worker->wake.notify_one();
    m_worker->wakeUp();
}

void SSHConnection::abort(bool timedOut)
{
    if (timedOut)
        m_worker->timedOut = true;
    m_worker->aborted = true;
    std::lock_guard lock(m_worker->socketMutex);
    if (m_worker->socket >= 0)
        ::shutdown(m_worker->socket, SHUT_RDWR);
}

quint64 SSHConnection::traffic() const
{
    std::lock_guard lock(m_worker->socketMutex);
    tcp_info info {};
    socklen_t length = sizeof info;
    if (m_worker->socket < 0 || ::getsockopt(m_worker->socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_bytes_received + info.tcpi_bytes_acked;
}

bool SSHConnection::isAlive() const
{
    if (m_worker->aborted || m_worker->broken)
        return false;
    std::lock_guard lock(m_worker->socketMutex);
    if (m_worker->socket < 0)
        return false;
    // A peer that closed the connection leaves an end of file to read.
    char byte;
    const ssize_t peeked = ::recv(m_worker->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}
