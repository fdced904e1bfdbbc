/*
 * Runs the remote side of zip creation and archive extraction against a loopback SSH server, and
 * checks the parsing of script output on plain strings without one. The server tests share one
 * pattern: lay out files directly on disk, hand them to the signed-in user, call the manager, then
 * read the disk again without going through the session. Failures are compared as message text
 * built from an error kind and payload, so each test pins the reason and not just the fact of
 * failing. Several tests also check that no working files with ".corvalent-" in their names stay
 * behind.
 */
#include "RemoteTestSupport.h"

#include "remote/RemoteArchiveScripts.h"
#include "remote/SFTPConnectionError.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

namespace {

using Kind = SFTPConnectionError::Kind;
namespace Scripts = RemoteArchiveScripts;

// Takes the expected text from the error class itself, so a change of wording breaks no test while
// a change of kind or payload does.
QString message(Kind kind, const QString &payload = {})
{
    return SFTPConnectionError(kind, payload).message();
}

// Names a shell would read as more than a name, unless every script quotes them.
const QStringList hostileNames {
    QStringLiteral("it's.txt"),
    QStringLiteral("a;touch PWNED"),
    QStringLiteral("$(touch PWNED)"),
    QStringLiteral("`touch PWNED`"),
    QStringLiteral("-rf"),
    QStringLiteral("--help"),
    QStringLiteral("line\nfeed.txt"),
    QStringLiteral("50%1 %2.txt"),
};

// Writes an archive with python3's own modules: each entry holds its name. `kind` is "zip" or
// "tar.gz".
void makeArchive(const QString &path, const QString &kind, const QStringList &entries)
{
    // The entry names travel as process arguments and never become part of the program text, so a
    // quote or line feed in a name needs no escaping. In the tar branch the size is set from the
    // encoded bytes before addfile, which copies exactly that many: left at 0, the entry would be
    // empty.
    const QString program = kind == QLatin1String("zip")
        ? QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    [z.writestr(n, n) for n in sys.argv[2:]]")
        : QStringLiteral("import io, sys, tarfile\nwith tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                         "    for n in sys.argv[2:]:\n        d = n.encode(); i = tarfile.TarInfo(n); i.size = len(d)\n"
                         "        t.addfile(i, io.BytesIO(d))");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), program, path } + entries);
    // The ASSERT macros need a function that returns void, and they leave only this helper: the
    // calling test goes on after a failure here.
    ASSERT_TRUE(python.waitForFinished(20'000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// Every path under `folder` whose name holds `part`.
QStringList findUnder(const QString &folder, const QString &part)
{
    // Hidden entries are asked for because the leftovers searched for begin with a dot, which the
    // iterator would otherwise skip.
    QStringList found;
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // Only the last component is compared, so a folder that matches is reported once and does
        // not bring in everything below it.
        if (QFileInfo(path).fileName().contains(part))
            found << path;
    }
    return found;
}

} // namespace

TEST(RemoteArchiveScriptsTest, StatusesAndListingsAreReadOnlyFromTheirMarkers)
{
    // The expected strings are built from the markers object, so the test does not depend on how a
    // marker is spelled.
    const Scripts::ExtractionMarkers markers(QStringLiteral("ABC"));
    const QString marker = markers.listStatus;
    const struct {
        QString output;
        // The last marker decides: 3 followed by 17 gives 17. Without digits before the closing
        // "__", or with a number past the range of int such as 99999999999, there is no status at
        // all, which differs from status 0.
        std::optional<int> status;
    } cases[] = {
        { QStringLiteral("noise\n") + marker + QStringLiteral("0__\n"), 0 },
        { marker + QStringLiteral("3__\n") + marker + QStringLiteral("17__\n"), 17 },
        { QStringLiteral("no marker at all"), std::nullopt },
        { marker + QStringLiteral("__"), std::nullopt },
        { marker + QStringLiteral("\u0663__"), std::nullopt }, // a numeral, but not one that reads as decimal
        { marker + QStringLiteral("99999999999__"), std::nullopt },
    };
    for (const auto &each : cases)
        EXPECT_EQ(Scripts::status(each.output, marker), each.status) << each.output.toStdString();

    // The listing begins at the last start marker, so "old" is dropped. CR LF, a lone CR, LF and
    // U+2028 each end a line, and the empty line yields no entry, which leaves a, b, c and d.
    const QString listed = markers.listStart + QStringLiteral("\nold\n") + markers.listStart
        + QStringLiteral("\na\r\nb\rc\u2028d\n\n") + markers.listStatus + QStringLiteral("0__");
    EXPECT_EQ(Scripts::listedEntries(listed, markers),
        (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") }));
    // Without the status marker the result is no list, not the two names read so far: a listing
    // that was cut must not pass for a complete one.
    EXPECT_EQ(Scripts::listedEntries(markers.listStart + QStringLiteral("\na\nb"), markers), std::nullopt);
}

TEST_F(RemoteFolderTest, HostileNamesStayPlainNamesInEveryScript)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // The tar archives have a folder of their own: "x.zip" and "x.tar.gz" both unpack into "x".
    layOut({ "zipped", "tars" }, {});
    QList<QUrl> items;
    for (const QString &name : hostileNames) {
        writeTestFile(root + "/zipped/" + name, name.toUtf8());
        items << at("zipped/" + name);
        // An archive "it's.txt.zip" holds one entry "it's.txt" and unpacks into a folder of that
        // same name, so each hostile name is tried as archive, target and entry.
        makeArchive(root + '/' + name + ".zip", QStringLiteral("zip"), { name });
        makeArchive(root + "/tars/" + name + ".tar.gz", QStringLiteral("tar.gz"), { name });
    }
    giveToUser(root, f.passwordUser);

    // All the names go into one call. The entries must equal the bare names, so they are stored
    // relative to the archive's folder, with no "zipped/" in front.
    awaitTask(manager->createZip(at("zipped/bundle.zip"), items));
    QStringList packed = zipEntries(root + "/zipped/bundle.zip");
    QStringList expected = hostileNames;
    packed.sort();
    expected.sort();
    EXPECT_EQ(packed, expected);

    for (const QString &name : hostileNames) {
        awaitTask(manager->extractArchive(at(name + ".zip"), false));
        // unzip writes a control character in a name as "^J"; the content is the entry's all the same.
        const QStringList unzipped = entryNames(root + '/' + name);
        // This has to stop the test before first() is called, which needs a list that is not
        // empty.
        ASSERT_EQ(unzipped.size(), 1) << name.toStdString();
        EXPECT_EQ(readTestFile(root + '/' + name + '/' + unzipped.first()), name.toUtf8()) << name.toStdString();
        awaitTask(manager->extractArchive(at("tars/" + name + ".tar.gz"), false));
        EXPECT_EQ(readTestFile(root + "/tars/" + name + '/' + name), name.toUtf8()) << name.toStdString();
    }
    // The search matches parts of names, and the hostile names contain the word themselves. Only a
    // file called exactly PWNED shows that a shell ran one of them.
    const QStringList pwned = findUnder(f.passwordUserHome, QStringLiteral("PWNED"));
    EXPECT_TRUE(std::none_of(pwned.begin(), pwned.end(),
        [](const QString &path) { return QFileInfo(path).fileName() == QLatin1String("PWNED"); }));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/PWNED")));
    EXPECT_TRUE(findUnder(root, QStringLiteral(".corvalent-")).isEmpty());
}

TEST_F(RemoteFolderTest, ExtractionReplacesOnlyWhenAskedAndKeepsTheArchive)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "photos" }, { "photos/old.jpg" });
    makeArchive(
        root + "/photos.zip", QStringLiteral("zip"), { QStringLiteral("new.jpg"), QStringLiteral("sub/b.jpg") });
    makeArchive(root + "/PHOTOS.ZIP", QStringLiteral("zip"), { QStringLiteral("upper.jpg") });
    makeArchive(root + "/backup.tar.gz", QStringLiteral("tar.gz"), { QStringLiteral("db.sql") });
    giveToUser(root, f.passwordUser);
    // Kept to compare byte for byte after the replacement, which must touch the target folder and
    // not its source.
    const QByteArray archive = readTestFile(root + "/photos.zip");

    // The target "photos" exists already, so without leave to replace the call fails and old.jpg
    // stays the only entry.
    EXPECT_EQ(
        failureText(manager->extractArchive(at("photos.zip"), false)), message(Kind::remoteArchiveExtractionFailed));
    EXPECT_EQ(entryNames(root + "/photos"), QStringList { QStringLiteral("old.jpg") });

    // Replacing swaps the whole folder and does not merge into it: old.jpg is gone afterwards.
    awaitTask(manager->extractArchive(at("photos.zip"), true));
    QStringList replaced = entryNames(root + "/photos");
    replaced.sort();
    EXPECT_EQ(replaced, (QStringList { QStringLiteral("new.jpg"), QStringLiteral("sub") }));
    EXPECT_EQ(readTestFile(root + "/photos.zip"), archive);

    // The extension counts in upper case too, and the target keeps the archive's own case: PHOTOS,
    // beside the photos folder from before.
    awaitTask(manager->extractArchive(at("PHOTOS.ZIP"), false));
    EXPECT_EQ(readTestFile(root + "/PHOTOS/upper.jpg"), QByteArray("upper.jpg"));
    awaitTask(manager->extractArchive(at("backup.tar.gz"), false));
    EXPECT_EQ(readTestFile(root + "/backup/db.sql"), QByteArray("db.sql"));
    EXPECT_TRUE(findUnder(root, QStringLiteral(".corvalent-")).isEmpty());

    // A name without an extension would be its own target.
    ASSERT_TRUE(QFile::copy(root + "/backup.tar.gz", root + "/plain"));
    // The copy is a new file made by the test process, so the tree is handed over a second time.
    giveToUser(root, f.passwordUser);
    EXPECT_EQ(
        failureText(manager->extractArchive(at("plain"), true)), message(Kind::unsupportedRemoteItem, root + "/plain"));
    EXPECT_TRUE(QFileInfo(root + "/plain").isFile());
}

TEST_F(RemoteFolderTest, UnsafeOrCutListingsAreNeverExtracted)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "inner" }, {});
    // A good entry comes first, so the test shows that one bad name refuses the whole archive and
    // not just that entry.
    makeArchive(root + "/inner/climb.zip", QStringLiteral("zip"), { QStringLiteral("ok.txt"), QStringLiteral("../x") });
    makeArchive(root + "/inner/slash.tar.gz", QStringLiteral("tar.gz"), { QStringLiteral("..\\x") });
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("entry-%1.txt").arg(i);
    // The 40 names alone come to 470 characters (10 of 11 and 30 of 12), well past the limit of
    // 300 set below.
    makeArchive(root + "/inner/many.zip", QStringLiteral("zip"), many);
    giveToUser(root, f.passwordUser);
    const QStringList before = entryNames(root + "/inner");

    EXPECT_EQ(failureText(manager->extractArchive(at("inner/climb.zip"), true)), message(Kind::unsafeArchive));
    EXPECT_EQ(failureText(manager->extractArchive(at("inner/slash.tar.gz"), true)), message(Kind::unsafeArchive));
    // A listing cut at the output limit has lost its status marker.
    manager->setCommandOutputLimit(300);
    EXPECT_EQ(failureText(manager->extractArchive(at("inner/many.zip"), false)),
        message(Kind::remoteArchiveExtractionFailed));
    // Unpacked in inner/climb, "../x" would land as inner/x and show up here. The next check
    // covers one level further up.
    EXPECT_EQ(entryNames(root + "/inner"), before);
    EXPECT_EQ(entryNames(root), QStringList { QStringLiteral("inner") });
}

// tar lists a control character as an escape ("\001x"): the name is judged, as the local check
// judges it, and not the backslash of its escape.
TEST_F(RemoteFolderTest, NamesBeginningWithAControlCharacterAreExtractedAsLocally)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "inner" }, {});
    // A hex escape runs on through every hex digit that follows. Here "n" and "[" end it, but a
    // name starting with a letter from a to f would be swallowed into the escape.
    const QStringList names { QStringLiteral("\x01name"), QStringLiteral("\ttab"), QStringLiteral("\x1b[1m") };
    makeArchive(root + "/inner/control.tar.gz", QStringLiteral("tar.gz"), names);
    makeArchive(root + "/inner/back.tar.gz", QStringLiteral("tar.gz"), { QStringLiteral("\\etc\\x") });
    giveToUser(root, f.passwordUser);

    awaitTask(manager->extractArchive(at("inner/control.tar.gz"), false));
    for (const QString &name : names)
        EXPECT_EQ(readTestFile(root + "/inner/control/" + name), name.toUtf8()) << name.toStdString();
    // A real backslash still reads as a separator.
    EXPECT_EQ(failureText(manager->extractArchive(at("inner/back.tar.gz"), false)), message(Kind::unsafeArchive));
}

TEST_F(RemoteFolderTest, ZipCreationChecksItsItemsBeforeSendingAnything)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "a", "b" }, { "a/one.txt", "b/two.txt" });

    // An empty selection is refused as an address error. Items from two folders are refused with
    // the archive's path in the message, not that of the item outside its folder.
    EXPECT_EQ(failureText(manager->createZip(at("a/out.zip"), {})), message(Kind::invalidAddress));
    EXPECT_EQ(failureText(manager->createZip(at("a/out.zip"), { at("a/one.txt"), at("b/two.txt") })),
        message(Kind::unsupportedRemoteItem, root + "/a/out.zip"));
    EXPECT_FALSE(QFileInfo::exists(root + "/a/out.zip"));
}

TEST_F(RemoteTest, AServerWithoutToolsSaysSo)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    // The scripts' own words (cd, printf, command -v) are the shell's; no program is found.
    ASSERT_TRUE(server.start(0, QStringLiteral("SetEnv PATH=/nonexistent"))) << server.log().toStdString();
    makeManager();
    // Kept beyond the connect call, because the addresses below are built from it and so lead to
    // the session on this server's port.
    const SFTPConnectionRequest request = passwordRequest(f, server.port());
    awaitTask(manager->connect(request));
    auto folder = writableFolder(f.passwordUserHome, f.passwordUser);
    makeArchive(folder->path() + "/site.zip", QStringLiteral("zip"), { QStringLiteral("index.html") });
    writeTestFile(folder->path() + "/page.txt", "page");
    giveToUser(folder->path(), f.passwordUser);
    const auto at
        = [&](const QString &name) { return SFTPConnectionManager::remoteURL(request, folder->path() + '/' + name); };

    // Extraction has an error kind of its own for a missing tool, while zip creation reports its
    // general failure. Neither may leave a target or a partial archive beside the two original
    // files.
    EXPECT_EQ(failureText(manager->extractArchive(at("site.zip"), false)), message(Kind::remoteArchiveToolUnavailable));
    EXPECT_EQ(failureText(manager->createZip(at("out.zip"), { at("page.txt") })), message(Kind::remoteArchiveFailed));
    QStringList left = entryNames(folder->path());
    left.sort();
    EXPECT_EQ(left, (QStringList { QStringLiteral("page.txt"), QStringLiteral("site.zip") }));
}

TEST_F(RemoteFolderTest, AZipOfAFolderOfManyFilesIsPackedAndLeavesNothingElse)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // zip's line per entry for these would be some 5 MB of output, past the command channel's limit.
    constexpr int files = 60000;
    const QString folder = root + QStringLiteral("/many");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The long stem makes the output large: with "many/" in front and up to five digits behind, a
    // path reaches 58 characters. The number keeps the names apart.
    const QString stem = QString(48, QLatin1Char('n'));
    for (int i = 0; i < files; ++i) {
        // The file object closes at the end of each turn, so the loop never holds more than one
        // descriptor.
        QFile file(folder + QLatin1Char('/') + stem + QString::number(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    giveToUser(root, f.passwordUser);

    awaitTask(manager->createZip(at("bundle.zip"), { at("many") }));
    // The extra entry is the folder "many/" itself.
    EXPECT_EQ(zipEntries(root + QStringLiteral("/bundle.zip")).size(), files + 1);
    EXPECT_EQ(entryNames(root), (QStringList { QStringLiteral("bundle.zip"), QStringLiteral("many") }));
}
