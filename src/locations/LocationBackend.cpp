// The one place that tells the kinds of location apart.
#include "locations/LocationBackend.h"

#include "locations/LocalLocationBackend.h"
#include "locations/SFTPLocationBackend.h"
#include "platform/PathNames.h"
#include "remote/SFTPConnectionManager.h"

std::shared_ptr<LocationBackend> LocationBackend::forLocation(const QUrl &location, SFTPConnectionManager &connections)
{
    if (SFTPConnectionManager::isSFTPURL(location))
        return std::make_shared<SFTPLocationBackend>(connections);
    return std::make_shared<LocalLocationBackend>();
}

LocationCapabilities LocationBackend::capabilitiesOf(const QUrl &location)
{
    if (SFTPConnectionManager::isSFTPURL(location))
        return SFTPLocationBackend::staticCapabilities;
    return LocalLocationBackend::staticCapabilities;
}

QUrl LocationBackend::childLocation(const QUrl &folder, const QString &name)
{
    if (folder.isLocalFile())
        return QUrl::fromLocalFile(PathNames::child(folder.toLocalFile(), name));
    QUrl child = folder;
    child.setPath(PathNames::child(folder.path(QUrl::FullyDecoded), name), QUrl::DecodedMode);
    return child;
}

QUrl LocationBackend::parentLocation(const QUrl &location)
{
    if (location.isLocalFile())
        return QUrl::fromLocalFile(PathNames::parent(location.toLocalFile()));
    QUrl parent = location;
    parent.setPath(PathNames::parent(location.path(QUrl::FullyDecoded)), QUrl::DecodedMode);
    return parent;
}
