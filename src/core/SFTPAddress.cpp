/*
 * Takes sftp URLs apart into the texts other code works with and builds URLs back from them.
 * Reading goes through serverPath and writing through withServerPath, so a name whose bytes are
 * not UTF-8 survives the round trip; childLocation and parentLocation are that round trip with one
 * path step in between. Local URLs use the plain file path instead.
 */
#include "core/SFTPAddress.h"

#include "platform/NativeNames.h"
#include "platform/PathNames.h"

namespace SFTPAddress {

bool isSFTPURL(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("sftp"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> sessionKey(const QUrl &url)
{
    if (!isSFTPURL(url) || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    return url.userName() + QLatin1Char('@') + url.host().toLower() + QLatin1Char(':') + QString::number(url.port(22));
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
    // The root already ends in the separator; adding another would give "//name".
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString serverPath(const QUrl &url)
{
    const QString decoded = url.path(QUrl::FullyDecoded);
    // Decoding puts U+FFFD in place of an invalid sequence, so a path without that character lost
    // nothing.
    if (!decoded.contains(QChar::ReplacementCharacter))
        return decoded;
    // Either a real U+FFFD or bytes that are not UTF-8: the encoded form tells which.
    return NativeNames::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString locationPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : serverPath(url);
}

QUrl childLocation(const QUrl &folder, const QString &name)
{
    if (folder.isLocalFile())
        return QUrl::fromLocalFile(PathNames::child(folder.toLocalFile(), name));
    return withServerPath(folder, PathNames::child(serverPath(folder), name));
}

QUrl parentLocation(const QUrl &location)
{
    if (location.isLocalFile())
        return QUrl::fromLocalFile(PathNames::parent(location.toLocalFile()));
    return withServerPath(location, PathNames::parent(serverPath(location)));
}

QUrl withServerPath(QUrl url, const QString &path)
{
    if (!NativeNames::hasEscapes(path)) {
        // DecodedMode takes the text literally: a "%41" in a file name stays three characters and
        // does not become "A".
        url.setPath(path, QUrl::DecodedMode);
        return url;
    }
    // The bytes themselves, percent-encoded: what QUrl keeps as it is.
    url.setPath(QString::fromLatin1(NativeNames::encode(path).toPercentEncoding("/!$&'()*+,;=:@")), QUrl::TolerantMode);
    return url;
}

} // namespace SFTPAddress
