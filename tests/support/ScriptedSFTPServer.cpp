#include "support/ScriptedSFTPServer.h"

namespace {

// Generous: on a machine running many tests at once, Python can take seconds to start.
constexpr int scriptedServerWait = 30000;

} // namespace

ScriptedSFTPServer::~ScriptedSFTPServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // It ends when its input closes.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(scriptedServerWait)) {
            m_process.kill();
            m_process.waitForFinished(scriptedServerWait);
        }
    }
}

bool ScriptedSFTPServer::start(const QString &fileOrFolder, const QString &password, const QStringList &options)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which has Debian's paramiko.
    m_process.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral(CORVALENT_SCRIPTED_SFTP_SERVER_SCRIPT), fileOrFolder, password } + options);
    if (!m_process.waitForStarted(scriptedServerWait))
        return false;
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(scriptedServerWait))
            return false;
    const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
    m_port = words.size() == 2 && words[0] == "listening" ? words[1].toInt() : 0;
    return m_port != 0;
}
