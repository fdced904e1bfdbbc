#include "support/GVfsSFTPMount.h"

#include "platform/NetworkMount.h"
#include "support/TestSupport.h"

#include <QUrl>

GVfsSFTPMount::GVfsSFTPMount(const SFTPFixtures &fixtures)
    : m_fixtures(fixtures)
    , m_server(fixtures)
{
}

GVfsSFTPMount::~GVfsSFTPMount()
{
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
