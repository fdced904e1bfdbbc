/*
 * Mounts a remote folder with sshfs from a private server and makes sure the mount can be ended
 * while calls under it are blocked. mount() starts the server, pins its host key, starts sshfs and
 * then a watchdog thread. The destructor, the watchdog or the test may end it through release(),
 * which acts once, under a mutex of its own; a second mutex guards only the flag that sends the
 * watchdog home.
 */
#include "support/SshfsMount.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdlib>
#include <signal.h>

using namespace std::chrono_literals;

namespace {

bool isMountPoint(const QString &path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        // The fifth field is the mount point: "41 28 0:37 / /tmp/a/mount rw" gives "/tmp/a/mount".
        // A shorter line gives an empty value and no match.
        if (line.split(' ').value(4) == QFile::encodeName(path))
            return true;
    }
    return false;
}

} // namespace

SshfsMount::SshfsMount(const SFTPFixtures &fixtures)
    : m_fixtures(fixtures)
    , m_server(std::make_unique<PrivateSSHServer>(fixtures))
{
}

SshfsMount::~SshfsMount()
{
    // Comes before the join: if the watchdog is already releasing, this waits for it on the
    // release mutex.
    release();
    if (m_watchdog.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock, so the watchdog cannot miss it between testing the flag and
            // going to sleep.
            m_finished = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
    }
    // release() only sends the signal; the process is waited for here, before its QProcess goes.
    if (m_sshfs.state() != QProcess::NotRunning) {
        m_sshfs.kill();
        m_sshfs.waitForFinished(10000);
    }
}

// The server's host key, written to `knownHosts` once its fingerprint is the one the server has.
bool SshfsMount::pinHostKey(const QString &knownHosts)
{
    QProcess scan;
    scan.start(QStringLiteral("/usr/bin/ssh-keyscan"),
        { QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-p"), QString::number(m_server->port()),
            QStringLiteral("127.0.0.1") });
    if (!scan.waitForFinished(30000))
        return false;
    QFile known(knownHosts);
    if (!known.open(QIODevice::WriteOnly))
        return false;
    known.write(scan.readAllStandardOutput());
    known.close();
    QProcess print;
    print.start(QStringLiteral("/usr/bin/ssh-keygen"), { QStringLiteral("-lf"), knownHosts });
    // ssh-keygen prints "256 SHA256:abc host (ED25519)", so the second word is the fingerprint to
    // compare.
    return print.waitForFinished(30000)
        && QString::fromLatin1(print.readAllStandardOutput().split(' ').value(1)) == m_server->hostKeyFingerprint();
}

bool SshfsMount::mount(const QString &remoteFolder)
{
    if (!m_server->start())
        return false;
    const QString mountPoint = m_work.path() + QStringLiteral("/mount");
    QDir().mkpath(mountPoint);
    const QString knownHosts = m_work.path() + QStringLiteral("/known_hosts");
    if (!pinHostKey(knownHosts))
        return false;
    m_sshfs.setProgram(QStringLiteral("/usr/bin/sshfs"));
    // -f keeps sshfs in the foreground, so that the process started here is the one serving the
    // mount and the one release() kills.
    m_sshfs.setArguments({ m_fixtures.passwordUser + QStringLiteral("@127.0.0.1:") + remoteFolder, mountPoint,
        QStringLiteral("-f"), QStringLiteral("-p"), QString::number(m_server->port()), QStringLiteral("-o"),
        QStringLiteral("password_stdin,dir_cache=no,StrictHostKeyChecking=yes,UserKnownHostsFile=") + knownHosts
            + QStringLiteral(",PreferredAuthentications=password,PubkeyAuthentication=no") });
    m_sshfs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sshfs.start();
    if (!m_sshfs.waitForStarted(30000))
        return false;
    m_sshfs.write(m_fixtures.password.toUtf8() + '\n');
    m_sshfs.closeWriteChannel();
    {
        // Until this is set release() does nothing, and does not count as the one release either.
        std::lock_guard lock(m_releaseMutex);
        m_mountPoint = mountPoint;
    }
    m_watchdog = std::thread([this] {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait_for(lock, 150s, [this] { return m_finished; })) {
            // Unlocked first, so that the destructor can set its flag while the release is
            // running.
            lock.unlock();
            release();
        }
    });
    // sshfs having started is not enough: the folder is usable once the kernel lists the mount.
    return waitUntil([&] { return isMountPoint(mountPoint); }, 60000);
}

void SshfsMount::release()
{
    std::lock_guard lock(m_releaseMutex);
    if (m_released || m_mountPoint.isEmpty())
        return;
    m_released = true;
    const QByteArray command = "/usr/bin/fusermount3 -uz '" + QFile::encodeName(m_mountPoint) + "' 2>/dev/null";
    (void)std::system(command.constData());
    // The test for 0 matters: processId() is 0 when nothing runs, and kill(0, ...) would signal
    // the test's own process group.
    if (const qint64 pid = m_sshfs.processId())
        ::kill(pid_t(pid), SIGKILL);
    // Processes stopped by pause() would otherwise stay stopped.
    m_server->resumeConnections();
}
