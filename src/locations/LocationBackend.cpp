// The one place that tells the kinds of location apart.
#include "locations/LocationBackend.h"

#include "core/SFTPAddress.h"
#include "locations/ArchiveWorkspaceBackend.h"
#include "locations/LocalLocationBackend.h"
#include "locations/SFTPLocationBackend.h"
#include "remote/SFTPConnectionManager.h"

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

QUrl LocationBackend::childLocation(const QUrl &folder, const QString &name)
{
    return SFTPAddress::childLocation(folder, name);
}

QUrl LocationBackend::parentLocation(const QUrl &location)
{
    return SFTPAddress::parentLocation(location);
}
