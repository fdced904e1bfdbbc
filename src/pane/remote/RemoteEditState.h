#pragma once

#include <QDateTime>
#include <QUrl>

#include <optional>

// The fingerprint of a file at one moment: its modification date and size (0 when the file
// system reports none). Either field changing counts as a change of the file. Edit watches keep
// one for the local copy and one for the file on the server.
struct RemoteEditState {
    QDateTime modificationDate;
    qint64 byteCount = 0;

    bool operator==(const RemoteEditState &) const = default;

    // The state of a local file, a final link followed; none when it cannot be read. One stat,
    // callable from any thread.
    static std::optional<RemoteEditState> read(const QUrl &localFile);
};
