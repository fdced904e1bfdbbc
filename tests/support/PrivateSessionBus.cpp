/*
 * Runs a dbus-daemon as a child process and takes the bus address from its first output line.
 */
#include "support/PrivateSessionBus.h"

#include <QStringList>

PrivateSessionBus::PrivateSessionBus(const QString &configFile)
{
    const QString config = configFile.isEmpty() ? QStringLiteral(CORVALENT_SESSION_BUS_CONFIG) : configFile;
    // With --nofork the daemon stays the process started here, so kill() in the destructor reaches
    // it.
    m_daemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
        { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(30000))
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}
