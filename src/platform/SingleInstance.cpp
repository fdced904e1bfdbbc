/*
 * Chooses at start-up between owning the lock and handing over. claim() tries the lock without
 * waiting: success leads to listen(), which answers "show" lines and emits showRequested(), while
 * a lock held elsewhere leads to askRunningInstanceToShow(), the client half of the same exchange.
 * The open descriptor in m_lockFile carries the lock, so it stays open until destruction.
 */
#include "platform/SingleInstance.h"

#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Both sides wait for a complete line and compare it with its newline, so the "\n" is part of the
// protocol.
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray showAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : SingleInstance(defaultLockPath(), defaultSocketPath(), handOverTimeout, parent)
{
}

SingleInstance::SingleInstance(QString lockPath, QString socketPath, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_lockPath(std::move(lockPath))
    , m_socketPath(std::move(socketPath))
    , m_timeout(timeout)
{
}

SingleInstance::~SingleInstance()
{
    // The server closes, taking its socket file with it, while the lock is still held; in the
    // other order a new primary's socket file could be the one removed.
    if (m_server)
        m_server->close();
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::defaultLockPath()
{
    return AppPaths::applicationFolder() + QStringLiteral("/instance.lock");
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/corvalent-instance");
    return AppPaths::privateTempBase() + QStringLiteral("/instance");
}

SingleInstance::Claim SingleInstance::claim()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding the
    // lock after this process ends. O_NOFOLLOW makes the open fail when the last component is a
    // symbolic link.
    m_lockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFile < 0)
        throw AppError(QCoreApplication::translate("SingleInstance", "The lock file %1 could not be opened: %2")
                           .arg(m_lockPath, systemErrorText(errno)));
    if (::flock(m_lockFile, LOCK_EX | LOCK_NB) == 0) {
        listen();
        return Claim::primary;
    }
    // Saved first because close() may change errno.
    const int lockError = errno;
    ::close(m_lockFile);
    m_lockFile = -1;
    if (lockError != EWOULDBLOCK)
        throw AppError(QCoreApplication::translate("SingleInstance", "The lock file %1 could not be locked: %2")
                           .arg(m_lockPath, systemErrorText(lockError)));
    if (!askRunningInstanceToShow())
        throw AppError(QCoreApplication::translate(
            "SingleInstance", "Corvalent is already running but does not answer. Quit it and try again."));
    return Claim::handedOver;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket file left here belongs to a run that has ended.
    QLocalServer::removeServer(m_socketPath);
    // Not fatal: the lock is held, so this process stays primary, but later starts get no answer.
    if (!m_server->listen(m_socketPath)) {
        qWarning("Other starts cannot reach this instance: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Part of a line may arrive first; the next readyRead looks again.
                if (!client->canReadLine())
                    return;
                if (client->readLine() == showRequest) {
                    client->write(showAnswer);
                    // Sends the answer before the slots of showRequested() run, so slow ones do
                    // not use up the other start's timeout.
                    client->flush();
                    Q_EMIT showRequested();
                }
                client->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askRunningInstanceToShow()
{
    // The running instance may hold the lock a moment before it listens: try until the deadline.
    QDeadlineTimer deadline(m_timeout);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // One deadline covers all steps: connecting after 200 of 3000 ms leaves 2800 for the
        // exchange.
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(showRequest);
            if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                return false;
            // Also ends on a timeout or a disconnect; readLine() then gives a partial or empty
            // line, which does not match.
            while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) { }
            return socket.readLine() == showAnswer;
        }
        QThread::msleep(50);
    }
    return false;
}

#include "moc_SingleInstance.cpp"
