#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A network of the test's own for mDNS: a private system bus, and an Avahi daemon in a new
// network namespace (a veth pair with a documentation address, 192.0.2.1) and a mount namespace
// of its own (so its pid file meets no other daemon's). Nothing leaves the namespace. Sets
// DBUS_SYSTEM_BUS_ADDRESS for this process, before anything here talks to Avahi. Needs root.
class MdnsTestNetwork {
public:
    MdnsTestNetwork();
    ~MdnsTestNetwork();

    // Whether the bus and the daemon came up; `log` says why not.
    bool start();
    QString log() const;

    // Announces a service of `type` ("_smb._tcp") named `name` on host `host` until the returned
    // process is killed.
    QProcess *publish(const QString &name, const QString &type, int port, const QString &host);

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    mutable QProcess m_daemon;
    mutable QString m_log;
    std::vector<std::unique_ptr<QProcess>> m_publishers;
};
