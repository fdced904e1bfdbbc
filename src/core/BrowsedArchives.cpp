/*
 * Keeps one process-wide list of workspaces and their archives, to which entries are only ever
 * added, and translates workspace locations back through it. placeOf() does the matching;
 * shownLocation() and shownPath() build on its result.
 */
#include "core/BrowsedArchives.h"

#include "core/SFTPAddress.h"

#include <QDir>
#include <QList>

namespace BrowsedArchives {

namespace {

    struct Browsed {
        QString workspacePath;
        QUrl archive;
    };

    // A workspace is never reused; an archive may be browsed again, into a new one.
    QList<Browsed> &browsed()
    {
        static QList<Browsed> list;
        return list;
    }

} // namespace

void add(const QUrl &workspace, const QUrl &archive)
{
    // The workspace must be a local URL. Cleaning drops a trailing slash, so the text comparisons
    // in placeOf() work; the newest entry comes first and is matched first.
    browsed().prepend({ QDir::cleanPath(workspace.toLocalFile()), archive });
}

std::optional<Place> placeOf(const QUrl &location)
{
    if (!location.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(location.toLocalFile());
    for (const Browsed &each : std::as_const(browsed())) {
        if (path == each.workspacePath)
            return Place { each.archive, QUrl::fromLocalFile(each.workspacePath), QString() };
        // The added slash keeps "/w/1" from claiming "/w/12/a", while "/w/1/a/b" yields "a/b".
        if (path.startsWith(each.workspacePath + QLatin1Char('/')))
            return Place { each.archive, QUrl::fromLocalFile(each.workspacePath),
                path.mid(each.workspacePath.size() + 1) };
    }
    return std::nullopt;
}

QUrl shownLocation(const QUrl &location)
{
    const std::optional<Place> place = placeOf(location);
    if (!place)
        return location;
    return place->innerPath.isEmpty() ? place->archive : SFTPAddress::childLocation(place->archive, place->innerPath);
}

QString shownPath(const QUrl &location)
{
    return SFTPAddress::locationPath(shownLocation(location));
}

} // namespace BrowsedArchives
