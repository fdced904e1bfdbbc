#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class MdnsBrowser;
struct MdnsService;

// A mounted network volume: a GVfs mount or a file system the system calls remote.
struct MountedNetworkDrive {
    QUrl url; // the mount point
    QString name;
    bool operator==(const MountedNetworkDrive &) const = default;
};

// A computer announcing SMB or AFP file sharing over mDNS.
struct DiscoveredNetworkComputer {
    // "name|type.|domain.", the type and domain with their trailing dots.
    QString id;
    QString name;
    QString serviceType; // "_smb._tcp." or "_afpovertcp._tcp."
    std::optional<QString> hostName; // without leading or trailing dots; none until resolved

    bool operator==(const DiscoveredNetworkComputer &) const = default;
    // "SMB" for an SMB service, "AFP" for any other.
    QString protocolName() const;
    // "smb://Studio.local/" once resolved.
    std::optional<QString> connectionAddress() const;
};

// The network locations sheet's lists: the mounted network drives and the computers that announce
// SMB or AFP sharing, each ordered by name as file browsers order names (stable). Browsing only
// listens to announcements in "local."; each new computer's host name is looked up for at most
// 5 seconds. GUI thread; the drives' file systems are asked off it.
class NetworkDiscoveryModel : public QObject {
    Q_OBJECT
public:
    static constexpr int resolveLimitMs = 5000;

    explicit NetworkDiscoveryModel(QObject *parent = nullptr);
    ~NetworkDiscoveryModel() override;

    const QList<MountedNetworkDrive> &mountedDrives() const { return m_mountedDrives; }
    const QList<DiscoveredNetworkComputer> &computers() const { return m_computers; }
    bool isBrowsing() const { return m_isBrowsing; }
    // Why computers cannot be found here (no mDNS service); none while browsing works.
    const std::optional<QString> &browsingFailure() const { return m_browsingFailure; }

    // Forgets the computers and browses again from an empty list.
    void startBrowsing();
    // Stops browsing; the lists keep what they hold.
    void stopBrowsing();
    // Lists the mounted network drives again; the list changes when the listing ends.
    void refreshMountedDrives();

Q_SIGNALS:
    void mountedDrivesChanged();
    void computersChanged();
    void isBrowsingChanged();

private:
    void found(const MdnsService &service);
    void removed(const MdnsService &service);
    void resolved(const MdnsService &service, const std::optional<QString> &hostName);

    QList<MountedNetworkDrive> m_mountedDrives;
    QList<DiscoveredNetworkComputer> m_computers;
    bool m_isBrowsing = false;
    std::optional<QString> m_browsingFailure;
    MdnsBrowser *m_browser = nullptr;
    quint64 m_driveRequest = 0;
};
