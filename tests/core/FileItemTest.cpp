/*
 * Checks the records that describe one file system entry, local or remote. The local tests build
 * real files, folders, links, a pipe and a socket in a temporary tree, read them through
 * FileItem::local and compare what the record derives from them, such as kind, size text,
 * permissions and link target. A record is a snapshot, so a test that changes an entry makes a new
 * record before comparing. Another test makes records of one path through listed, inFolder and
 * local and demands equal results, while the remote test supplies the values itself.
 */
#include "core/FileItem.h"

#include "platform/DownloadMark.h"
#include "platform/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Canonicalises the root alone, because resolved link targets come back canonical and the
// temporary folder may itself lie behind a link. The relative part is appended untouched, so the
// result also works for an entry that does not exist, where canonicalPath() would return an empty
// string.
QString realPath(const TempTree &tree, const QString &relative)
{
    return QDir(tree.path()).canonicalPath() + QLatin1Char('/') + relative;
}

} // namespace

// The kind text takes the last suffix in upper case, so "archive.TAR.GZ" gives "GZ File", and the
// leading dot of ".bashrc" does not start a suffix. Being a folder or a link outranks the name.
TEST(FileItem, KindsOfRealEntries)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("report.pdf"), "%PDF");
    tree.writeFile(QStringLiteral("archive.TAR.GZ"), "gz");
    tree.writeFile(QStringLiteral("README"));
    tree.writeFile(QStringLiteral(".bashrc"));
    tree.makeFolder(QStringLiteral("photos.zip"));
    tree.makeLink(QStringLiteral("broken"), QStringLiteral("nowhere"));
    tree.makeLink(QStringLiteral("toFolder"), QStringLiteral("photos.zip"));
    tree.makeLink(QStringLiteral("toFile"), QStringLiteral("report.pdf"));
    // The two flags are independent: "photos.zip" is a folder, yet isArchive() is true for it, so
    // that call alone does not prove there is a file to unpack. "toFolder" is browsable through
    // its target but is no archive, since its own name has no suffix.
    const struct {
        const char *name;
        const char *kind;
        bool archive;
        bool browsable;
    } cases[] = {
        { "report.pdf", "PDF File", false, false },
        { "archive.TAR.GZ", "GZ File", true, false },
        { "README", "File", false, false },
        { ".bashrc", "File", false, false },
        { "photos.zip", "Folder", true, true },
        { "broken", "Broken Link", false, false },
        { "toFolder", "Folder Link", false, true },
        { "toFile", "Symbolic Link", false, false },
    };
    for (const auto &c : cases) {
        const FileItem item = FileItem::local(tree.path(QString::fromUtf8(c.name)));
        EXPECT_EQ(item.name, QString::fromUtf8(c.name));
        EXPECT_EQ(item.kindDescription(), QString::fromUtf8(c.kind)) << c.name;
        EXPECT_EQ(item.isArchive(), c.archive) << c.name;
        EXPECT_EQ(item.isBrowsableFolder(), c.browsable) << c.name;
        EXPECT_FALSE(item.isPackage) << c.name;
    }
}

TEST(FileItem, ReadsSizeDateAndPermissionsOfTheEntryItself)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("data.bin"), QByteArray(1234, 'x'));
    // The set-user-ID bit is included so that a mask of 0777, which would turn 04755 into 0755,
    // fails the check below.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 04755), 0);
    // A fixed time in whole seconds lets the date be compared exactly; the expected value is built
    // in UTC, so the machine's time zone plays no part.
    const struct utimbuf times {
        1'600'000'000, 1'600'000'000
    };
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    tree.makeLink(QStringLiteral("link"), QStringLiteral("data.bin"));
    tree.makeFolder(QStringLiteral("folder"));

    const FileItem item = FileItem::local(file);
    EXPECT_EQ(item.url(), QUrl::fromLocalFile(file));
    EXPECT_EQ(item.size, 1234);
    EXPECT_EQ(item.dateModified, QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
    ASSERT_TRUE(item.posixPermissions);
    EXPECT_EQ(*item.posixPermissions, 04755);
    // A local record fills posixPermissions and leaves remotePermissions empty; the remote test
    // expects the reverse.
    EXPECT_FALSE(item.remotePermissions);
    // The text is rounded to whole kilobytes: 1234 bytes becomes "1 kB".
    EXPECT_EQ(item.sizeText(), QStringLiteral("1 kB"));

    // A link reports its own permissions (0777 on Linux), not its target's, and has no size text.
    const FileItem link = FileItem::local(tree.path(QStringLiteral("link")));
    EXPECT_TRUE(link.isSymbolicLink);
    EXPECT_EQ(*link.posixPermissions, 0777);
    EXPECT_EQ(link.sizeText(), QStringLiteral("\u2014"));
    const FileItem folder = FileItem::local(tree.path(QStringLiteral("folder")));
    // The size stays 0 for a folder, whatever the file system reports for the directory itself,
    // and the text is a dash rather than a zero.
    EXPECT_EQ(folder.size, 0);
    EXPECT_EQ(folder.sizeText(), QStringLiteral("\u2014"));
}

// Reading a missing path does not fail: the record keeps the name, takes defaults for the rest and
// still derives its kind from the suffix. Callers therefore cannot take a valid name as proof that
// the entry exists.
TEST(FileItem, MissingEntryTakesTheDefaults)
{
    TempTree tree;
    const FileItem item = FileItem::local(tree.path(QStringLiteral("gone.txt")));
    EXPECT_EQ(item.name, QStringLiteral("gone.txt"));
    EXPECT_FALSE(item.isDirectory || item.isSymbolicLink || item.isDownloadedFromInternet);
    EXPECT_EQ(item.size, 0);
    EXPECT_EQ(item.dateModified, FileItem::distantPast());
    // Pins the placeholder date itself, since the line before would pass for any value
    // distantPast() returned.
    EXPECT_EQ(item.dateModified.date(), QDate(1, 1, 1));
    EXPECT_FALSE(item.posixPermissions);
    EXPECT_EQ(item.kindDescription(), QStringLiteral("TXT File"));
}

TEST(FileItem, LinkChainsResolveToTheFinalFolder)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("a/b"));
    tree.makeFolder(QStringLiteral("a/x"));
    // A relative target counts from the folder that holds the link: "../x" in a/b leads to a/x.
    // Reached through "hop", it must still count from a/b; taken from the tree's root it would
    // point outside the tree.
    tree.makeLink(QStringLiteral("a/b/up"), QStringLiteral("../x"));
    tree.makeLink(QStringLiteral("hop"), QStringLiteral("a/b/up"));
    tree.makeLink(QStringLiteral("dangling"), QStringLiteral("a/missing"));

    const FileItem relative = FileItem::local(tree.path(QStringLiteral("a/b/up")));
    EXPECT_EQ(relative.symlinkTargetPath(), realPath(tree, QStringLiteral("a/x")));

    // Two steps are followed here, hop to a/b/up and then to a/x, and the folder to browse is the
    // end of the chain, not the first target.
    const FileItem chain = FileItem::local(tree.path(QStringLiteral("hop")));
    EXPECT_TRUE(chain.symlinkTargetExists);
    EXPECT_TRUE(chain.symlinkTargetIsDirectory);
    EXPECT_TRUE(chain.isBrowsableFolder());
    EXPECT_EQ(chain.browsableFolderURL(), QUrl::fromLocalFile(realPath(tree, QStringLiteral("a/x"))));
    EXPECT_EQ(chain.kindDescription(), QStringLiteral("Folder Link"));

    const FileItem dangling = FileItem::local(tree.path(QStringLiteral("dangling")));
    // A broken link still reports where it points, so the target URL alone does not show that the
    // target exists; symlinkTargetExists does, and there is no folder to browse.
    EXPECT_EQ(dangling.symlinkTargetURL(), QUrl::fromLocalFile(realPath(tree, QStringLiteral("a/missing"))));
    EXPECT_FALSE(dangling.symlinkTargetExists);
    EXPECT_FALSE(dangling.browsableFolderURL());
    EXPECT_EQ(dangling.kindDescription(), QStringLiteral("Broken Link"));

    const FileItem folder = FileItem::local(tree.path(QStringLiteral("a")));
    EXPECT_EQ(folder.browsableFolderURL(), folder.url());
}

TEST(FileItem, DownloadMarkIsRead)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("tool.AppImage"), "elf");
    EXPECT_FALSE(FileItem::local(file).isDownloadedFromInternet);
    const QByteArray origin = "https://example.org/tool.AppImage";
    // The mark is an extended attribute, so the temporary folder's file system must support them
    // or this assertion ends the test. Flags of 0 let the call create the attribute or replace one
    // already there.
    ASSERT_EQ(::setxattr(QFile::encodeName(file).constData(), DownloadMark::attributeName, origin.constData(),
                  size_t(origin.size()), 0),
        0);
    EXPECT_TRUE(FileItem::local(file).isDownloadedFromInternet);
    EXPECT_EQ(FileItem::local(file).kindDescription(), QStringLiteral("APPIMAGE File"));
}

// Equality and hash must change together with the fields, while id() stays the same when only the
// contents of the record change. Code that finds an entry again after a refresh can use the id;
// code that looks for changes needs the comparison.
TEST(FileItem, EqualityAndHashFollowEveryField)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("notes.txt"), "one");
    const FileItem first = FileItem::local(file);
    const FileItem again = FileItem::local(file);
    EXPECT_EQ(first, again);
    EXPECT_EQ(qHash(first), qHash(again));

    const struct utimbuf times {
        1'500'000'000, 1'500'000'000
    };
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    const FileItem touched = FileItem::local(file);
    EXPECT_NE(first, touched);
    EXPECT_NE(qHash(first), qHash(touched));
    EXPECT_EQ(first.id(), touched.id());

    // A mode change leaves the modification time alone, so here the permissions must make the
    // difference.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_NE(FileItem::local(file), touched);

    // A record with a target and one without differ, also in their hashes.
    tree.makeLink(QStringLiteral("l1"), QStringLiteral("notes.txt"));
    const FileItem link = FileItem::local(tree.path(QStringLiteral("l1")));
    // Starts from the link's real values and clears one flag, so both records share the path and
    // differ only in being a link and in what follows from that, the target.
    FileResourceValues linkValues = *FileResourceValues::read(tree.path(QStringLiteral("l1")));
    linkValues.isSymbolicLink = false;
    const FileItem notALink = FileItem::local(tree.path(QStringLiteral("l1")), linkValues);
    EXPECT_NE(link, notALink);
    EXPECT_NE(qHash(link), qHash(notALink));
}

// A listed item keeps its folder's text apart from its name: every way of making the record of
// one path must still give that path, one identity key and equal records, and no other path may
// match it (the root and its children hold the same folder text).
TEST(FileItem, OnePathGivesOneLocationHoweverTheRecordIsMade)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("b"), "x");
    const QString folder = tree.makeFolder(QStringLiteral("a"));
    // The byte FF is never valid in UTF-8. The file is created with a plain open() on raw bytes,
    // so its name on disk does not depend on how a QString would be encoded.
    const QByteArray rawPath = QFile::encodeName(tree.path()) + "/bad\xFF";
    const int raw = ::open(rawPath.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(raw, 0);
    ::close(raw);
    const QString rawName = NativeNames::decode(QByteArrayView("bad\xFF"));

    struct Case {
        QString path; // as given to listed()
        QString name;
        QString location; // expected
        QStringList others; // locations it must not match
    };
    const QString prefix = tree.path() + QLatin1Char('/');
    // The cases cover a plain child, a folder given with surplus slashes that must vanish, an
    // undecodable name that must not be confused with the replacement character, and the root with
    // one of its children. For the root, folder text and name are both "/", yet the location must
    // stay "/" and not become "//".
    const QList<Case> cases {
        { file, QStringLiteral("b"), file,
            { prefix + QStringLiteral("bc"), prefix + QStringLiteral("B"), prefix, prefix + QStringLiteral("a") } },
        { folder + QStringLiteral("//"), QStringLiteral("a"), folder, { folder + QStringLiteral("/a"), prefix } },
        { prefix + rawName, rawName, prefix + rawName, { prefix + QStringLiteral("bad\uFFFD") } },
        { QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), { QStringLiteral("/tmp"), QString() } },
        { QStringLiteral("/tmp"), QStringLiteral("tmp"), QStringLiteral("/tmp"), { QStringLiteral("/") } },
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.location.toStdString());
        // The same values go into both records below, so a difference between them can only come
        // from how the path is kept.
        const std::optional<FileResourceValues> values = FileResourceValues::read(test.location);
        ASSERT_TRUE(values);
        const FileItem item = FileItem::listed(test.path, test.name, values, {});
        EXPECT_EQ(item.location(), test.location);
        EXPECT_EQ(item.path(), test.location);
        EXPECT_EQ(item.url(), QUrl::fromLocalFile(test.location));
        EXPECT_TRUE(item.isAt(test.location));
        const FileItem alone = FileItem::local(test.location, values);
        EXPECT_EQ(item, alone);
        EXPECT_EQ(qHash(item), qHash(alone));
        // The key and its hash are checked together, because a hash table finds an entry only when
        // equal keys also hash alike.
        EXPECT_TRUE(FileItem::LocationKey(item) == FileItem::LocationKey(alone));
        EXPECT_EQ(qHash(FileItem::LocationKey(item)), qHash(FileItem::LocationKey(alone)));
        for (const QString &other : test.others) {
            EXPECT_FALSE(item.isAt(other)) << other.toStdString();
            // Some of the other locations do not exist, such as "bc", which is never created. They
            // are tested with isAt() alone, as there are no values to make a comparable record
            // from.
            if (const std::optional<FileResourceValues> otherValues = FileResourceValues::read(other)) {
                const FileItem otherItem = FileItem::local(other, otherValues);
                EXPECT_FALSE(FileItem::LocationKey(item) == FileItem::LocationKey(otherItem)) << other.toStdString();
                EXPECT_NE(item, otherItem) << other.toStdString();
            }
        }
    }
    // A listing's items are made from the folder's text and the name.
    const FileItem listed = FileItem::inFolder(prefix, QStringLiteral("b"), FileResourceValues::read(file), {});
    EXPECT_EQ(listed, FileItem::local(file, FileResourceValues::read(file)));
    // No values are needed to recover the name: the decoded text must turn back into the exact
    // bytes on disk, or later calls on the file would miss it.
    EXPECT_EQ(FileItem::inFolder(prefix, rawName, std::nullopt, {}).nameBytes(), QByteArray("bad\xFF"));
}

TEST(FileItem, RemoteEntries)
{
    // The encoded space must survive in url() but appear as a real space in path(), which is what
    // a server expects.
    const QUrl url(QStringLiteral("sftp://ann@Example.org:2222/srv/www/index%20page.html"));
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The mode arrives with its file type bits; they are cut off, so 0100644 is kept as 0644.
    const FileItem file = FileItem::remote(url, QStringLiteral("index page.html"), false, false, 2048, date, 0100644);
    EXPECT_EQ(file.url(), url);
    EXPECT_FALSE(file.isLocal());
    EXPECT_EQ(file.path(), QStringLiteral("/srv/www/index page.html"));
    EXPECT_EQ(file.location(), FileItem::locationOf(url));
    EXPECT_EQ(file.remotePermissions, 0644u);
    EXPECT_EQ(file.remotePermissionsText(), QStringLiteral("0644  rw-r--r--"));
    EXPECT_FALSE(file.posixPermissions);
    EXPECT_EQ(file.kindDescription(), QStringLiteral("HTML File"));

    // A remote link is taken to have an existing target although none is known, so it shows as
    // "Symbolic Link" and not as broken. Without a known target it cannot be browsed, and without
    // a mode it has no permission text.
    const FileItem link = FileItem::remote(
        url.resolved(QUrl(QStringLiteral("current"))), QStringLiteral("current"), false, true, 7, date, std::nullopt);
    EXPECT_TRUE(link.symlinkTargetExists);
    EXPECT_FALSE(link.symlinkTargetURL());
    EXPECT_FALSE(link.isBrowsableFolder());
    EXPECT_EQ(link.kindDescription(), QStringLiteral("Symbolic Link"));
    EXPECT_FALSE(link.remotePermissionsText());

    // An invalid date becomes distantPast(), the same placeholder as for a missing local entry, so
    // dates always compare.
    const FileItem folder = FileItem::remote(
        url.resolved(QUrl(QStringLiteral("assets"))), QStringLiteral("assets"), true, false, 4096, QDateTime(), 040755);
    EXPECT_TRUE(folder.isBrowsableFolder());
    EXPECT_EQ(folder.dateModified, FileItem::distantPast());
    EXPECT_EQ(folder.remotePermissionsText(), QStringLiteral("0755  rwxr-xr-x"));
}

TEST(FileItem, PermissionStrings)
{
    // A special bit takes over the execute position of its group: lower case when execute is also
    // set, upper case when not. In 04644 the owner has rw without x, so the set-user-ID bit gives
    // "rwS"; the last row shows that file type bits are ignored.
    const struct {
        quint32 mode;
        const char *text;
    } cases[] = {
        { 0755, "rwxr-xr-x" },
        { 04755, "rwsr-xr-x" },
        { 04644, "rwSr--r--" },
        { 02750, "rwxr-s---" },
        { 02740, "rwxr-S---" },
        { 01777, "rwxrwxrwt" },
        { 01776, "rwxrwxrwT" },
        { 0, "---------" },
        { 0100644, "rw-r--r--" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(posixPermissionString(c.mode), QString::fromUtf8(c.text)) << c.mode;
}

// Stricter than isArchive(), which accepts a folder by its name: here the suffix must fit and the
// entry, after following a link, must be a regular file. Opening a pipe for reading could block,
// so the name alone must not be enough.
TEST(FileItem, OnlyARegularFileOrALinkToOneIsAnArchiveFile)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.zip"), "PK");
    tree.makeFolder(QStringLiteral("folder.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe.zip"))).constData(), 0644), 0);
    const SocketFile socket(tree.path(QStringLiteral("socket.zip")));
    tree.makeLink(QStringLiteral("to-file.zip"), QStringLiteral("a.zip"));
    tree.makeLink(QStringLiteral("to-folder.zip"), QStringLiteral("folder.zip"));
    tree.makeLink(QStringLiteral("to-pipe.zip"), QStringLiteral("pipe.zip"));
    tree.makeLink(QStringLiteral("dangling.zip"), QStringLiteral("missing.zip"));
    tree.writeFile(QStringLiteral("notes.txt"), "text");
    const struct {
        const char *name;
        bool archive;
    } cases[] = {
        { "a.zip", true },
        { "to-file.zip", true },
        { "folder.zip", false },
        { "pipe.zip", false },
        { "socket.zip", false },
        { "to-folder.zip", false },
        { "to-pipe.zip", false },
        { "dangling.zip", false },
        { "notes.txt", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileItem::local(tree.path(QLatin1String(c.name))).isArchiveFile(), c.archive) << c.name;
}
