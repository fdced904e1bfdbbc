/*
 * Builds a small network for service discovery: a private D-Bus system bus and an Avahi daemon in
 * network and mount namespaces of its own. start writes both configurations, waits for the bus,
 * then starts the daemon on it; publish runs afterwards and reaches the daemon through the same
 * bus address. The processes belong to the object and are ended with it.
 */
#include "MdnsTestNetwork.h"

#include "support/TestSupport.h"

#include <QFile>

namespace {

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace

MdnsTestNetwork::MdnsTestNetwork() = default;

MdnsTestNetwork::~MdnsTestNetwork()
{
    // Publishers end first, then the daemon, and the bus they all talk through comes last.
    for (const auto &publisher : m_publishers) {
        publisher->kill();
        publisher->waitForFinished();
    }
    for (QProcess *process : { &m_daemon, &m_bus }) {
        process->terminate();
        // Each gets five seconds to end by itself. Killing unshare takes its child along because
        // of the --kill-child option.
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

bool MdnsTestNetwork::start()
{
    const QString socket = m_dir.filePath(QStringLiteral("system_bus"));
    writeText(m_dir.filePath(QStringLiteral("bus.conf")),
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>system</type>"
            "<listen>unix:path=%1</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
            "<allow receive_sender=\"*\"/></policy></busconfig>\n")
            .arg(socket));
    writeText(m_dir.filePath(QStringLiteral("avahi.conf")),
        QStringLiteral("[server]\nhost-name=corvalent-test\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=v0\n"
                       "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\n"
                       "publish-workstation=no\n"));
    m_bus.setProcessChannelMode(QProcess::MergedChannels);
    m_bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
        { QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    // The socket file appears when the bus listens, so the daemon is not started before it can
    // connect.
    if (!waitUntil([&] { return QFile::exists(socket); }, 10000))
        return false;
    const QString address = QStringLiteral("unix:path=") + socket;
    // Sets the address for this process and for the children it starts later, such as the
    // publishers, so it must come before they connect to the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // The new namespaces need root. The veth pair and its address, from a range reserved for
    // documentation, exist only inside, and the tmpfs hides the machine's own /run/avahi-daemon,
    // so a daemon already running there does not clash. The bus is still reachable, as its socket
    // is a path in the file system. With -e the shell stops at the first command that fails, and
    // exec lets the daemon take the shell's place.
    m_daemon.start(QStringLiteral("/usr/bin/unshare"),
        { QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("--fork"), QStringLiteral("--kill-child"),
            QStringLiteral("/bin/sh"), QStringLiteral("-ec"),
            QStringLiteral("mkdir -p /run/avahi-daemon; mount -t tmpfs tmpfs /run/avahi-daemon; ip link set lo up; "
                           "ip link add v0 type veth peer name v1; ip link set v0 multicast on up; "
                           "ip link set v1 multicast on up; ip addr add 192.0.2.1/24 dev v0; "
                           "exec /usr/sbin/avahi-daemon --no-drop-root --no-chroot --no-rlimits -f '%1'")
                .arg(m_dir.filePath(QStringLiteral("avahi.conf"))) });
    // The daemon can be used once it reports this line; if it has not within 15 seconds, start
    // gives false.
    return waitUntil([&] { return log().contains(QStringLiteral("Server startup complete")); }, 15000);
}

QString MdnsTestNetwork::log() const
{
    // Reading empties the process's buffer, so the text is gathered in m_log; without that,
    // repeated calls while waiting would lose earlier lines.
    m_log += QString::fromUtf8(m_daemon.readAll());
    return m_log;
}

// Returns without waiting for the service to be announced. avahi-publish keeps the entry alive
// while it runs, so killing the returned process withdraws the service. The object still owns that
// process; the pointer stays valid as more are added, because the list holds pointers and not the
// processes themselves.
QProcess *MdnsTestNetwork::publish(const QString &name, const QString &type, int port, const QString &host)
{
    auto publisher = std::make_unique<QProcess>();
    publisher->start(QStringLiteral("/usr/bin/avahi-publish"),
        { QStringLiteral("-s"), QStringLiteral("-H"), host, name, type, QString::number(port) });
    m_publishers.push_back(std::move(publisher));
    return m_publishers.back().get();
}
