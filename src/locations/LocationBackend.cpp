// The one place that tells the kinds of location apart.
#include "locations/LocationBackend.h"

#include "core/SFTPAddress.h"
#include "locations/ArchiveWorkspaceBackend.h"
#include "locations/LocalLocationBackend.h"
#include "locations/SFTPLocationBackend.h"
#include "remote/SFTPConnectionManager.h"

#include <vector>

// The tests run from special to general: a location that is neither SFTP nor inside an archive
// workspace gets the local backend. `capabilitiesOf` repeats the same order, and the two must
// change together, or its answer would differ from that of the backend made here.
std::shared_ptr<LocationBackend> LocationBackend::forLocation(const QUrl &location, SFTPConnectionManager &connections)
{
    if (SFTPConnectionManager::isSFTPURL(location))
        return std::make_shared<SFTPLocationBackend>(connections);
    if (ArchiveWorkspaceBackend::isWorkspaceLocation(location))
        return std::make_shared<ArchiveWorkspaceBackend>();
    return std::make_shared<LocalLocationBackend>();
}

LocationCapabilities LocationBackend::capabilitiesOf(const QUrl &location)
{
    if (SFTPConnectionManager::isSFTPURL(location))
        return SFTPLocationBackend::staticCapabilities;
    if (ArchiveWorkspaceBackend::isWorkspaceLocation(location))
        return ArchiveWorkspaceBackend::staticCapabilities;
    return LocalLocationBackend::staticCapabilities;
}

// Only the workspaces of browsed archives are read-only.
bool LocationBackend::anyReadOnly(const QList<QUrl> &locations)
{
    // Only workspaces are asked about below, so making another kind read-only stops the build
    // here.
    static_assert(
        !SFTPLocationBackend::staticCapabilities.readOnly && !LocalLocationBackend::staticCapabilities.readOnly);
    return ArchiveWorkspaceBackend::anyWorkspaceLocation(locations);
}

QCoro::Task<LocationListingHead> LocationBackend::listHead(QUrl folder, bool includeHidden, qsizetype limit)
{
    LocationListing listing = co_await list(std::move(folder), includeHidden, {}, {});
    LocationListingHead head { std::move(listing.items), false, std::move(listing.errorText) };
    // Taken before the cut: with a limit of 3, four items give true and are cut to three, while
    // exactly three give false.
    head.hasMore = head.items.size() > limit;
    if (head.hasMore)
        head.items.resize(limit);
    co_return head;
}

QCoro::Task<QStringList> LocationBackend::takenNames(QUrl folder, QStringList names)
{
    // A QCoro task starts when it is created, so all lookups are under way before the first is
    // awaited.
    std::vector<QCoro::Task<bool>> lookups;
    lookups.reserve(names.size());
    for (const QString &name : std::as_const(names))
        lookups.push_back(exists(childLocation(folder, name)));
    QStringList taken;
    // Awaited by index, not by completion, so `taken` keeps the order of `names`; a lookup that
    // throws ends the whole call.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (co_await std::move(lookups[size_t(i)]))
            taken << names[i];
    }
    co_return taken;
}

QUrl LocationBackend::childLocation(const QUrl &folder, const QString &name)
{
    // Local folders come through here too, from `LocalLocationBackend::freeChildLocation`.
    return SFTPAddress::childLocation(folder, name);
}

QUrl LocationBackend::parentLocation(const QUrl &location)
{
    return SFTPAddress::parentLocation(location);
}
