#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// A service announced over mDNS (DNS-SD), as the Avahi daemon reports it: type and domain without
// their trailing dots ("_smb._tcp", "local").
struct MdnsService {
    QString name;
    QString type;
    QString domain;

    bool operator==(const MdnsService &) const = default;
};
size_t qHash(const MdnsService &service, size_t seed = 0);

// Browses the local network's mDNS announcements of some service types through the Avahi daemon
// on the system bus, on the GUI thread's GLib main loop (Qt's event loop on Linux), so every
// report arrives on the GUI thread. It only listens: nothing is scanned. A service the daemon sees
// on several interfaces or protocols is found once and removed when the last of them goes.
class MdnsBrowser : public QObject {
    Q_OBJECT
public:
    // Starts browsing `types` in the domain "local" at once.
    explicit MdnsBrowser(const QStringList &types, QObject *parent = nullptr);
    ~MdnsBrowser() override;

    // Why browsing cannot run (no Avahi daemon, no system bus); none while it can.
    const std::optional<QString> &failure() const { return m_failure; }

    // Looks up the host name of a service found and not yet removed; `resolved` follows once,
    // with the host name, or with none when the lookup fails or takes longer than `limit`.
    void resolve(const MdnsService &service, std::chrono::milliseconds limit);

Q_SIGNALS:
    void serviceFound(const MdnsService &service);
    void serviceRemoved(const MdnsService &service);
    void resolved(const MdnsService &service, const std::optional<QString> &hostName);

private:
    struct Private;
    struct Sighting {
        int interfaceIndex;
        int protocol;
        bool operator==(const Sighting &) const = default;
    };
    friend size_t qHash(const Sighting &sighting, size_t seed)
    {
        return qHashMulti(seed, sighting.interfaceIndex, sighting.protocol);
    }

    void found(const MdnsService &service, Sighting sighting);
    void removed(const MdnsService &service, Sighting sighting);

    std::unique_ptr<Private> d;
    QHash<MdnsService, QSet<Sighting>> m_sightings;
    std::optional<QString> m_failure;
};
