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

// Server paths are bytes, and not every name on a server is UTF-8. A location keeps such bytes
// percent-encoded in its URL; as text, a server path holds them as NativeNames escapes (see
// platform/NativeNames.h), and every call to the server sends NativeNames::encode of it.
//
// The server path `url` names (QUrl::path() would show such bytes as U+FFFD).
QString serverPath(const QUrl &url);
// `url` naming the server path `path`.
QUrl withServerPath(QUrl url, const QString &path);
// The path of a location of either kind as a path text: a local file's path, or a server path.
QString locationPath(const QUrl &url);
// The location of `name` (a path text) inside `folder`, and the folder holding `location`, each of
// the same kind as the location given.
QUrl childLocation(const QUrl &folder, const QString &name);
QUrl parentLocation(const QUrl &location);

} // namespace SFTPAddress
