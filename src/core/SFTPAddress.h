#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What an "sftp" location's address says on its own, without a connection: pure, callable from
// any thread. The connection manager and every layer above core read locations through these.
namespace SFTPAddress {

// True when the URL's scheme, in any case, is "sftp".
bool isSFTPURL(const QUrl &url);
// user + "@" + lower-cased host + ":" + port (22 when absent); none unless the URL is an
// SFTP location with both a user and a host.
std::optional<QString> sessionKey(const QUrl &url);
// "/" for an empty path, otherwise the path with a leading "/".
QString absolutePath(const QString &path);
// Joins a folder path and a name; neither is normalised beyond absolutePath().
QString childPath(const QString &folderPath, const QString &name);

} // namespace SFTPAddress
