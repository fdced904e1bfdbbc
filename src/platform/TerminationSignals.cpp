/*
 * Carries signals from the handler to the event loop as single bytes through a socket pair. The
 * handler can reach only globals, hence writeSocket, which is set before the handlers are
 * installed and cleared after they are restored.
 */
#include "platform/TerminationSignals.h"

#include "platform/AppError.h"

#include <QList>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int writeSocket = -1;
struct sigaction previousActions[3];

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(writeSocket, &byte, 1);
    errno = savedErrno;
}

} // namespace

const QList<int> &TerminationSignals::handledSignals()
{
    static const QList<int> signalNumbers { SIGTERM, SIGINT, SIGHUP };
    return signalNumbers;
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(writeSocket == -1);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0)
        throw AppError(systemErrorText(errno));
    writeSocket = m_sockets[0];
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // previousActions has one slot per entry of handledSignals(), in the same order; both must
    // grow together.
    for (int i = 0; i < handledSignals().size(); ++i)
        ::sigaction(handledSignals()[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    // Handlers are restored before the sockets close, so none writes to a closed descriptor.
    for (int i = 0; i < handledSignals().size(); ++i)
        ::sigaction(handledSignals()[i], &previousActions[i], nullptr);
    writeSocket = -1;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop ends once it is drained.
    while (::read(m_sockets[1], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}

#include "moc_TerminationSignals.cpp"
