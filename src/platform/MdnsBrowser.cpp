/*
 * Turns Avahi's callbacks into Qt signals. Browse events pass through a set of sightings per
 * service, so only the first sighting and the loss of the last one are announced. A lookup starts
 * from one of those sightings and lives in a list node until its answer or its timer reaches
 * finish(), which releases it and emits the result. Without a client nothing is browsed, and
 * lookups report no host name.
 */
#include "platform/MdnsBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-glib/glib-watch.h>

#include <QCoreApplication>
#include <QTimer>

#include <list>

// Covers the same three fields as the equality operator, so equal services hash alike.
size_t qHash(const MdnsService &service, size_t seed)
{
    return qHashMulti(seed, service.name, service.type, service.domain);
}

struct MdnsBrowser::Private {
    // One lookup of a host name; ends by its answer or its time limit, whichever comes first.
    struct Resolve {
        // Leads the static callback, which receives only this struct, back to the browser.
        Private *owner = nullptr;
        MdnsService service;
        AvahiServiceResolver *resolver = nullptr;
        QTimer *limit = nullptr;
    };

    MdnsBrowser *browser = nullptr;
    AvahiGLibPoll *poll = nullptr;
    AvahiClient *client = nullptr;
    QList<AvahiServiceBrowser *> browsers;
    // A list, because Avahi and the timer's lambda hold pointers to its elements: these must not
    // move while other lookups come and go.
    std::list<Resolve> resolves;

    // Resolvers and browsers belong to the client, and the client runs on the poll, so each is
    // freed before what it depends on. The timers have no parent and are deleted here too.
    ~Private()
    {
        for (Resolve &resolve : resolves) {
            avahi_service_resolver_free(resolve.resolver);
            delete resolve.limit;
        }
        for (AvahiServiceBrowser *serviceBrowser : browsers)
            avahi_service_browser_free(serviceBrowser);
        if (client)
            avahi_client_free(client);
        if (poll)
            avahi_glib_poll_free(poll);
    }

    void finish(Resolve *resolve, const std::optional<QString> &hostName)
    {
        // Copied because the original goes away with the list node, before the signal is emitted.
        const MdnsService service = resolve->service;
        avahi_service_resolver_free(resolve->resolver);
        // The timer may be the one reporting now.
        resolve->limit->disconnect();
        resolve->limit->deleteLater();
        // Matched by address, since two lookups of one service may be pending at once. `resolve`
        // dangles from here on.
        resolves.remove_if([resolve](const Resolve &each) { return &each == resolve; });
        Q_EMIT browser->resolved(service, hostName);
    }

    static void browsed(AvahiServiceBrowser *, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
        AvahiBrowserEvent event, const char *name, const char *type, const char *domain, AvahiLookupResultFlags,
        void *userData)
    {
        auto *self = static_cast<Private *>(userData);
        // The other events, such as the end of the cached entries, announce no service.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
            return;
        const MdnsService service { QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain) };
        const Sighting sighting { int(interfaceIndex), int(protocol) };
        if (event == AVAHI_BROWSER_NEW)
            self->browser->found(service, sighting);
        else
            self->browser->removed(service, sighting);
    }

    static void resolvedCallback(AvahiServiceResolver *, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
        const char *, const char *, const char *, const char *hostName, const AvahiAddress *, uint16_t,
        AvahiStringList *, AvahiLookupResultFlags, void *userData)
    {
        auto *resolve = static_cast<Resolve *>(userData);
        // Any outcome other than a found event with a host name counts as a failed lookup.
        resolve->owner->finish(resolve,
            event == AVAHI_RESOLVER_FOUND && hostName ? std::optional(QString::fromUtf8(hostName)) : std::nullopt);
    }
};

MdnsBrowser::MdnsBrowser(const QStringList &types, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->browser = this;
    // A null context selects GLib's default one.
    d->poll = avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT);
    int error = 0;
    d->client = avahi_client_new(avahi_glib_poll_get(d->poll), AvahiClientFlags(0), nullptr, nullptr, &error);
    if (!d->client) {
        m_failure = QCoreApplication::translate("MdnsBrowser",
            "Shared computers cannot be found: the mDNS service (avahi-daemon) is not running on this computer.");
        return;
    }
    for (const QString &type : types) {
        // Unspecified interface and protocol browse them all, so one service can be reported once
        // per pair.
        AvahiServiceBrowser *serviceBrowser = avahi_service_browser_new(d->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
            type.toUtf8().constData(), "local", AvahiLookupFlags(0), &Private::browsed, d.get());
        if (serviceBrowser)
            d->browsers.append(serviceBrowser);
    }
}

// Defined here because unique_ptr needs the complete Private to destroy it.
MdnsBrowser::~MdnsBrowser() = default;

void MdnsBrowser::found(const MdnsService &service, Sighting sighting)
{
    QSet<Sighting> &sightings = m_sightings[service];
    // A service seen over IPv4 and then IPv6 on one interface brings its set to one and then two
    // sightings; only the first emits.
    const bool first = sightings.isEmpty();
    sightings.insert(sighting);
    if (first)
        Q_EMIT serviceFound(service);
}

void MdnsBrowser::removed(const MdnsService &service, Sighting sighting)
{
    const auto entry = m_sightings.find(service);
    if (entry == m_sightings.end())
        return;
    entry->remove(sighting);
    if (!entry->isEmpty())
        return;
    // Erased before the signal, so a slot already finds the service gone and a later announcement
    // counts as a first one.
    m_sightings.erase(entry);
    Q_EMIT serviceRemoved(service);
}

void MdnsBrowser::resolve(const MdnsService &service, std::chrono::milliseconds limit)
{
    const auto entry = m_sightings.constFind(service);
    if (!d->client || entry == m_sightings.cend() || entry->isEmpty()) {
        // Sent from the event loop, so the caller never gets the answer inside its own call; with
        // `this` as context it is dropped if the browser is destroyed first.
        QTimer::singleShot(0, this, [this, service] { Q_EMIT resolved(service, std::nullopt); });
        return;
    }
    // One sighting suffices: the lookup is made on its interface and protocol only.
    const Sighting sighting = *entry->cbegin();
    Private::Resolve &resolve = d->resolves.emplace_back();
    resolve.owner = d.get();
    resolve.service = service;
    resolve.resolver
        = avahi_service_resolver_new(d->client, AvahiIfIndex(sighting.interfaceIndex), AvahiProtocol(sighting.protocol),
            service.name.toUtf8().constData(), service.type.toUtf8().constData(), service.domain.toUtf8().constData(),
            AVAHI_PROTO_UNSPEC, AVAHI_LOOKUP_NO_ADDRESS, &Private::resolvedCallback, &resolve);
    if (!resolve.resolver) {
        // The node just added is still the last one, and it has no timer yet.
        d->resolves.pop_back();
        QTimer::singleShot(0, this, [this, service] { Q_EMIT resolved(service, std::nullopt); });
        return;
    }
    resolve.limit = new QTimer;
    resolve.limit->setSingleShot(true);
    Private::Resolve *pending = &resolve;
    // Both endings go through finish(), which frees the resolver and disconnects the timer, so
    // whichever comes first rules out the other.
    connect(resolve.limit, &QTimer::timeout, this, [this, pending] { d->finish(pending, std::nullopt); });
    resolve.limit->start(limit);
}

#include "moc_MdnsBrowser.cpp"
