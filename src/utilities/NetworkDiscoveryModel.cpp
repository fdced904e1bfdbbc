/*
 * Keeps two sorted lists current, network drives and computers found over mDNS, and signals when
 * one changes. For drives, the volume list is taken at once, while the slower question of which
 * are remote goes through awaitDetached, and a request counter decides whether the answer still
 * counts. For computers, a browser object reports services that are added unresolved, then given a
 * host name or removed. The three browser slots share one string id, so reports about the same
 * service meet in the same entry.
 */
#include "utilities/NetworkDiscoveryModel.h"

#include "platform/DetachedTask.h"
#include "platform/LocalizedOrder.h"
#include "platform/MdnsBrowser.h"
#include "platform/MountedVolumes.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// Name "Studio", type "_smb._tcp" and domain "local" give "Studio|_smb._tcp.|local.". The type is
// part of the id, so a machine announcing both SMB and AFP has two entries.
QString serviceID(const MdnsService &service)
{
    return service.name + QLatin1Char('|') + service.type + QStringLiteral(".|") + service.domain + QLatin1Char('.');
}

QString withoutOuterDots(QString text)
{
    // ".Studio.local." becomes "Studio.local"; inner dots stay, and text of dots alone becomes
    // empty.
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The volumes that are network drives: GVfs roots, and file systems GIO calls remote.
std::function<QList<MountedNetworkDrive>()> networkDrivesOf(QList<MountedVolume> volumes)
{
    // The volumes are captured by value, so the closure needs nothing from its caller when it runs
    // later on another thread.
    return [volumes] {
        QList<QString> paths;
        for (const MountedVolume &volume : volumes)
            paths.append(volume.path);
        // The answers are matched to the volumes by index below, so `paths` has to hold one entry
        // per volume in the same order.
        const QList<std::optional<VolumeDetails>> details
            = MountedVolumes::readDetails(paths, MountedVolumes::detailsLimit);
        QList<MountedNetworkDrive> drives;
        for (qsizetype i = 0; i < volumes.size(); ++i) {
            const MountedVolume &volume = volumes[i];
            // A volume whose root is no file passes without further question. One with a file root
            // needs details that call it remote, so a volume whose details are absent is left out.
            if (volume.rootIsFile && !(details[i] && details[i]->remote))
                continue;
            // An unnamed volume at "/mnt/share" is listed as "share".
            const QString name = volume.name.isEmpty() ? QFileInfo(volume.path).fileName() : volume.name;
            drives.append({ QUrl::fromLocalFile(volume.path), name });
        }
        std::stable_sort(drives.begin(), drives.end(), [](const MountedNetworkDrive &a, const MountedNetworkDrive &b) {
            return LocalizedOrder::compare(a.name, b.name) < 0;
        });
        return drives;
    };
}

// The parameters are taken by value because they live in the coroutine's frame and must survive
// the wait. The QPointer turns null if the model is deleted meanwhile.
QCoro::Task<> listDrivesInto(QPointer<NetworkDiscoveryModel> model, quint64 request, quint64 *current,
    std::function<QList<MountedNetworkDrive>()> listing,
    std::function<void(NetworkDiscoveryModel *, QList<MountedNetworkDrive>)> apply)
{
    QList<MountedNetworkDrive> drives = co_await awaitDetached(std::move(listing));
    // `current` points into the model, so the model has to be tested first. If request 1 ends
    // after request 2 began, the counter reads 2 and the older answer is dropped.
    if (model && *current == request)
        apply(model, std::move(drives));
}

} // namespace

QString DiscoveredNetworkComputer::protocolName() const
{
    return serviceType.contains(QLatin1String("_smb.")) ? QStringLiteral("SMB") : QStringLiteral("AFP");
}

std::optional<QString> DiscoveredNetworkComputer::connectionAddress() const
{
    // A host of dots alone passes this test but is empty once trimmed, and is refused by the check
    // on the built URL.
    if (!hostName || hostName->isEmpty())
        return std::nullopt;
    const QString scheme = protocolName().toLower();
    const QString host = withoutOuterDots(*hostName);
    // This URL only checks the host: strict mode leaves it invalid for characters a host may not
    // have, where a tolerant parse might repair them.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // The host as announced: the connect sheet shows it, and QUrl would lower its case.
    return scheme + QStringLiteral("://") + host + QLatin1Char('/');
}

NetworkDiscoveryModel::NetworkDiscoveryModel(QObject *parent)
    : QObject(parent)
{
}

NetworkDiscoveryModel::~NetworkDiscoveryModel() = default;

void NetworkDiscoveryModel::startBrowsing()
{
    // The former browser is let go first, so only one is connected at a time. On a restart,
    // listeners therefore see browsing go false and then true.
    stopBrowsing();
    if (!m_computers.isEmpty()) {
        m_computers.clear();
        Q_EMIT computersChanged();
    }
    m_isBrowsing = true;
    m_browser = new MdnsBrowser({ QStringLiteral("_smb._tcp"), QStringLiteral("_afpovertcp._tcp") }, this);
    // The failure is read before isBrowsingChanged goes out, so a listener of that signal already
    // sees it. Browsing counts as on even when a failure is present.
    m_browsingFailure = m_browser->failure();
    connect(m_browser, &MdnsBrowser::serviceFound, this, &NetworkDiscoveryModel::found);
    connect(m_browser, &MdnsBrowser::serviceRemoved, this, &NetworkDiscoveryModel::removed);
    connect(m_browser, &MdnsBrowser::resolved, this, &NetworkDiscoveryModel::resolved);
    Q_EMIT isBrowsingChanged();
}

void NetworkDiscoveryModel::stopBrowsing()
{
    if (m_browser) {
        // Disconnecting comes first because deleteLater leaves the browser alive until the event
        // loop runs, and late reports must not reach the lists. Deferred deletion also allows
        // stopping from within one of the browser's own signals.
        m_browser->disconnect(this);
        m_browser->deleteLater();
        m_browser = nullptr;
    }
    if (m_isBrowsing) {
        m_isBrowsing = false;
        Q_EMIT isBrowsingChanged();
    }
}

void NetworkDiscoveryModel::refreshMountedDrives()
{
    MountedVolumes::startMonitor();
    // Raising the counter makes the answers of earlier requests stale.
    const quint64 request = ++m_driveRequest;
    // The returned task is dropped and the coroutine goes on by itself; the lambda below runs only
    // for the newest request of a living model.
    listDrivesInto(this, request, &m_driveRequest, networkDrivesOf(MountedVolumes::list()),
        [](NetworkDiscoveryModel *model, QList<MountedNetworkDrive> drives) {
            // An unchanged listing sends no signal, so views need not rebuild.
            if (model->m_mountedDrives == drives)
                return;
            model->m_mountedDrives = std::move(drives);
            Q_EMIT model->mountedDrivesChanged();
        });
}

void NetworkDiscoveryModel::found(const MdnsService &service)
{
    const QString id = serviceID(service);
    // A service may be reported more than once; a repeat neither adds a second row nor starts
    // another lookup.
    if (std::any_of(m_computers.cbegin(), m_computers.cend(),
            [&](const DiscoveredNetworkComputer &computer) { return computer.id == id; }))
        return;
    m_computers.append({ id, service.name, service.type + QLatin1Char('.'), std::nullopt });
    std::stable_sort(m_computers.begin(), m_computers.end(),
        [](const DiscoveredNetworkComputer &a, const DiscoveredNetworkComputer &b) {
            return LocalizedOrder::compare(a.name, b.name) < 0;
        });
    Q_EMIT computersChanged();
    m_browser->resolve(service, std::chrono::milliseconds(resolveLimitMs));
}

void NetworkDiscoveryModel::removed(const MdnsService &service)
{
    const QString id = serviceID(service);
    // The signal depends on the number removed, so an unknown service causes none.
    if (m_computers.removeIf([&](const DiscoveredNetworkComputer &computer) { return computer.id == id; }) > 0)
        Q_EMIT computersChanged();
}

void NetworkDiscoveryModel::resolved(const MdnsService &service, const std::optional<QString> &hostName)
{
    const QString id = serviceID(service);
    for (DiscoveredNetworkComputer &computer : m_computers) {
        if (computer.id != id)
            continue;
        // A lookup without a result stores no host, which also clears an earlier one and with it
        // the connection address.
        const std::optional<QString> host
            = hostName ? std::optional(withoutOuterDots(*hostName)) : std::optional<QString>();
        if (computer.hostName != host) {
            computer.hostName = host;
            Q_EMIT computersChanged();
        }
        // Ids are unique in the list, so the search ends here. Leaving at once also matters
        // because a listener of computersChanged may alter the list being walked.
        return;
    }
}

#include "moc_NetworkDiscoveryModel.cpp"
