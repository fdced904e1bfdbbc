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

} // namespace BrowsedArchives
