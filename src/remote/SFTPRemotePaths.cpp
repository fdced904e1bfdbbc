// The pure location helpers of SFTPConnectionManager: callable from any thread, no state.
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"

bool SFTPConnectionManager::isSFTPURL(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("sftp"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> SFTPConnectionManager::sessionKey(const QUrl &url)
{
    if (!isSFTPURL(url) || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    return url.userName() + QLatin1Char('@') + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(22));
}

QUrl SFTPConnectionManager::remoteURL(const SFTPConnectionRequest &request, const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("sftp"));
    url.setUserName(request.username, QUrl::DecodedMode);
    url.setHost(request.host, QUrl::DecodedMode);
    if (request.port != 22)
        url.setPort(request.port);
    url.setPath(absolutePath(path), QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty() || request.port < 0 || request.port > 65535)
        throw SFTPConnectionError(SFTPConnectionError::Kind::invalidAddress);
    return url;
}

QString SFTPConnectionManager::absolutePath(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QLatin1Char('/') + path;
}

QString SFTPConnectionManager::childPath(const QString &folderPath, const QString &name)
{
    const QString folder = absolutePath(folderPath);
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
