#pragma once

#include <QString>
#include <QUrl>
#include <optional>

struct SFTPConnectionRequest;

// The one gateway to SSH and SFTP servers.
class SFTPConnectionManager {
public:
    // True when the URL's scheme, in any case, is "sftp".
    static bool isSFTPURL(const QUrl &url);
    // user + "@" + lower-cased host + ":" + port (22 when absent); none unless the URL is an
    // SFTP location with both a user and a host.
    static std::optional<QString> sessionKey(const QUrl &url);
    // The "sftp" location of `path` on the request's server; port 22 is left out so that
    // sessionKey() of the result gives the request's own key. Throws invalidAddress.
    static QUrl remoteURL(const SFTPConnectionRequest &request, const QString &path);
    // "/" for an empty path, otherwise the path with a leading "/".
    static QString absolutePath(const QString &path);
    // Joins a folder path and a name; neither is normalised beyond absolutePath().
    static QString childPath(const QString &folderPath, const QString &name);
};
