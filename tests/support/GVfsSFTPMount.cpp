/*
 * Mounts a private SFTP server through NetworkMount and lets one test process at a time do so, by
 * a lock on a shared file. startServer has to succeed before mount, which puts the server's port
 * into the address. On destruction the folder is unmounted first, then the server goes, and the
 * turn, declared first, ends last.
 */
#include "support/GVfsSFTPMount.h"

#include "platform/NetworkMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A process holds the lock once, however many turns it takes at a time.
struct HeldTurn {
    int holders = 0;
    int fd = -1;
};

HeldTurn &heldTurn()
{
    static HeldTurn held;
    return held;
}

} // namespace

GVfsMountTurn::GVfsMountTurn()
{
    HeldTurn &held = heldTurn();
    // Only the first holder opens and locks the file; nested turns just count.
    if (held.holders++ > 0)
        return;
    // Beside the fixtures file: one lock per run of the test command, as there is one session bus.
    const QString fixtures = qEnvironmentVariable("CORVALENT_TEST_FIXTURES");
    const QString lock = fixtures.isEmpty() ? QDir::temp().filePath(QStringLiteral("gvfs-mounts.lock"))
                                            : QFileInfo(fixtures).dir().filePath(QStringLiteral("gvfs-mounts.lock"));
    // O_CLOEXEC keeps programs started by the test from inheriting the descriptor, which would
    // hold the lock after this process closed its own.
    held.fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (held.fd >= 0)
        ::flock(held.fd, LOCK_EX);
}

GVfsMountTurn::~GVfsMountTurn()
{
    HeldTurn &held = heldTurn();
    if (--held.holders > 0 || held.fd < 0)
        return;
    ::close(held.fd);
    held.fd = -1;
}

GVfsSFTPMount::GVfsSFTPMount(const SFTPFixtures &fixtures)
    : m_fixtures(fixtures)
    , m_server(fixtures)
{
}

GVfsSFTPMount::~GVfsSFTPMount()
{
    // Runs before the members are destroyed, so the server still answers during the unmount.
    if (m_path)
        awaitTask(NetworkMount::unmount(*m_path));
}

bool GVfsSFTPMount::startServer()
{
    if (m_server.start())
        return true;
    m_failure = m_server.log();
    return false;
}

bool GVfsSFTPMount::mount()
{
    const QUrl address(
        QStringLiteral("sftp://%1@%2:%3/").arg(m_fixtures.passwordUser, m_fixtures.host).arg(m_server.port()));
    // The callback answers a question with choice 0, the first one offered.
    const NetworkMount::Result mounted = awaitTask(NetworkMount::mount(address, QString(), m_fixtures.password,
        [](const QString &, const QStringList &, std::function<void(std::optional<int>)> answer) { answer(0); }));
    m_path = mounted.mountPath;
    if (!m_path)
        m_failure = QStringLiteral("GIO status %1").arg(mounted.status);
    return m_path.has_value();
}

bool gvfsServesSFTP()
{
    return NetworkMount::supportedSchemes().contains(QStringLiteral("sftp"));
}
