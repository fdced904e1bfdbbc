/*
 * Names folders for a menu and picks the ones worth offering. The picking has two steps:
 * existingFolders stats the local candidates and returns their standardized paths, then
 * quickMoveDestinations keeps the candidates found in that set. Both build the path the same way,
 * through StoredLocation::standardized, because any difference would make the lookup miss. Server
 * folders bypass the set, so their existence is not checked here.
 */
#include "views/pane/MoveDestinations.h"

#include "core/SFTPAddress.h"
#include "core/StoredLocation.h"
#include "platform/GVfsMountNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

struct MoveDestinationsText {
    Q_DECLARE_TR_FUNCTIONS(MoveDestinations)
};

} // namespace

namespace MoveDestinations {

QString locationTitle(const QUrl &folder)
{
    if (SFTPAddress::isSFTPURL(folder)) {
        QStringList who;
        if (!folder.userName().isEmpty())
            who << folder.userName();
        if (!folder.host().isEmpty())
            who << folder.host();
        // fileName is empty when the path ends in a slash, which is how the root gets "/". User
        // ann on host box at /srv/web gives "ann@box:web".
        const QString name = folder.fileName();
        const QString leaf = name.isEmpty() ? QStringLiteral("/") : name;
        return who.isEmpty() ? leaf : who.join(QLatin1Char('@')) + QLatin1Char(':') + leaf;
    }
    const QUrl standard = StoredLocation::standardized(folder);
    if (standard == StoredLocation::standardized(QUrl::fromLocalFile(QDir::homePath())))
        return MoveDestinationsText::tr("Home");
    // Only a mount's root takes the mount's name; a folder inside it has an innerPath and falls
    // through to its own name.
    if (const std::optional<GVfsMountNames::Place> place = GVfsMountNames::shared().placeOf(standard);
        place && place->innerPath.isEmpty())
        return place->name;
    const QString name = standard.fileName();
    return name.isEmpty() ? standard.path() : name;
}

QSet<QString> existingFolders(const QList<QUrl> &candidates)
{
    QSet<QString> folders;
    for (const QUrl &candidate : candidates) {
        if (!candidate.isLocalFile())
            continue;
        const QString path = StoredLocation::standardized(candidate).toLocalFile();
        // The set is asked before the disk, so a folder listed twice costs one stat.
        if (!path.isEmpty() && !folders.contains(path) && QFileInfo(path).isDir())
            folders.insert(path);
    }
    return folders;
}

QList<QUrl> quickMoveDestinations(const QList<QUrl> &candidates, const QUrl &current, const QSet<QString> &folders)
{
    const QUrl standardCurrent = StoredLocation::standardized(current);
    QSet<QString> seen;
    QList<QUrl> usable;
    for (const QUrl &candidate : candidates) {
        if (SFTPAddress::isSFTPURL(candidate)) {
            // Server addresses are compared as given, not standardized, so two spellings of one
            // remote folder stay two entries.
            const QString key = candidate.toString(QUrl::FullyEncoded);
            if (candidate != current && !seen.contains(key)) {
                seen.insert(key);
                usable << candidate;
            }
            continue;
        }
        if (!candidate.isLocalFile())
            continue;
        const QUrl standard = StoredLocation::standardized(candidate);
        const QString key = standard.toString(QUrl::FullyEncoded);
        if (standard.isEmpty() || standard == standardCurrent || seen.contains(key))
            continue;
        if (!folders.contains(standard.toLocalFile()))
            continue;
        seen.insert(key);
        // The key is the standard form but the entry is the candidate itself, so the first
        // spelling in the list wins.
        usable << candidate;
    }
    return usable;
}

} // namespace MoveDestinations
