/*
 * Brings folder URLs to one standard form and converts that form to and from stored text. An empty
 * URL or text stands for an unusable location throughout, so callers test for emptiness instead of
 * an error.
 */
#include "core/StoredLocation.h"

#include "core/SFTPAddress.h"

#include <QDir>

namespace StoredLocation {

bool isRemote(const QUrl &url)
{
    return SFTPAddress::isSFTPURL(url);
}

QUrl standardized(const QUrl &url)
{
    if (isRemote(url)) {
        if (url.host().isEmpty())
            return {};
        // The password must go before any text is made, because toText writes the complete remote
        // URL.
        QUrl remote = url.adjusted(QUrl::RemovePassword | QUrl::RemoveQuery | QUrl::RemoveFragment);
        remote.setScheme(QStringLiteral("sftp"));
        return remote;
    }
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

QString toText(const QUrl &url)
{
    const QUrl location = standardized(url);
    if (location.isEmpty())
        return {};
    return isRemote(location) ? location.toString(QUrl::FullyEncoded) : location.toLocalFile();
}

QUrl fromText(const QString &text)
{
    if (text.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive))
        return standardized(QUrl(text, QUrl::StrictMode));
    if (!text.startsWith(QLatin1Char('/')))
        return {};
    return QUrl::fromLocalFile(QDir::cleanPath(text));
}

bool isWithin(const QUrl &location, const QUrl &folder)
{
    const QUrl place = standardized(location);
    const QUrl root = standardized(folder);
    // Without their paths the URLs still hold scheme, user, host and port, so a difference in one
    // of these keeps two places apart.
    if (place.isEmpty() || root.isEmpty() || place.adjusted(QUrl::RemovePath) != root.adjusted(QUrl::RemovePath))
        return false;
    const auto withoutTrailingSlash = [](QString path) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    };
    const QString path = withoutTrailingSlash(place.path());
    const QString rootPath = withoutTrailingSlash(root.path());
    // The character after the prefix must be a slash: "/data/ab" starts with "/data/a" but is not
    // inside it. Equal paths were accepted before, so a match here is longer than `rootPath` and
    // the index is in range.
    return path == rootPath || rootPath == QLatin1String("/")
        || (path.startsWith(rootPath) && path.at(rootPath.size()) == QLatin1Char('/'));
}

} // namespace StoredLocation
