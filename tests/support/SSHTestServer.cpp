#include "support/SSHTestServer.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

std::optional<SFTPFixtures> sftpFixtures()
{
    const QJsonObject root = QJsonDocument::fromJson(testFixturesJson()).object();
    const QJsonObject sftp = root.value(QStringLiteral("sftp")).toObject();
    if (sftp.isEmpty())
        return std::nullopt;
    const auto text = [&sftp](const char *key) { return sftp.value(QLatin1String(key)).toString(); };
    SFTPFixtures fixtures;
    fixtures.host = text("host");
    fixtures.port = sftp.value(QStringLiteral("port")).toInt();
    fixtures.passwordUser = text("passwordUser");
    fixtures.password = text("password");
    fixtures.passwordUserHome = text("passwordUserHome");
    fixtures.keyUser = text("keyUser");
    fixtures.keyUserHome = text("keyUserHome");
    fixtures.keyFile = text("keyFile");
    fixtures.keyPassphrase = text("keyPassphrase");
    fixtures.hostKeyFingerprint = text("hostKeyFingerprint");
    fixtures.hostKeyPublicFile = text("hostKeyPublicFile");
    fixtures.secretService = root.value(QStringLiteral("secretService")).toBool();
    return fixtures;
}

namespace {

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The fields of /proc/PID/stat after the name (state, parent, ...); none once the process is gone.
QList<QByteArray> statusFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it are plain.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

qint64 parentOf(qint64 pid)
{
    const QList<QByteArray> fields = statusFields(pid);
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

// When the process started, in clock ticks since boot; -1 once it is gone. Process numbers do not
// tell: they wrap around (at kernel.pid_max, often 32,768), several times in a run of the whole suite.
qint64 startTimeOf(qint64 pid)
{
    const QList<QByteArray> fields = statusFields(pid);
    return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

// Signals take effect some time after kill() returns, later still on a loaded machine. Waits
// until every process is gone or shows one of `states` ("Z" for exited: a zombie has closed its
// descriptors, and one orphaned to a PID 1 that does not reap stays a zombie).
void waitForStates(const QList<qint64> &pids, const QByteArray &states)
{
    waitUntil([&] {
        for (qint64 pid : pids) {
            const QList<QByteArray> fields = statusFields(pid);
            if (!fields.isEmpty() && !states.contains(fields.first()))
                return false;
        }
        return true;
    });
}

void pauseAll(const QList<qint64> &pids)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGSTOP);
    waitForStates(pids, "TZ");
}

void resumeAll(const QList<qint64> &pids)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGCONT);
}

// Waiting for connectionCount() to fall is not enough: a process whose parent was killed first is
// no longer counted, and may still hold the connection open for a while.
void killAll(const QList<qint64> &pids)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
    waitForStates(pids, "ZX");
}

} // namespace

PrivateSSHServer::PrivateSSHServer(const SFTPFixtures &fixtures)
    : m_fixtures(fixtures)
{
    // sshd refuses a host key that others can read.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    replaceHostKey();
}

PrivateSSHServer::~PrivateSSHServer()
{
    stop();
}

void PrivateSSHServer::replaceHostKey()
{
    const QString key = m_dir.filePath(QStringLiteral("host_ed25519"));
    QFile::remove(key);
    QFile::remove(key + QStringLiteral(".pub"));
    if (runTool(QStringLiteral("/usr/bin/ssh-keygen"),
            { QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                QStringLiteral("-C"), QString(), QStringLiteral("-f"), key })
        != 0)
        qFatal("ssh-keygen failed");
}

bool PrivateSSHServer::start(int port, const QString &extraConfig)
{
    stop();
    m_port = port ? port : freePort();
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    QFile file(config);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nPidFile %3\nUsePAM no\n"
                              "PasswordAuthentication yes\nPubkeyAuthentication yes\nKbdInteractiveAuthentication no\n"
                              "PermitRootLogin no\nAllowUsers %4 %5\nSubsystem sftp internal-sftp\nLogLevel VERBOSE\n")
                   .arg(m_port)
                   .arg(m_dir.filePath(QStringLiteral("host_ed25519")), m_dir.filePath(QStringLiteral("sshd.pid")),
                       m_fixtures.passwordUser, m_fixtures.keyUser)
                   .toUtf8());
    if (!extraConfig.isEmpty())
        file.write(extraConfig.toUtf8() + '\n');
    file.close();
    return launch();
}

bool PrivateSSHServer::restartListener()
{
    m_sshd.kill();
    m_sshd.waitForFinished(5000);
    return launch();
}

bool PrivateSSHServer::launch()
{
    const QString config = m_dir.filePath(QStringLiteral("sshd_config"));
    m_sshd.setProcessChannelMode(QProcess::MergedChannels);
    m_sshd.setStandardOutputFile(m_dir.filePath(QStringLiteral("sshd.log")));
    m_sshd.start(
        QStringLiteral("/usr/sbin/sshd"), { QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), config });
    if (!m_sshd.waitForStarted(30000))
        return false;
    return waitUntil([this] {
        return log().contains(QLatin1String("Server listening")) || m_sshd.state() != QProcess::Running;
    }) && m_sshd.state() == QProcess::Running;
}

void PrivateSSHServer::stop()
{
    if (m_sshd.state() == QProcess::NotRunning)
        return;
    resumeConnections();
    killConnections();
    m_sshd.kill();
    m_sshd.waitForFinished(5000);
}

QString PrivateSSHServer::hostKeyFingerprint() const
{
    QByteArray output;
    runTool(QStringLiteral("/usr/bin/ssh-keygen"),
        { QStringLiteral("-lf"), m_dir.filePath(QStringLiteral("host_ed25519.pub")) }, {}, &output);
    return QString::fromLatin1(output.split(' ').value(1));
}

QString PrivateSSHServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("sshd.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<qint64> PrivateSSHServer::descendantsOf(qint64 process)
{
    // Below the listener: the privileged monitor and the user's process of each connection.
    QList<qint64> found;
    QList<qint64> parents { process };
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const QString &entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && parentOf(pid) == parent && !found.contains(pid)) {
                found.append(pid);
                parents.append(pid);
            }
        }
    }
    return found;
}

void PrivateSSHServer::pauseConnections(bool listenerToo)
{
    // A connection still setting up forks its session between a scan and the stop of its parent:
    // stop what each new scan finds until one finds nothing new (a stopped process forks no more).
    QList<qint64> stopped;
    if (listenerToo) {
        stopped.append(m_sshd.processId());
        pauseAll(stopped);
    }
    for (;;) {
        QList<qint64> found;
        for (qint64 pid : connectionProcesses())
            if (!stopped.contains(pid))
                found.append(pid);
        if (found.isEmpty())
            return;
        pauseAll(found);
        stopped += found;
    }
}

void PrivateSSHServer::resumeConnections()
{
    resumeAll(QList<qint64> { m_sshd.processId() } + connectionProcesses());
}

void PrivateSSHServer::killConnections()
{
    killAll(connectionProcesses());
}

QList<qint64> PrivateSSHServer::oneConnectionProcesses(bool newest) const
{
    // Each connection is one child of the listener.
    qint64 found = -1;
    qint64 foundStart = -1;
    for (qint64 pid : connectionProcesses()) {
        const qint64 start = startTimeOf(pid);
        if (parentOf(pid) != m_sshd.processId() || start < 0)
            continue;
        if (found < 0 || (newest ? start > foundStart : start < foundStart)) {
            found = pid;
            foundStart = start;
        }
    }
    if (found < 0)
        return {};
    return descendantsOf(found) << found;
}

qint64 PrivateSSHServer::unreadBytesOfNewestConnection() const
{
    QSet<QByteArray> sockets;
    for (qint64 pid : oneConnectionProcesses(true)) {
        const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd/";
        for (const QString &fd : QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::System)) {
            char target[64] = {};
            const ssize_t length = ::readlink((folder + fd.toLatin1()).constData(), target, sizeof target - 1);
            const QByteArray link(target, length > 0 ? length : 0);
            if (link.startsWith("socket:["))
                sockets.insert(link.mid(8).chopped(1));
        }
    }
    // Lines of "sl local remote st tx_queue:rx_queue tr:when retrnsmt uid timeout inode ...".
    qint64 unread = 0;
    for (const char *table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n').mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 9 && sockets.contains(fields.at(9)))
                unread += fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
        }
    }
    return unread;
}

void PrivateSSHServer::pauseOldestConnection()
{
    pauseAll(oneConnectionProcesses(false));
}

void PrivateSSHServer::pauseNewestConnection()
{
    pauseAll(oneConnectionProcesses(true));
}

void PrivateSSHServer::resumeOldestConnection()
{
    resumeAll(oneConnectionProcesses(false));
}

void PrivateSSHServer::killNewestConnection()
{
    killAll(oneConnectionProcesses(true));
}
