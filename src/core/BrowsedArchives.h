#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The archives browsed in this session, each by the private workspace it was unpacked into, so
// that a place inside a workspace is named, shown and recorded after its archive and not after the
// workspace's generated folder name. GUI thread only.
namespace BrowsedArchives {

// Where a location lies in a browsed archive.
struct Place {
    QUrl archive; // as the user knows it: a local file or a file on a server
    QUrl workspace; // the root of the folder it was unpacked into
    QString innerPath; // inside the archive: "" at its root, else "a/b"
};

void add(const QUrl &workspace, const QUrl &archive);
// The browsed archive that holds the local location, if any.
std::optional<Place> placeOf(const QUrl &location);
// Where the user knows `location` to be: inside a browsed archive, the archive's own location
// followed by the path inside it (a place on no disk, for reading and copying as text only); any
// other location as it is.
QUrl shownLocation(const QUrl &location);
// The path of shownLocation(): a local path, a server's path, or inside a browsed archive the
// archive's path followed by the path inside it. What the panes show and copy as a path.
QString shownPath(const QUrl &location);

} // namespace BrowsedArchives
