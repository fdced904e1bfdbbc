/*
 * Builds folders on the local disk, lists them through the connection manager over SFTP, and
 * compares the two views, so the expected names, sizes, modes and times come from the file system
 * itself. Each test that talks to the fixture server fills its folder first, then makes the
 * manager and awaits connect() before asking for anything; the request used to connect also builds
 * the URLs. One test needs no server: it passes hand-made attributes straight to makeRemoteItem,
 * to reach cases such as a missing mode or an oversized length.
 */
#include "RemoteTestSupport.h"

#include "core/FileItem.h"
#include "remote/SFTPConnectionError.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The mode is set after the contents are written. Creation is subject to the umask, and Linux
// drops a set-user-ID bit when an unprivileged process writes to the file, so 04755 might not
// survive the other order. A failed ASSERT leaves this helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &contents, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Sorted, so comparisons through this helper say which names came back, duplicates included, but
// nothing about their order. The dot sorts before letters, which puts .env first in the expected
// lists.
QStringList namesOf(const QList<SFTPRemoteItem> &items)
{
    QStringList names;
    for (const SFTPRemoteItem &item : items)
        names.append(item.name);
    names.sort();
    return names;
}

} // namespace

TEST_F(RemoteTest, ListingReportsEntriesAsTheServerDescribesThem)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto folder = readableFolder(f.passwordUserHome);
    const QString root = folder->path();
    writeFile(root + QStringLiteral("/app.py"), "print(1)\n", 0644);
    writeFile(root + QStringLiteral("/.env"), "A=1\n", 0600);
    writeFile(root + QStringLiteral("/tool"), "#!/bin/sh\n", 04755);
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/sub")));
    ::chmod(QFile::encodeName(root + QStringLiteral("/sub")).constData(), 0755);
    // The target is relative to the link's own folder and so leads to the sub made above. A
    // listing that followed links would report a directory with mode 0755 here.
    ASSERT_TRUE(QFile::link(QStringLiteral("sub"), root + QStringLiteral("/link")));
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/empty")));
    ::chmod(QFile::encodeName(root + QStringLiteral("/empty")).constData(), 0755);

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    const QUrl url = SFTPConnectionManager::remoteURL(request, root);

    const QList<SFTPRemoteItem> visible = awaitTask(manager->listDirectory(url, false));
    EXPECT_EQ(namesOf(visible), QStringList({ "app.py", "empty", "link", "sub", "tool" }));
    const QList<SFTPRemoteItem> all = awaitTask(manager->listDirectory(url, true));
    EXPECT_EQ(namesOf(all), QStringList({ ".env", "app.py", "empty", "link", "sub", "tool" }));

    // A missing name records a failure and yields a default item, so the remaining checks still
    // run. ASSERT_ macros can't be used here, because they return without a value.
    const auto item = [&all](const char *name) {
        for (const SFTPRemoteItem &entry : all)
            if (entry.name == QLatin1String(name))
                return entry;
        ADD_FAILURE() << "no " << name;
        return SFTPRemoteItem();
    };
    const SFTPRemoteItem app = item("app.py");
    EXPECT_EQ(app.url, SFTPConnectionManager::remoteURL(request, root + QStringLiteral("/app.py")));
    // Eight characters of print(1) and the newline.
    EXPECT_EQ(app.size, 9);
    EXPECT_EQ(app.permissions, 0644u);
    EXPECT_FALSE(app.isDirectory || app.isSymbolicLink);
    // Compared in whole seconds, because the local time may carry a fraction that the listed one
    // lacks.
    EXPECT_EQ(app.modificationDate.toSecsSinceEpoch(),
        QFileInfo(root + QStringLiteral("/app.py")).lastModified().toSecsSinceEpoch());
    // The set-user-ID bit has to come through: a mask of 0777 would leave 0755.
    EXPECT_EQ(item("tool").permissions, 04755u);
    EXPECT_EQ(item(".env").permissions, 0600u);
    EXPECT_TRUE(item("sub").isDirectory);
    EXPECT_EQ(item("sub").permissions, 0755u);
    // A link to a folder is a link, never a folder.
    EXPECT_TRUE(item("link").isSymbolicLink);
    EXPECT_FALSE(item("link").isDirectory);
    // Linux gives symbolic links mode 0777, so this value is the link's own and not the 0755 of
    // its target.
    EXPECT_EQ(item("link").permissions, 0777u);

    QUrl emptyURL = url;
    emptyURL.setPath(root + QStringLiteral("/empty"));
    // Hidden entries are asked for, so "." and ".." would appear here if the listing let them
    // through.
    EXPECT_TRUE(awaitTask(manager->listDirectory(emptyURL, true)).isEmpty());

    // Lookups of one item go through the parent's listing.
    QUrl appURL = app.url;
    EXPECT_EQ(awaitTask(manager->remoteItem(appURL)), app);
    // A single lookup finds a dot name too, with no flag to ask for hidden entries.
    appURL.setPath(root + QStringLiteral("/.env"));
    EXPECT_EQ(awaitTask(manager->remoteItem(appURL)).name, QStringLiteral(".env"));
    appURL.setPath(root + QStringLiteral("/missing.txt"));
    EXPECT_EQ(failureText(manager->remoteItem(appURL)),
        QStringLiteral("The remote item at %1/missing.txt could not be identified as a file or folder.").arg(root));
    // appURL still names missing.txt: the absence that makes remoteItem fail is a plain false
    // here.
    EXPECT_FALSE(awaitTask(manager->itemExists(appURL)));
    EXPECT_TRUE(awaitTask(manager->itemExists(app.url)));

    QUrl missingFolder = url;
    missingFolder.setPath(root + QStringLiteral("/missing"));
    EXPECT_TRUE(
        failureText(manager->listDirectory(missingFolder, false)).contains(QLatin1String("No such file or folder.")));
}

// Many answers of the server, each built into items apart: every entry arrives once, in the
// server's own order (the order readdir gives here, on the same folder), with its own
// attributes, and the hidden ones are left out throughout.
TEST_F(RemoteTest, ALargeListingKeepsTheServersOrderAcrossItsBatches)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto folder = readableFolder(f.passwordUserHome);
    const QString root = folder->path();
    for (int i = 0; i < 1500; ++i) {
        // The zero-padded number ties each name to its size, so the size can be worked out again
        // from the last four characters. For i = 52, 52 % 7 is 3 and 52 % 50 is 2, giving
        // .hidden-0052 with 2 bytes. In all, 214 of the 1500 names are hidden.
        const QString name
            = (i % 7 == 3 ? QStringLiteral(".hidden-%1") : QStringLiteral("file-%1")).arg(i, 4, 10, QLatin1Char('0'));
        writeFile(root + QLatin1Char('/') + name, QByteArray(i % 50, 'x'), 0644);
    }
    // Read once the last file exists; the test doesn't change the folder after that, so the server
    // walks the same entries.
    QStringList serverOrder;
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    ASSERT_NE(dir, nullptr);
    while (const dirent *entry = ::readdir(dir))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            serverOrder.append(QFile::decodeName(entry->d_name));
    ::closedir(dir);
    QStringList visibleOrder = serverOrder;
    // Removing in place keeps the relative order of the names that stay.
    visibleOrder.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });

    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    const QUrl url = SFTPConnectionManager::remoteURL(request, root);
    for (const bool includeHidden : { true, false }) {
        const QList<SFTPRemoteItem> items = awaitTask(manager->listDirectory(url, includeHidden));
        QStringList names;
        for (const SFTPRemoteItem &item : items) {
            names.append(item.name);
            EXPECT_EQ(item.url, SFTPConnectionManager::remoteURL(request, root + QLatin1Char('/') + item.name));
            // Catches attributes attached to the wrong name, unless both numbers leave the same
            // remainder: file-0123 must have 123 % 50 = 23 bytes.
            EXPECT_EQ(item.size, item.name.right(4).toInt() % 50) << item.name.toStdString();
            EXPECT_EQ(item.permissions, 0644u);
        }
        EXPECT_EQ(names, includeHidden ? serverOrder : visibleOrder);
    }
}

TEST_F(RemoteTest, UniqueChildNamesCountPastTakenOnes)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto folder = readableFolder(f.passwordUserHome);
    for (const char *name : { "notes.txt", "notes 2.txt", "Makefile", "archive.tar.gz", "Photos.2024" })
        writeFile(folder->path() + QLatin1Char('/') + QLatin1String(name), "x", 0644);
    makeManager();
    const SFTPConnectionRequest request = passwordRequest(f);
    awaitTask(manager->connect(request));
    const QUrl url = SFTPConnectionManager::remoteURL(request, folder->path());

    // Counting starts at 2 and the number goes before the last dot only, hence "archive.tar 2.gz".
    // With both notes.txt and "notes 2.txt" taken, the next free name has 3. A name without a dot
    // gets the number at its end, and a free name stays as it is.
    const struct {
        const char *wanted, *chosen;
    } cases[] = {
        { "notes.txt", "notes 3.txt" },
        { "Makefile", "Makefile 2" },
        { "archive.tar.gz", "archive.tar 2.gz" },
        { "Photos.2024", "Photos 2.2024" },
        { "free.txt", "free.txt" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(awaitTask(manager->uniqueChildURL(url, QString::fromUtf8(c.wanted))).path(),
            folder->path() + QLatin1Char('/') + QString::fromUtf8(c.chosen))
            << c.wanted;

    // An unreachable server takes nothing: the wanted name comes back.
    const QUrl nowhere(QStringLiteral("sftp://nobody@127.0.0.1:1/tmp"));
    // False covers an unreachable server as well as a missing item, so it doesn't prove that a
    // name is free.
    EXPECT_FALSE(awaitTask(manager->itemExists(nowhere)));
    EXPECT_EQ(
        awaitTask(manager->uniqueChildURL(nowhere, QStringLiteral("a.txt"))).path(), QStringLiteral("/tmp/a.txt"));
}

TEST(RemoteItems, TypeSizeAndTimeRules)
{
    const QUrl url(QStringLiteral("sftp://u@h/x"));
    const auto make = [&url](std::optional<quint32> permissions, const char *longName = "") {
        SFTPEntryAttributes attributes;
        attributes.name = QStringLiteral("x");
        attributes.longName = QString::fromUtf8(longName);
        attributes.permissions = permissions;
        return makeRemoteItem(url, attributes);
    };
    // With a mode, its type bits decide and the long name is ignored; the permissions keep the low
    // twelve bits, so 0104755 becomes 04755. Without one, the long name's first letter decides, d
    // for a folder and l for a link, but its rwx text is not turned into permissions. With
    // neither, the item is a plain file.
    const struct {
        std::optional<quint32> mode;
        const char *longName;
        bool directory, link;
        std::optional<quint32> permissions;
    } cases[] = {
        { 0100644, "", false, false, 0644 },
        { 0040755, "", true, false, 0755 },
        { 0120777, "d-- the long name is ignored", false, true, 0777 },
        { 0104755, "", false, false, 04755 },
        { std::nullopt, "drwxr-xr-x 2 u u 4096 Jan 1 00:00 x", true, false, std::nullopt },
        { std::nullopt, "lrwxrwxrwx 1 u u 3 Jan 1 00:00 x -> y", false, true, std::nullopt },
        { std::nullopt, "", false, false, std::nullopt },
    };
    for (const auto &c : cases) {
        const SFTPRemoteItem item = make(c.mode, c.longName);
        EXPECT_EQ(item.isDirectory, c.directory) << c.longName;
        EXPECT_EQ(item.isSymbolicLink, c.link) << c.longName;
        EXPECT_EQ(item.permissions, c.permissions) << c.longName;
    }

    // Size and time are unset as well: they become 0 and the distant past.
    const SFTPRemoteItem bare = make(std::nullopt);
    EXPECT_EQ(bare.size, 0);
    EXPECT_EQ(bare.modificationDate, FileItem::distantPast());
    SFTPEntryAttributes huge;
    // The item's size is signed. A plain conversion of this value would give -1, so it is held at
    // the largest qint64 instead.
    huge.size = std::numeric_limits<quint64>::max();
    huge.modificationTime = 1700000000;
    const SFTPRemoteItem big = makeRemoteItem(url, huge);
    EXPECT_EQ(big.size, std::numeric_limits<qint64>::max());
    EXPECT_EQ(big.modificationDate.toSecsSinceEpoch(), 1700000000);
}
