/*
 * Derives the text forms of a saved server and converts it to and from JSON. The session key, the
 * display address and the sftp address are computed from the stored fields on each call, and
 * startPath() supplies the folder for both the address and the connection request. toJson() and
 * fromJson() are a pair: what one leaves out the other reads as absent, and an entry with a bad
 * member is refused whole.
 */
#include "connections/SavedSSHConnection.h"

#include "core/StoredDates.h"
#include "remote/SFTPConnectionRequest.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <cmath>

namespace {

// Absent (missing or null) gives an empty optional inside; a value of another type gives none.
std::optional<std::optional<QString>> optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Below this bound, which is under 2^53, a double holds every whole number exactly, so the
    // later conversion to qint64 loses nothing.
    return std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15;
}

} // namespace

QString SavedSSHConnection::sessionKey() const
{
    // Only the host is lower-cased: NAS.local and nas.local share a key, while the users Ann and
    // ann do not.
    return username + QLatin1Char('@') + host.toLower() + QLatin1Char(':') + QString::number(port);
}

QString SavedSSHConnection::displayAddress() const
{
    QString text = username + QLatin1Char('@') + host;
    if (port != 22)
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

QString SavedSSHConnection::startPath() const
{
    // A last visited path of spaces alone counts as none and falls back to the initial path.
    if (lastVisitedPath) {
        const QString trimmed = lastVisitedPath->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return initialPath;
}

QString SavedSSHConnection::sftpAddress() const
{
    QUrl url;
    url.setScheme(QStringLiteral("sftp"));
    url.setUserName(username);
    url.setHost(host);
    // Port 22 is left out as the usual one, and a number QUrl cannot hold is not passed to it.
    if (port != 22 && port >= 0 && port <= 65535)
        url.setPort(int(port));
    const QString path = startPath();
    // A start path of "." leaves the address without a path; "docs" becomes "/docs", since a URL
    // with a host needs a leading slash.
    if (path != QLatin1String("."))
        url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    // With port 70000 none was set above, so url.port() is -1 and the check fails. The text is
    // then put together by hand and still shows the stored number.
    if (url.isValid() && (port == 22 || url.port() == port))
        return url.toString(QUrl::FullyEncoded);
    return QStringLiteral("sftp://") + username + QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port)
        + path;
}

// The password and passphrase come from the caller and pass straight into the request. The profile
// has no field for them, so they cannot end up in its JSON.
SFTPConnectionRequest SavedSSHConnection::connectionRequest(
    const QString &password, bool rememberPassword, const QString &privateKeyPassphrase) const
{
    SFTPConnectionRequest request;
    request.host = host;
    request.port = int(port);
    request.username = username;
    request.password = password;
    request.initialPath = startPath();
    request.rememberPassword = rememberPassword;
    request.privateKeyPath = privateKeyPath;
    request.privateKeyPassphrase = privateKeyPassphrase;
    return request;
}

QJsonObject SavedSSHConnection::toJson() const
{
    // The id is written as 36 characters without braces, the length fromJson() insists on.
    QJsonObject object {
        { QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("name"), name },
        { QStringLiteral("host"), host },
        { QStringLiteral("port"), port },
        { QStringLiteral("username"), username },
        { QStringLiteral("initialPath"), initialPath },
        { QStringLiteral("connectsAutomatically"), connectsAutomatically },
    };
    // An absent optional leaves its key out instead of storing null; fromJson() reads both as
    // absent.
    if (lastVisitedPath)
        object.insert(QStringLiteral("lastVisitedPath"), *lastVisitedPath);
    if (privateKeyPath)
        object.insert(QStringLiteral("privateKeyPath"), *privateKeyPath);
    if (lastConnectedAt)
        object.insert(QStringLiteral("lastConnectedAt"), StoredDates::seconds(*lastConnectedAt));
    return object;
}

std::optional<SavedSSHConnection> SavedSSHConnection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto text = [&object](const char *key) { return object.value(QLatin1String(key)); };
    // The required texts are checked up front, because toString() on a value of another type would
    // quietly give an empty string.
    for (const char *key : { "id", "name", "host", "username", "initialPath" })
        if (!text(key).isString())
            return std::nullopt;
    const QString idText = text("id").toString();
    const QUuid id = QUuid::fromString(idText);
    // QUuid also accepts the 38-character form in braces; the length check refuses it, and
    // isNull() catches text that does not parse.
    if (idText.size() != 36 || id.isNull())
        return std::nullopt;
    if (!isWholeNumber(text("port")) || !text("connectsAutomatically").isBool())
        return std::nullopt;
    const auto lastVisitedPath = optionalText(object, "lastVisitedPath");
    const auto privateKeyPath = optionalText(object, "privateKeyPath");
    // The outer optional is empty only for a wrong type, such as a number; an absent path passes
    // as an empty inner one.
    if (!lastVisitedPath || !privateKeyPath)
        return std::nullopt;
    const QJsonValue lastConnected = text("lastConnectedAt");
    std::optional<QDateTime> lastConnectedAt;
    // No date means never connected, but a date of the wrong type rejects the entry.
    if (!lastConnected.isUndefined() && !lastConnected.isNull()) {
        if (!lastConnected.isDouble() || !std::isfinite(lastConnected.toDouble()))
            return std::nullopt;
        lastConnectedAt = StoredDates::fromSeconds(lastConnected.toDouble());
    }

    SavedSSHConnection profile;
    profile.id = id;
    profile.name = text("name").toString();
    profile.host = text("host").toString();
    // isWholeNumber() has already ruled out fractions and values too large for this cast.
    profile.port = qint64(text("port").toDouble());
    profile.username = text("username").toString();
    profile.initialPath = text("initialPath").toString();
    profile.lastVisitedPath = *lastVisitedPath;
    profile.privateKeyPath = *privateKeyPath;
    profile.connectsAutomatically = text("connectsAutomatically").toBool();
    profile.lastConnectedAt = lastConnectedAt;
    return profile;
}
