/*
 * Keeps a list of mount roots and names in memory, rebuilt on each mountsChanged and searched by
 * placeOf. Listeners hear of a rebuild only when the list differs. Roots and looked-up paths are
 * both cleaned, so they compare as plain strings.
 */
#include "platform/GVfsMountNames.h"

#include "platform/MountedVolumes.h"

#include <QDir>

GVfsMountNames &GVfsMountNames::shared()
{
    static auto *instance = new GVfsMountNames;
    return *instance;
}

GVfsMountNames::GVfsMountNames()
    : m_monitor(new VolumeMonitor(this))
{
    connect(m_monitor, &VolumeMonitor::mountsChanged, this, &GVfsMountNames::reload);
    reload();
}

void GVfsMountNames::reload()
{
    QList<Mount> mounts;
    for (const MountedVolume &volume : MountedVolumes::list()) {
        if (!volume.rootIsFile && !volume.name.isEmpty())
            mounts.append({ QDir::cleanPath(volume.path), volume.name });
    }
    if (mounts == m_mounts)
        return;
    // Stored before the signal, so slots that call placeOf see the new names.
    m_mounts = std::move(mounts);
    Q_EMIT changed();
}

std::optional<GVfsMountNames::Place> GVfsMountNames::placeOf(const QUrl &location) const
{
    if (!location.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(location.toLocalFile());
    for (const Mount &mount : m_mounts) {
        if (path == mount.root)
            return Place { QUrl::fromLocalFile(mount.root), mount.name, QString() };
        // The slash keeps "/m/ab" off the root "/m/a"; "/m/a/b/c" gives "b/c".
        if (path.startsWith(mount.root + QLatin1Char('/')))
            return Place { QUrl::fromLocalFile(mount.root), mount.name, path.mid(mount.root.size() + 1) };
    }
    return std::nullopt;
}

#include "moc_GVfsMountNames.cpp"
