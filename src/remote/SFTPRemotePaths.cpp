/*
 * Builds the sftp URL for a path on a request's server, or throws when the parts make no usable
 * address.
 */
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"

QUrl SFTPConnectionManager::remoteURL(const SFTPConnectionRequest &request, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("sftp"));
    url.setUserName(request.username, QUrl::DecodedMode);
    url.setHost(request.host, QUrl::DecodedMode);
    if (request.port != 22)
        url.setPort(request.port);
    url = SFTPAddress::withServerPath(url, absolutePath(path));
    // QUrl reads port -1 as none given, so the request's own number is checked.
    if (!url.isValid() || url.host().isEmpty() || request.port < 0 || request.port > 65535)
        throw SFTPConnectionError(SFTPConnectionError::Kind::invalidAddress);
    return url;
}
