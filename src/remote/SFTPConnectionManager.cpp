#include "remote/SFTPConnectionManager.h"

#include "core/SFTPConnectionActivity.h"
#include "platform/NumberedName.h"
#include "platform/SecretStore.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPUploadSidecars.h"
#include "remote/SSHConnection.h"
#include "remote/SSHPrivateKey.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

namespace {

using Kind = SFTPConnectionError::Kind;

const QString passwordService = QStringLiteral("net.tulvo.Corvalent.sftp");

// Lets the first of an operation, its timer and a cancellation answer a waiting caller; later
// ones are dropped. Used on the GUI thread only, so it needs no lock.
template<typename T> struct TimeoutGate {
    QPromise<T> promise;
    bool hasResumed = false;

    TimeoutGate() { promise.start(); }
    // A gate dropped unanswered (its manager went first) ends its caller: a promise left
    // unfinished would hand the caller a cancelled future without a value.
    ~TimeoutGate()
    {
        if (!hasResumed)
            fail(std::make_exception_ptr(RemoteCallCancelled()));
    }
    bool resume(T value)
    {
        if (hasResumed)
            return false;
        hasResumed = true;
        promise.addResult(std::move(value));
        promise.finish();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (hasResumed)
            return false;
        hasResumed = true;
        promise.setException(error);
        promise.finish();
        return true;
    }
};

// Runs a coroutine to its end by itself and offers its outcome as a future.
template<typename T> QFuture<T> futureOf(QCoro::Task<T> task)
{
    auto gate = std::make_shared<TimeoutGate<T>>();
    QFuture<T> future = gate->promise.future();
    [](QCoro::Task<T> running, std::shared_ptr<TimeoutGate<T>> target) -> QCoro::Task<void> {
        try {
            target->resume(co_await std::move(running));
        } catch (...) {
            target->fail(std::current_exception());
        }
    }(std::move(task), gate);
    return future;
}

} // namespace

// The one reopening of a session key that concurrent callers share.
struct SFTPConnectionManager::ReconnectAttempt {
    TimeoutGate<Session> outcome;
    std::weak_ptr<SSHConnection> client; // the connection being opened, to abort on cancel
    bool cancelled = false;

    void cancel()
    {
        cancelled = true;
        if (auto connecting = client.lock())
            connecting->abort();
        outcome.fail(std::make_exception_ptr(RemoteCallCancelled()));
    }
};

struct SFTPConnectionManager::PendingPrompt {
    HostKeyTrustPrompt prompt;
    TimeoutGate<bool> answer;
};

SFTPConnectionManager::SFTPConnectionManager(SFTPConnectionActivity *activity, SFTPTimeLimits limits, QObject *parent)
    : QObject(parent)
    , m_activity(activity ? activity : &SFTPConnectionActivity::shared())
    , m_limits(limits)
    , m_uploadSidecars(std::make_shared<SFTPUploadSidecars>())
{
}

SFTPConnectionManager::~SFTPConnectionManager() = default;

SFTPConnectionManager &SFTPConnectionManager::shared()
{
    static auto *instance = new SFTPConnectionManager;
    return *instance;
}

SFTPConnectionManager &SFTPConnectionManager::live(const QPointer<SFTPConnectionManager> &manager)
{
    if (!manager)
        throw RemoteCallCancelled();
    return *manager;
}

QString SFTPConnectionManager::userFacingMessage(std::exception_ptr error)
{
    QString search;
    try {
        std::rethrow_exception(error);
    } catch (const SFTPConnectionError &failure) {
        return failure.message();
    } catch (const RemoteCallCancelled &) {
        return tr("Connection was cancelled.");
    } catch (const SSHSocketError &failure) {
        // The type name marks errors of our socket layer, whatever their text says.
        search = failure.message() + QStringLiteral(" SSHSocketError");
    } catch (const SSHClientError &failure) {
        search = failure.message() + QStringLiteral(" SSHClientError");
    } catch (const AppError &failure) {
        // Our own sentences (the keyring's failure, a private temporary folder) say what failed.
        return failure.message();
    } catch (const std::exception &failure) {
        search = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    search = search.toLower();
    const auto containsAny = [&search](std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (search.contains(QLatin1String(word)))
                return true;
        return false;
    };
    if (containsAny({ "sshsocketerror", "connection refused", "network is unreachable", "no route to host" }))
        return tr("Couldn’t connect to the SSH server. Check the server address, port, firewall, and network "
                  "connection, then try again.");
    if (containsAny({ "authentication", "permission denied", "unauthorized" }))
        return tr("Couldn’t sign in to the SSH server. Check the username, password, or SSH key and try again.");
    if (containsAny({ "timed out", "timeout" }))
        return tr("The SSH server took too long to respond. Check the server address, port, and network "
                  "connection, then try again.");
    return tr("Couldn’t connect to the SSH server. Check the server details and try again.");
}

QCoro::Task<void> SFTPConnectionManager::savePassword(QString password, QString sessionKey)
{
    QCoro::Task<void> writing = SecretStore::write(passwordService, sessionKey, password);
    co_await std::move(writing);
}

QCoro::Task<std::optional<QString>> SFTPConnectionManager::loadSavedPassword(QString sessionKey)
{
    QCoro::Task<std::optional<QString>> reading = SecretStore::read(passwordService, sessionKey);
    co_return co_await std::move(reading);
}

QCoro::Task<void> SFTPConnectionManager::deleteSavedPassword(QString sessionKey)
{
    QCoro::Task<void> removing = SecretStore::remove(passwordService, sessionKey);
    co_await std::move(removing);
}

QCoro::Task<std::shared_ptr<ssh_key_struct>> SFTPConnectionManager::makeAuthentication(SFTPConnectionRequest request)
{
    if (!request.usesPrivateKey())
        throw SFTPConnectionError(Kind::privateKeyFailed, QStringLiteral("Choose a private key file."));
    const QString path = *request.privateKeyPath;
    const QString passphrase = request.privateKeyPassphrase.value_or(QString());
    // The key derivation of a protected key takes a noticeable moment: keep it off the GUI thread.
    using Outcome = std::pair<std::shared_ptr<ssh_key_struct>, std::exception_ptr>;
    // Carried as a value: QtConcurrent would wrap the exception in QUnhandledException.
    QFuture<Outcome> loading = QtConcurrent::run([path, passphrase]() -> Outcome {
        try {
            return { loadSSHPrivateKey(path, passphrase), nullptr };
        } catch (...) {
            return { nullptr, std::current_exception() };
        }
    });
    const Outcome loaded = co_await loading;
    if (loaded.second)
        std::rethrow_exception(loaded.second);
    co_return loaded.first;
}

QCoro::Task<QUrl> SFTPConnectionManager::connect(SFTPConnectionRequest request)
{
    const QString key = request.sessionKey();
    QPointer<SFTPConnectionManager> self(this);
    m_activity->markConnecting(key);
    try {
        QCoro::Task<Session> opening = openSession(request, request.rememberPassword);
        const Session opened = co_await std::move(opening);
        const QUrl url = remoteURL(opened.request, opened.canonicalPath);
        m_activity->markOnline(key);
        Q_EMIT serverConnected(key);
        co_return url;
    } catch (...) {
        // The manager's end cancels the attempt too, and leaves nothing of the manager to touch.
        if (self)
            m_activity->markOffline(key);
        throw;
    }
}

QCoro::Task<SFTPConnectionManager::Session> SFTPConnectionManager::openSession(
    SFTPConnectionRequest request, bool rememberPassword)
{
    QCoro::Task<Session> opening = openSession(std::move(request), rememberPassword, nullptr);
    co_return co_await std::move(opening);
}

QCoro::Task<SFTPConnectionManager::Session> SFTPConnectionManager::openSession(
    SFTPConnectionRequest request, bool rememberPassword, std::shared_ptr<ReconnectAttempt> attempt)
{
    if (request.host.isEmpty())
        throw SFTPConnectionError(Kind::invalidAddress);
    if (request.username.isEmpty())
        throw SFTPConnectionError(Kind::missingUsername);
    const QString key = request.sessionKey();
    // The manager's end cancels the attempt as well: the keyring and the pool, which it does not
    // own, still answer afterwards.
    QPointer<SFTPConnectionManager> self(this);
    const auto requireLive = [&attempt, &self] {
        if (!self || (attempt && attempt->cancelled))
            throw RemoteCallCancelled();
    };

    // A key is read while the connection is made (connectAndAuthenticate); a password is settled
    // first, so that a missing one fails without connecting.
    QFuture<Credentials> credentials = futureOf(credentialsFor(request));
    if (!request.usesPrivateKey())
        co_await credentials;
    requireLive();

    // Dropping the last reference closes the connection, so every failure below closes it.
    auto client = std::make_shared<SSHConnection>();
    if (attempt)
        attempt->client = client;
    // Temporaries are kept out of co_await expressions: GCC 12 destroys some of them twice.
    const std::optional<QString> invalidating = key;
    const std::optional<QString> anyTrustedKey;
    QCoro::Task<SignedIn> connecting = withTimeout(m_limits.connect, invalidating,
        futureOf(connectAndAuthenticate(client, request, credentials, anyTrustedKey)), client);
    const SignedIn signedIn = co_await std::move(connecting);
    requireLive();
    // Queued while the worker still opens the channel, so that it goes on to it at once; a
    // channel that failed to open fails it without a request.
    const QString startPath = request.initialPath.isEmpty() ? QStringLiteral(".") : request.initialPath;
    QFuture<QString> start = client->canonicalPath(startPath);
    QCoro::Task<bool> opening = withTimeout(m_limits.openChannel, invalidating, signedIn.channel, client);
    co_await std::move(opening);
    requireLive();
    QString canonicalPath;
    try {
        QCoro::Task<QString> resolving = withTimeout(m_limits.resolveStartPath, invalidating, start, client);
        canonicalPath = co_await std::move(resolving);
    } catch (const SSHClientError &failure) {
        // Signed in already: the server refused the folder, not the user.
        throw AppError(
            tr("Signed in, but the start folder could not be opened: %1: %2").arg(startPath, failure.message()));
    }
    requireLive();
    if (rememberPassword && !request.usesPrivateKey()) {
        // A keyring that refuses the password does not undo a good sign-in. The callers that take
        // a typed password save it themselves and tell the user; here it came from the keyring.
        try {
            QCoro::Task<void> saving = savePassword(credentials.result().password, key);
            co_await std::move(saving);
        } catch (const AppError &error) {
            qWarning("Signed in to %s; %s", qPrintable(key), qPrintable(error.message()));
        }
    }
    requireLive();

    m_lastRequests.insert(key, request);
    Session opened;
    opened.request = request;
    opened.client = client;
    opened.canonicalPath = canonicalPath;
    opened.hostKey = signedIn.hostKey;
    const Session replaced = m_sessions.take(key);
    m_sessions.insert(key, opened);
    if (replaced.client)
        replaced.client->close();
    startKeepAlive(key);
    removeLeftoverSidecars(key);
    co_return opened;
}

QCoro::Task<void> SFTPConnectionManager::openLane(Session session, std::shared_ptr<SSHConnection> client)
{
    QFuture<Credentials> credentials = futureOf(credentialsFor(session.request));
    // A lane's time-out ends only the lane; the session has a keep-alive of its own.
    const std::optional<QString> sessionStays;
    const std::optional<QString> expectedHostKey = session.hostKey;
    QCoro::Task<SignedIn> connecting = withTimeout(m_limits.connect, sessionStays,
        futureOf(connectAndAuthenticate(client, session.request, credentials, expectedHostKey)), client);
    const SignedIn signedIn = co_await std::move(connecting);
    QCoro::Task<bool> opening = withTimeout(m_limits.openChannel, sessionStays, signedIn.channel, client);
    co_await std::move(opening);
}

QCoro::Task<SFTPConnectionManager::Credentials> SFTPConnectionManager::credentialsFor(SFTPConnectionRequest request)
{
    Credentials credentials;
    if (request.usesPrivateKey()) {
        QCoro::Task<std::shared_ptr<ssh_key_struct>> reading = makeAuthentication(request);
        credentials.key = co_await std::move(reading);
        co_return credentials;
    }
    credentials.password = request.password.value_or(QString());
    if (credentials.password.isEmpty()) {
        QCoro::Task<std::optional<QString>> loading = loadSavedPassword(request.sessionKey());
        const std::optional<QString> saved = co_await std::move(loading);
        credentials.password = saved.value_or(QString());
    }
    if (credentials.password.isEmpty())
        throw SFTPConnectionError(Kind::missingPassword);
    co_return credentials;
}

QCoro::Task<SFTPConnectionManager::SignedIn> SFTPConnectionManager::connectAndAuthenticate(
    std::shared_ptr<SSHConnection> client, SFTPConnectionRequest request, QFuture<Credentials> credentials,
    std::optional<QString> expectedHostKey)
{
    // Run by itself (futureOf), this may outlive its manager while the server answers.
    QPointer<SFTPConnectionManager> self(this);
    QFuture<QString> handshake = client->handshake(request.host, request.port);
    // The key file is read and a passphrase's key derived while the connection and the key
    // exchange go on. Its failure still comes first, before the connection's own.
    const Credentials signIn = co_await credentials;
    const QString keyText = co_await handshake;
    const QString hostName = request.host + QLatin1Char(':') + QString::number(request.port);
    if (expectedHostKey) {
        // Nothing identifying the user goes to a server that shows another key.
        if (keyText != *expectedHostKey)
            throw SFTPConnectionError(Kind::hostKeyRejected, hostName);
    } else {
        const CorvalentHostKeyValidator validator(hostName, request.sessionKey());
        if (const std::optional<HostKeyTrustPrompt> prompt = validator.validate(keyText)) {
            if (!self)
                throw RemoteCallCancelled();
            QCoro::Task<bool> asking = askToTrust(*prompt);
            if (!co_await std::move(asking))
                throw SFTPConnectionError(Kind::hostKeyRejected, prompt->hostDisplayName);
        }
    }
    QFuture<bool> signingIn = signIn.key ? client->authenticateWithKey(request.username, signIn.key)
                                         : client->authenticateWithPassword(request.username, signIn.password);
    SignedIn signedIn;
    signedIn.hostKey = keyText;
    signedIn.channel = client->openSFTP();
    co_await signingIn;
    co_return signedIn;
}

QCoro::Task<bool> SFTPConnectionManager::askToTrust(HostKeyTrustPrompt prompt)
{
    prompt.id = ++m_nextId;
    auto pending = std::make_shared<PendingPrompt>();
    pending->prompt = prompt;
    QFuture<bool> answer = pending->answer.promise.future();
    m_prompts.insert(prompt.id, pending);
    Q_EMIT hostKeyPromptRequested(prompt);
    co_return co_await answer;
}

void SFTPConnectionManager::answerHostKeyPrompt(quint64 promptId, bool trust)
{
    const std::shared_ptr<PendingPrompt> pending = m_prompts.take(promptId);
    if (!pending)
        return;
    if (trust)
        CorvalentHostKeyValidator::storeTrustedHostKey(pending->prompt.keyText, pending->prompt.storageKey);
    pending->answer.resume(trust);
}

namespace {

// How a timed call's link has been heard from: the limit runs only while it is silent, so a call
// that waits its turn behind a transfer on a slow but working link is not given up.
struct Silence {
    std::weak_ptr<SSHConnection> client;
    quint64 traffic = 0;
    QElapsedTimer since; // the last change of the traffic

    explicit Silence(std::weak_ptr<SSHConnection> connection)
        : client(std::move(connection))
    {
        if (const auto live = client.lock())
            traffic = live->traffic();
        since.start();
    }
    // How long the link has been silent now.
    std::chrono::milliseconds silentFor()
    {
        if (const auto live = client.lock()) {
            const quint64 now = live->traffic();
            if (now != traffic) {
                traffic = now;
                since.restart();
            }
        }
        return std::chrono::milliseconds(since.elapsed());
    }
};

// Often enough that a limit ends close to its time, rarely enough to cost nothing.
constexpr std::chrono::milliseconds silenceCheckInterval { 1000 };

} // namespace

template<typename T>
QFuture<T> SFTPConnectionManager::raceAgainstTimer(std::chrono::milliseconds limit,
    const std::optional<QString> &invalidating, QFuture<T> operation, const std::weak_ptr<SSHConnection> &client)
{
    auto gate = std::make_shared<TimeoutGate<T>>();
    // A watcher owned by the manager rather than a continuation with it as context: the manager may
    // go while the worker still runs the call, and the watcher then goes with it.
    auto *watcher = new QFutureWatcher<T>(this);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, this, [watcher, gate] {
        try {
            gate->resume(watcher->future().result());
        } catch (...) {
            gate->fail(std::current_exception());
        }
        watcher->deleteLater();
    });
    watcher->setFuture(operation);
    auto silence = std::make_shared<Silence>(client);
    auto check = std::make_shared<std::function<void()>>();
    // Precise: a coarse timer may fire up to 5 % before the limit.
    *check = [this, gate, invalidating, client, limit, silence, weakCheck = std::weak_ptr(check)] {
        if (gate->hasResumed)
            return;
        const std::chrono::milliseconds silent = silence->silentFor();
        if (silent < limit) {
            if (const auto again = weakCheck.lock())
                QTimer::singleShot(
                    qMin(limit - silent, silenceCheckInterval), Qt::PreciseTimer, this, [again] { (*again)(); });
            return;
        }
        if (!gate->fail(std::make_exception_ptr(SFTPConnectionError(Kind::timedOut))))
            return;
        // The worker may be blocked on the silent server: shutting the socket down frees it.
        if (auto connection = client.lock())
            connection->abort(true);
        if (invalidating)
            invalidateSession(*invalidating);
    };
    QTimer::singleShot(qMin(limit, silenceCheckInterval), Qt::PreciseTimer, this, [check] { (*check)(); });
    return gate->promise.future();
}

// The lambdas live in raceAgainstTimer(), an ordinary function: GCC 12 destroys a coroutine
// parameter twice when a lambda inside the coroutine captures it by copy.
template<typename T>
QCoro::Task<T> SFTPConnectionManager::withTimeout(std::chrono::milliseconds limit, std::optional<QString> invalidating,
    QFuture<T> operation, std::weak_ptr<SSHConnection> client)
{
    QFuture<T> outcome = raceAgainstTimer(limit, invalidating, operation, client);
    co_return co_await outcome;
}

QCoro::Task<SFTPConnectionManager::Session> SFTPConnectionManager::session(QUrl location)
{
    const std::optional<QString> key = sessionKey(location);
    if (!key)
        throw SFTPConnectionError(Kind::invalidAddress);
    const auto stored = m_sessions.constFind(*key);
    if (stored != m_sessions.constEnd() && stored->client->isAlive())
        co_return *stored;
    QCoro::Task<Session> reconnecting = reconnect(*key);
    co_return co_await std::move(reconnecting);
}

QCoro::Task<SFTPConnectionManager::Session> SFTPConnectionManager::reconnect(QString sessionKey)
{
    if (const std::shared_ptr<ReconnectAttempt> running = m_reconnects.value(sessionKey)) {
        // Joiners get the attempt's own error, unwrapped.
        QFuture<Session> outcome = running->outcome.promise.future();
        co_return co_await outcome;
    }
    if (!m_lastRequests.contains(sessionKey))
        throw SFTPConnectionError(Kind::connectionExpired);
    stopKeepAlive(sessionKey);
    QPointer<SFTPConnectionManager> self(this);
    auto attempt = std::make_shared<ReconnectAttempt>();
    m_reconnects.insert(sessionKey, attempt);
    std::exception_ptr failure;
    try {
        const SFTPConnectionRequest stored = m_lastRequests.value(sessionKey);
        QCoro::Task<Session> opening = openSession(stored, false, attempt);
        const Session reopened = co_await std::move(opening);
        if (m_reconnects.value(sessionKey) == attempt)
            m_reconnects.remove(sessionKey);
        attempt->outcome.resume(reopened);
        co_return reopened;
    } catch (...) {
        failure = attempt->cancelled ? std::make_exception_ptr(RemoteCallCancelled()) : std::current_exception();
    }
    // Cancelled by the manager's end: the joiners learn of it from the attempt, which fails as it goes.
    if (!self)
        throw RemoteCallCancelled();
    if (m_reconnects.value(sessionKey) == attempt)
        m_reconnects.remove(sessionKey);
    m_sessions.remove(sessionKey);
    attempt->outcome.fail(failure);
    throw SFTPConnectionError(Kind::reconnectFailed, errorDescription(failure));
}

void SFTPConnectionManager::startKeepAlive(const QString &sessionKey)
{
    stopKeepAlive(sessionKey);
    const quint64 generation = ++m_nextId;
    m_keepAlive.insert(sessionKey, generation);
    if (const auto stored = m_sessions.constFind(sessionKey); stored != m_sessions.constEnd())
        m_trafficHeard.insert(sessionKey, stored->client->traffic());
    keepAliveLoop(sessionKey, generation);
}

void SFTPConnectionManager::stopKeepAlive(const QString &sessionKey)
{
    m_keepAlive.remove(sessionKey);
    m_trafficHeard.remove(sessionKey);
}

QCoro::Task<std::optional<quint64>> SFTPConnectionManager::stillAnswers(
    std::shared_ptr<SSHConnection> client, quint64 heard, std::optional<QString> invalidating)
{
    // A transfer that moves on needs no probe, which would only wait behind it.
    const quint64 now = client->traffic();
    if (now != heard)
        co_return now;
    try {
        QCoro::Task<QString> probing
            = withTimeout(m_limits.keepAliveProbe, invalidating, client->canonicalPath(QStringLiteral(".")), client);
        co_await std::move(probing);
    } catch (...) {
        co_return std::nullopt;
    }
    co_return client->traffic();
}

QCoro::Task<void> SFTPConnectionManager::keepAliveLoop(QString sessionKey, quint64 generation)
{
    QPointer<SFTPConnectionManager> self(this);
    const auto current = [&] { return self && self->m_keepAlive.value(sessionKey) == generation; };
    const std::chrono::milliseconds interval = m_limits.keepAliveInterval;
    while (current()) {
        QCoro::Task<> sleeping = QCoro::sleepFor(interval);
        co_await std::move(sleeping);
        if (!current())
            co_return;
        QCoro::Task<void> checking = checkConnection(sessionKey);
        co_await std::move(checking);
    }
}

QCoro::Task<void> SFTPConnectionManager::checkConnection(QString sessionKey)
{
    const auto stored = m_sessions.constFind(sessionKey);
    if (stored == m_sessions.constEnd()) {
        stopKeepAlive(sessionKey);
        co_return;
    }
    const Session probed = *stored;
    bool alive = probed.client->isAlive();
    if (alive) {
        // The manager's end cancels the probe, which then resumes this check without it.
        QPointer<SFTPConnectionManager> self(this);
        const std::optional<QString> invalidating = sessionKey;
        QCoro::Task<std::optional<quint64>> checking
            = stillAnswers(probed.client, m_trafficHeard.value(sessionKey), invalidating);
        const std::optional<quint64> heard = co_await std::move(checking);
        if (!self)
            co_return;
        alive = heard.has_value();
        if (heard && m_sessions.value(sessionKey).client == probed.client && m_trafficHeard.contains(sessionKey))
            m_trafficHeard.insert(sessionKey, *heard);
    }
    // The last request stays, so the next operation reconnects. A session that replaced the
    // probed one meanwhile is left alone.
    if (!alive && m_sessions.value(sessionKey).client == probed.client) {
        m_sessions.remove(sessionKey);
        stopKeepAlive(sessionKey);
    }
}

QCoro::Task<void> SFTPConnectionManager::invalidateSession(QString sessionKey)
{
    stopKeepAlive(sessionKey);
    abortLanes(sessionKey);
    if (const std::shared_ptr<ReconnectAttempt> running = m_reconnects.take(sessionKey))
        running->cancel();
    const Session closed = m_sessions.take(sessionKey);
    if (closed.client)
        closed.client->close();
    m_activity->markOffline(sessionKey);
    co_return;
}

QCoro::Task<void> SFTPConnectionManager::disconnect(QString sessionKey)
{
    m_lastRequests.remove(sessionKey);
    QCoro::Task<void> closing = invalidateSession(sessionKey);
    co_await std::move(closing);
}

QCoro::Task<QList<SFTPRemoteItem>> SFTPConnectionManager::listDirectory(QUrl folder, bool includeHidden)
{
    QCoro::Task<Session> finding = session(folder);
    const Session live = co_await std::move(finding);
    const std::optional<QString> invalidating = sessionKey(folder);
    QCoro::Task<QList<SFTPRemoteItem>> listing = withTimeout(m_limits.listDirectory, invalidating,
        live.client->listDirectory(live.request, absolutePath(SFTPAddress::serverPath(folder)), includeHidden),
        live.client);
    co_return co_await std::move(listing);
}

QCoro::Task<QList<QList<SFTPRemoteItem>>> SFTPConnectionManager::listDirectories(
    QList<QUrl> folders, bool includeHidden)
{
    if (folders.isEmpty())
        co_return {};
    QCoro::Task<Session> finding = session(folders.first());
    const Session live = co_await std::move(finding);
    QStringList paths;
    paths.reserve(folders.size());
    for (const QUrl &folder : std::as_const(folders)) {
        // One session serves them all; a folder of another server would be looked for on this one.
        if (sessionKey(folder) != sessionKey(folders.first()))
            throw SFTPConnectionError(Kind::connectionExpired);
        paths << absolutePath(SFTPAddress::serverPath(folder));
    }
    QCoro::Task<QList<QList<SFTPRemoteItem>>> listing = withTimeout(m_limits.listDirectory, sessionKey(folders.first()),
        live.client->listDirectories(live.request, paths, includeHidden), live.client);
    co_return co_await std::move(listing);
}

QCoro::Task<SFTPRemoteItem> SFTPConnectionManager::remoteItem(QUrl location)
{
    const QString path = SFTPAddress::serverPath(location);
    const QString name = path.section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        throw SFTPConnectionError(Kind::unsupportedRemoteItem, location.path());
    // Without the trailing "/", so that the items found carry the same locations as a
    // listing of that folder does.
    const QUrl parent = SFTPAddress::withServerPath(location, absolutePath(path.left(path.size() - name.size() - 1)));
    QCoro::Task<QList<SFTPRemoteItem>> listing = listDirectory(parent, true);
    const QList<SFTPRemoteItem> items = co_await std::move(listing);
    for (const SFTPRemoteItem &item : items)
        if (item.name == name)
            co_return item;
    throw SFTPConnectionError(Kind::unsupportedRemoteItem, location.path());
}

QCoro::Task<bool> SFTPConnectionManager::itemExists(QUrl location)
{
    try {
        QCoro::Task<Session> finding = session(location);
        const Session live = co_await std::move(finding);
        QFuture<bool> asking = live.client->exists(absolutePath(SFTPAddress::serverPath(location)));
        co_return co_await asking;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QUrl> SFTPConnectionManager::uniqueChildURL(QUrl folder, QString name)
{
    const auto childURL = [&folder](const QString &child) {
        return SFTPAddress::withServerPath(folder, childPath(SFTPAddress::serverPath(folder), child));
    };
    const QUrl wanted = childURL(name);
    QCoro::Task<bool> first = itemExists(wanted);
    if (!co_await std::move(first))
        co_return wanted;
    for (int number = 2;; ++number) {
        const QUrl candidate = childURL(numberedName(name, number));
        QCoro::Task<bool> asking = itemExists(candidate);
        if (!co_await std::move(asking))
            co_return candidate;
    }
}

QStringList SFTPConnectionManager::sessionKeys() const
{
    return m_sessions.keys();
}

#include "moc_SFTPConnectionManager.cpp"
