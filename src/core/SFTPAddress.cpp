#include "core/SFTPAddress.h"

namespace SFTPAddress {

bool isSFTPURL(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("sftp"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> sessionKey(const QUrl &url)
{
    if (!isSFTPURL(url) || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    return url.userName() + QLatin1Char('@') + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(22));
}

QString absolutePath(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QLatin1Char('/') + path;
}

QString childPath(const QString &folderPath, const QString &name)
{
    const QString folder = absolutePath(folderPath);
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace SFTPAddress
