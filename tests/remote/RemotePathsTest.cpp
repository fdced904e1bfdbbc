/*
 * Checks the conversions between an SFTP location's forms without connecting to a server: the URL,
 * the session key naming user, host and port, and the path in the server's own bytes. Most tests
 * walk a table of cases and print the failing row. The helper below builds connection requests, so
 * the keys and URLs made from a request can be held against those read back from a URL. The two
 * sides have to agree, since a location made from a request must give that request's session key
 * again.
 */
#include "core/SFTPAddress.h"
#include "platform/NativeNames.h"
#include "remote/SFTPConnectionError.h"
#include "remote/SFTPConnectionManager.h"
#include "remote/SFTPConnectionRequest.h"

#include <gtest/gtest.h>

namespace {

using Manager = SFTPConnectionManager;

// Stores the host exactly as given, so any lowering of its case that a test sees was done by the
// code under test.
SFTPConnectionRequest request(const QString &user, const QString &host, int port)
{
    SFTPConnectionRequest result;
    result.username = user;
    result.host = host;
    result.port = port;
    return result;
}

} // namespace

TEST(RemotePaths, SchemeDecidesWhetherALocationIsRemote)
{
    EXPECT_TRUE(SFTPAddress::isSFTPURL(QUrl(QStringLiteral("sftp://h/x"))));
    // QUrl lowers the scheme while parsing, so capitals in typed text make no difference.
    EXPECT_TRUE(SFTPAddress::isSFTPURL(QUrl(QStringLiteral("SFTP://h/x"))));
    EXPECT_FALSE(SFTPAddress::isSFTPURL(QUrl(QStringLiteral("ssh://u@h/x"))));
    EXPECT_FALSE(SFTPAddress::isSFTPURL(QUrl::fromLocalFile(QStringLiteral("/tmp"))));
    // A relative URL has an empty scheme and so counts as not remote.
    EXPECT_FALSE(SFTPAddress::isSFTPURL(QUrl(QStringLiteral("relative/path"))));
}

TEST(RemotePaths, SessionKeyOfURLs)
{
    // An empty key is expected when the user or the host is absent or the scheme is not sftp. A
    // URL without a port gets 22, so the first two rows share one key. The host is lowered but the
    // user is not: "Ann" and "ann" may be two accounts. IPv6 hosts lose their brackets in the key.
    const struct {
        const char *url;
        std::optional<QString> key;
    } cases[] = {
        { "sftp://ann@Example.COM/home", QStringLiteral("ann@example.com:22") },
        { "sftp://ann@example.com:22/home", QStringLiteral("ann@example.com:22") },
        { "sftp://Ann@example.com:2222/", QStringLiteral("Ann@example.com:2222") },
        { "SFTP://ann@127.0.0.1:2022", QStringLiteral("ann@127.0.0.1:2022") },
        { "sftp://a%40b@h/", QStringLiteral("a@b@h:22") }, // the decoded user name
        { "sftp://ann@[::1]:2222/x", QStringLiteral("ann@::1:2222") },
        { "sftp://a%40b@[FE80::1]/", QStringLiteral("a@b@fe80::1:22") },
        { "sftp://example.com/home", std::nullopt },
        { "sftp:///home", std::nullopt },
        { "ssh://ann@example.com/", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SFTPAddress::sessionKey(QUrl(QString::fromUtf8(c.url))), c.key) << c.url;
}

TEST(RemotePaths, RequestKeyKeepsUserCaseAndLowersHost)
{
    EXPECT_EQ(request(QStringLiteral("Ann"), QStringLiteral("Host.Example"), 22).sessionKey(),
        QStringLiteral("Ann@host.example:22"));
    // The host and port are equal here, so only the case of the user name can make the keys
    // differ.
    EXPECT_NE(request(QStringLiteral("Ann"), QStringLiteral("h"), 22).sessionKey(),
        request(QStringLiteral("ann"), QStringLiteral("h"), 22).sessionKey());
}

// A server path whose bytes are not UTF-8 survives the location's URL, its text form (the
// session, the history) and every way back to the path the server is sent; a UTF-8 path gets the
// very URL it always had.
TEST(RemotePaths, ServerPathsKeepTheirBytesInTheLocation)
{
    const QUrl server(QStringLiteral("sftp://ann@example.com/"));
    // The literal with \xff is split because a hex escape takes in every hex digit that follows:
    // "\xff100" would be read as one oversized character. The row with \xef\xbf\xbd holds a
    // genuine U+FFFD, which must not be mistaken for the mark of an undecodable byte.
    const struct {
        QByteArray bytes;
        const char *encoded;
    } cases[] = {
        { "/srv/caf\xe9 \xff.txt", "sftp://ann@example.com/srv/caf%E9%20%FF.txt" },
        { "/srv/\xff"
          "100%/[x]",
            "sftp://ann@example.com/srv/%FF100%25/%5Bx%5D" },
        { "/srv/\xc3\xa9\xc3", "sftp://ann@example.com/srv/%C3%A9%C3" }, // a cut character
        { "/srv/\xef\xbf\xbd real U+FFFD", "sftp://ann@example.com/srv/%EF%BF%BD%20real%20U+FFFD" },
        { "/srv/plain #1?.txt", "sftp://ann@example.com/srv/plain%20%231%3F.txt" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoded);
        // The decoded string carries bytes that are not UTF-8 as escapes, which encode turns back
        // into the same bytes.
        const QString path = NativeNames::decode(c.bytes);
        const QUrl location = SFTPAddress::withServerPath(server, path);
        EXPECT_EQ(location.toString(QUrl::FullyEncoded), QLatin1String(c.encoded));
        EXPECT_EQ(NativeNames::encode(SFTPAddress::serverPath(location)), c.bytes);
        // StrictMode does not repair bad text, so the encoded form must be a valid URL as it
        // stands.
        const QUrl restored(location.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        EXPECT_EQ(restored, location);
        EXPECT_EQ(NativeNames::encode(SFTPAddress::serverPath(restored)), c.bytes);
        // Without escapes the result must equal plain QUrl handling. DecodedMode takes "%", "#"
        // and "?" in the path as ordinary characters, as a file name needs.
        if (!NativeNames::hasEscapes(path)) {
            QUrl decoded = server;
            decoded.setPath(path, QUrl::DecodedMode);
            EXPECT_EQ(location, decoded);
        }
    }
    // The connection's own locations and the children it names go the same way.
    const QUrl folder = Manager::remoteURL(
        request(QStringLiteral("ann"), QStringLiteral("example.com"), 22), NativeNames::decode("/srv/\xfe"));
    // Port 22 is left out of the text, so this URL matches the ones written by hand above.
    EXPECT_EQ(folder.toString(QUrl::FullyEncoded), QStringLiteral("sftp://ann@example.com/srv/%FE"));
    EXPECT_EQ(SFTPAddress::locationPath(folder), NativeNames::decode("/srv/\xfe"));
    const QString local = NativeNames::decode("/tmp/\xfe");
    // For a file URL the same function gives the local path, with its undecodable byte kept.
    EXPECT_EQ(SFTPAddress::locationPath(QUrl::fromLocalFile(local)), local);
}

TEST(RemotePaths, AbsoluteAndChildPaths)
{
    EXPECT_EQ(SFTPAddress::absolutePath(QString()), QStringLiteral("/"));
    EXPECT_EQ(SFTPAddress::absolutePath(QStringLiteral("a/b")), QStringLiteral("/a/b"));
    EXPECT_EQ(SFTPAddress::absolutePath(QStringLiteral("/a")), QStringLiteral("/a"));

    // The folder is made absolute first, so "" and "a" become "/" and "/a". Only the root goes
    // without an added slash: "/a/" with "x" gives "/a//x", as paths are joined and not tidied.
    const struct {
        const char *folder, *name, *path;
    } cases[] = {
        { "", "x", "/x" },
        { "/", "x", "/x" },
        { "a", "x", "/a/x" },
        { "/a/", "x", "/a//x" },
        { "/a", "b c", "/a/b c" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            SFTPAddress::childPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.path))
            << c.folder << " + " << c.name;
}

TEST(RemotePaths, RemoteURLRoundTripsToTheRequestKey)
{
    // The users containing "@" would break the address if they were not encoded, and the hosts
    // with capitals or colons test lowering and brackets.
    const struct {
        const char *user, *host;
        int port;
    } cases[] = {
        { "ann", "Example.com", 22 },
        { "ann", "Example.com", 2222 },
        { "ann@corp.example", "Example.com", 22 },
        { "ann", "::1", 2222 },
        { "a@b", "FE80::1", 22 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.host + " " + std::to_string(c.port));
        const int port = c.port;
        const SFTPConnectionRequest r = request(QString::fromUtf8(c.user), QString::fromUtf8(c.host), port);
        const QUrl url = Manager::remoteURL(r, QStringLiteral("home/ann/a #1?%.txt"));
        // QUrl reports -1 when no port is written, which is how the default 22 must appear; 2222
        // stays explicit.
        EXPECT_EQ(url.port(), port == 22 ? -1 : port);
        EXPECT_EQ(url.userName(), QString::fromUtf8(c.user));
        // The path was passed without its leading slash and gains one. Had "#" or "?" not been
        // encoded, the path would end there and the rest become a fragment or query.
        EXPECT_EQ(url.path(), QStringLiteral("/home/ann/a #1?%.txt"));
        EXPECT_EQ(SFTPAddress::sessionKey(url), r.sessionKey());
        // What is shown or stored as text comes back as the same location.
        EXPECT_EQ(QUrl(url.toString()), url);
    }
}

TEST(RemotePaths, RemoteURLRefusesPartsThatFormNoAddress)
{
    for (const QString &host : { QString(), QStringLiteral("bad host/name") }) {
        try {
            Manager::remoteURL(request(QStringLiteral("ann"), host, 22), QStringLiteral("/"));
            // Reached only when nothing was thrown. It records a failure without leaving the test,
            // so the other host is still tried.
            ADD_FAILURE() << "no error for host " << host.toStdString();
        } catch (const SFTPConnectionError &error) {
            EXPECT_EQ(error.kind(), SFTPConnectionError::Kind::invalidAddress);
            EXPECT_EQ(error.message(),
                QStringLiteral("The SFTP address is not valid. Use sftp://host or sftp://user@host/path."));
        }
    }
}
