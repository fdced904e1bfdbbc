/*
 * Drives a Python proxy process over its standard streams: start() learns the port from its first
 * line, then each command writes one line and waits for one line back. That strict pairing keeps
 * replies matched to commands, so start() must succeed first.
 */
#include "support/FaultProxy.h"

namespace {

// Generous: on a machine running many tests at once, Python can take seconds to start.
constexpr int answerWait = 30000;

} // namespace

FaultProxy::~FaultProxy()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(answerWait);
    }
}

bool FaultProxy::start(int targetPort)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        QStringLiteral("python3"), { QStringLiteral(CORVALENT_FAULT_PROXY_SCRIPT), QString::number(targetPort) });
    if (!m_process.waitForStarted(answerWait))
        return false;
    // Output can arrive in pieces, so this waits for a whole line; the limit applies to each wait,
    // not the total.
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(answerWait))
            return false;
    // "listening 40123" sets the port to 40123; any other shape gives 0, which counts as failure.
    const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
    m_port = words.size() == 2 && words[0] == "listening" ? words[1].toInt() : 0;
    return m_port != 0;
}

QByteArray FaultProxy::command(const QByteArray &line)
{
    m_process.write(line + '\n');
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(answerWait))
            return {};
    return m_process.readLine().trimmed();
}

void FaultProxy::stallAfter(qint64 bytes)
{
    command("stall-after " + QByteArray::number(bytes));
}

void FaultProxy::resume()
{
    command("resume");
}

void FaultProxy::cutAfter(qint64 bytes)
{
    command("cut-after " + QByteArray::number(bytes));
}

void FaultProxy::throttle(qint64 bytesPerSecond)
{
    command("throttle " + QByteArray::number(bytesPerSecond));
}

qint64 FaultProxy::forwarded()
{
    return command("total").toLongLong();
}
