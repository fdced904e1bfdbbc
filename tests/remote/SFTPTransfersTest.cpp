/*
 * Uploads, downloads, replaces and moves items through the manager against a real SFTP server,
 * then checks the outcome on disk. The server's files are reached by their local path under
 * `root`, so a test can prepare or inspect them without going through the session it tests. Remote
 * items are addressed with `at`, local ones with `local`, which points into the test's own tree.
 * Tests of failures compare the folder listings as well as the error, since a hidden sidecar left
 * behind would show up there. The last tests use a private server, so that cutting or pausing its
 * connections disturbs nobody else's.
 */
#include "RemoteTestSupport.h"

#include "operations/SFTPTransferJob.h"
#include "platform/AppPaths.h"
#include "remote/SFTPConnectionError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The system's own wording for EEXIST. Uploads and downloads are both expected to fail with
// exactly this text when the target name is taken.
const QString fileExistsText = QString::fromLocal8Bit(std::strerror(EEXIST));

} // namespace

// Adds a local side to the remote folder: GoogleTest builds the fixture anew for each test, so a
// test can assert the exact listing of `tree`.
class RemoteTransfersTest : public RemoteFolderTest {
protected:
    // The moves below pass an empty `relative` to mean the tree's own folder, into which the item
    // goes under its own name.
    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    TempTree tree;
};

TEST_F(RemoteTransfersTest, FilesOfEdgeSizesRoundTripIntact)
{
    // Brings `f` into scope, which `connect` needs.
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Empty; one byte past OpenSSH's largest write; exactly one read request; several chunks
    // with a ragged end.
    for (const qint64 size : { qint64(0), qint64(261'121), qint64(262'144), qint64(3 * 262'144 + 5) }) {
        SCOPED_TRACE(size);
        // The size in the name gives each round targets of its own; a name still taken from the
        // round before would make the transfer fail.
        const QString name = QStringLiteral("file-%1.bin").arg(size);
        const QByteArray contents = patterned(size);
        tree.writeFile(name, contents);

        awaitTask(manager->uploadItem(local(name), at(name)));
        // Read straight from the server's disk, so that a fault in the upload cannot be hidden by
        // a matching one in the download.
        EXPECT_EQ(readTestFile(root + "/" + name), contents);
        // Comes back under another name because the original still holds `name` in the tree.
        awaitTask(manager->downloadItem(at(name), local("back-" + name)));
        EXPECT_EQ(tree.read("back-" + name), contents);
    }
    // Nothing but the finished files, on either side: the sidecars were renamed into place.
    EXPECT_EQ(entryNames(root).filter(QStringLiteral("corvalent")), QStringList());
    EXPECT_EQ(entryNames(tree.path()).filter(QStringLiteral("corvalent")), QStringList());
}

TEST_F(RemoteTransfersTest, OneGibibyteGoesUpAndDownIntact)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // 1 << 30 is 1,073,741,824 bytes. The digest taken while writing stands in for the contents,
    // which are never compared byte by byte here.
    const QByteArray digest = writeLargeFile(tree.path("big.bin"), qint64(1) << 30);
    awaitTask(manager->uploadItem(local("big.bin"), at("big.bin")));
    EXPECT_EQ(digestOf(root + "/big.bin"), digest);
    // Frees the name for the download, and makes sure the last digest is that of the downloaded
    // file rather than of the original.
    ASSERT_TRUE(QFile::remove(tree.path("big.bin")));
    awaitTask(manager->downloadItem(at("big.bin"), local("big.bin")));
    EXPECT_EQ(digestOf(tree.path("big.bin")), digest);
}

TEST_F(RemoteTransfersTest, NamesOfTheFullLengthTravelBothWays)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // 255 bytes: the sidecars beside them must shorten the name part to stay valid names.
    const QString name = QString(127, QChar(0xE9)) + QLatin1Char('z');
    // The limit counts bytes, not characters: U+00E9 takes two bytes in UTF-8, so 127 of them and
    // the one-byte "z" make 254 + 1 = 255 from only 128 characters.
    ASSERT_EQ(name.toUtf8().size(), 255);
    tree.writeFile(name, "long name");
    awaitTask(manager->uploadItem(local(name), at(name)));
    EXPECT_EQ(readTestFile(root + "/" + name), QByteArray("long name"));
    tree.writeFile("replacement", "replaced");
    // A replacement needs two hidden names beside the file, one for the upload and one for the
    // backup, so both must be shortened.
    awaitTask(manager->replaceFile(local("replacement"), at(name)));
    EXPECT_EQ(readTestFile(root + "/" + name), QByteArray("replaced"));
    ASSERT_TRUE(QFile::remove(tree.path(name)));
    awaitTask(manager->downloadItem(at(name), local(name)));
    EXPECT_EQ(tree.read(name), QByteArray("replaced"));
    EXPECT_EQ(entryNames(root), QStringList { name });
    EXPECT_EQ(entryNames(tree.path()), QStringList({ "replacement", name }));
}

TEST_F(RemoteTransfersTest, FoldersTravelWholeOrNotAtAll)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    tree.writeFile("up/a.txt", "a");
    tree.writeFile("up/.hidden", "h");
    tree.writeFile("up/deep/b.txt", "b");
    awaitTask(manager->uploadItem(local("up"), at("up")));
    // The whole listing is compared, so a sidecar of the folder left beside it would fail here
    // too.
    EXPECT_EQ(entryNames(root), QStringList { "up" });
    EXPECT_EQ(readTestFile(root + "/up/deep/b.txt"), QByteArray("b"));
    EXPECT_EQ(readTestFile(root + "/up/.hidden"), QByteArray("h"));

    awaitTask(manager->downloadItem(at("up"), local("down")));
    EXPECT_EQ(tree.read("down/deep/b.txt"), QByteArray("b"));
    EXPECT_EQ(tree.read("down/.hidden"), QByteArray("h"));

    // A local item without content (a socket) fails the folder: nothing stays on the server.
    tree.writeFile("bad/one.txt", "1");
    tree.writeFile("bad/two.txt", "2");
    const SocketFile socket(tree.path("bad/socket"));
    // The message must carry the local path of the socket itself, not that of the folder being
    // uploaded.
    EXPECT_EQ(failureText(manager->uploadItem(local("bad"), at("bad"))),
        SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, tree.path("bad/socket")).message());
    EXPECT_EQ(entryNames(root), QStringList { "up" });

    // A link on the server fails the download: no target and no sidecar.
    layOut({ "linked" }, { "linked/file.txt" }, { { "linked/link", "file.txt" } });
    EXPECT_EQ(failureText(manager->downloadItem(at("linked"), local("out/linked"))),
        SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, root + "/linked/link").message());
    EXPECT_EQ(entryNames(tree.path("out")), QStringList());
}

TEST_F(RemoteTransfersTest, ExistingTargetsAreNeverOverwritten)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // `layOut` fills each file with its own relative path, so "taken.txt" holds the text
    // "taken.txt". The checks for untouched files rely on that.
    layOut({}, { "remote.txt", "taken.txt" });
    tree.writeFile("mine.txt", "mine");

    // A dangling link counts as existing; it stays as it was.
    tree.makeLink("dangling", "nowhere");
    EXPECT_EQ(failureText(manager->downloadItem(at("remote.txt"), local("dangling"))), fileExistsText);
    // The link was made with the relative target "nowhere"; `symLinkTarget` gives it as an
    // absolute path, resolved against the link's folder.
    EXPECT_EQ(QFileInfo(tree.path("dangling")).symLinkTarget(), tree.path("nowhere"));
    EXPECT_EQ(failureText(manager->downloadItem(at("remote.txt"), local("mine.txt"))), fileExistsText);
    EXPECT_EQ(tree.read("mine.txt"), QByteArray("mine"));

    EXPECT_EQ(failureText(manager->uploadItem(local("mine.txt"), at("taken.txt"))), fileExistsText);
    EXPECT_EQ(readTestFile(root + "/taken.txt"), QByteArray("taken.txt"));
    EXPECT_EQ(entryNames(tree.path()), QStringList({ "dangling", "mine.txt" }));
    EXPECT_EQ(entryNames(root), QStringList({ "remote.txt", "taken.txt" }));
}

TEST_F(RemoteTransfersTest, ReplacingKeepsTheModeAndRestoresTheOldFileOnFailure)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "folder" }, { "tool.sh", "kept.txt" });
    // Execute bits that "new.txt" is not given here, so finding them after the replacement shows
    // that the old file's mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/tool.sh").constData(), 0755), 0);
    tree.writeFile("new.txt", "new contents");

    awaitTask(manager->replaceFile(local("new.txt"), at("tool.sh")));
    EXPECT_EQ(readTestFile(root + "/tool.sh"), QByteArray("new contents"));
    EXPECT_EQ(permissionBits(root + "/tool.sh"), 0755u);

    // Replacing needs a file to replace: a missing target is an error, and the listing below shows
    // that "gone.txt" was not created either.
    EXPECT_FALSE(failureText(manager->replaceFile(local("new.txt"), at("gone.txt"))).isEmpty());
    // A folder is refused, not hidden under a backup name.
    EXPECT_FALSE(failureText(manager->replaceFile(local("new.txt"), at("folder"))).isEmpty());
    EXPECT_TRUE(QFileInfo(root + "/folder").isDir());
    EXPECT_EQ(entryNames(root), QStringList({ "folder", "kept.txt", "tool.sh" }));

    // The upload sidecar vanishes just before it would be renamed into place: the final rename
    // fails on the server, and the old file comes back from its backup.
    manager->setReplaceRenameObserver([](const QString &from, const QString &) {
        // Only the rename out of the upload sidecar is sabotaged. The earlier one, which moves the
        // old file to its backup name, passes untouched, so there is a backup to restore.
        if (from.contains(QStringLiteral(".corvalent-upload-")))
            QFile::remove(from);
    });
    // The error names the file, not the hidden upload.
    EXPECT_EQ(failureText(manager->replaceFile(local("new.txt"), at("kept.txt"))),
        QStringLiteral("%1/kept.txt could not be replaced: No such file or folder.").arg(root));
    EXPECT_EQ(readTestFile(root + "/kept.txt"), QByteArray("kept.txt"));
    EXPECT_EQ(entryNames(root), QStringList({ "folder", "kept.txt", "tool.sh" }));
}

// A move down from the server removes the source only once the download is whole: a file the
// server cannot read, alone or inside a folder, leaves the server's items as they were and nothing
// here.
TEST_F(RemoteTransfersTest, ADownloadMoveThatFailsKeepsItsSource)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "box" }, { "locked.txt", "box/fine.txt", "box/locked.txt" });
    for (const char *name : { "locked.txt", "box/locked.txt" })
        ASSERT_EQ(::chmod(QFile::encodeName(root + "/" + name).constData(), 0), 0);
    // One round moves the unreadable file alone, the other a folder in which it lies next to a
    // readable one.
    for (const char *name : { "locked.txt", "box" }) {
        SCOPED_TRACE(name);
        // The `true` asks for a move, so a success would also remove the item from the server.
        EXPECT_FALSE(failureText(transferSFTPItem(at(name), local(""), true, *manager)).isEmpty());
        EXPECT_EQ(entryNames(root), QStringList({ "box", "locked.txt" }));
        // "fine.txt" could be read, yet it must stay as well: nothing of the folder is removed
        // while part of it is missing here.
        EXPECT_EQ(entryNames(root + "/box"), QStringList({ "fine.txt", "locked.txt" }));
        EXPECT_EQ(entryNames(tree.path()), QStringList());
    }
    // The same move now succeeds and removes its source, which shows that the unreadable file was
    // what stopped it. The "locked.txt" beside the folder keeps mode 0 and stays.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/box/locked.txt").constData(), 0644), 0);
    EXPECT_EQ(failureText(transferSFTPItem(at("box"), local(""), true, *manager)), QString());
    EXPECT_EQ(entryNames(root), QStringList({ "locked.txt" }));
    EXPECT_EQ(readTestFile(tree.path("box/fine.txt")), QByteArray("box/fine.txt"));
}

TEST_F(RemoteTransfersTest, TemporaryCopiesGetFoldersOfTheirOwn)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({}, { "report.pdf" });
    const QUrl first = awaitTask(manager->downloadToTemporaryLocation(at("report.pdf")));
    const QUrl second = awaitTask(manager->downloadToTemporaryLocation(at("report.pdf")));
    const QString base = AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP"));
    // A UUID in upper case without braces, the name expected of each copy's folder.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const QUrl &copy : { first, second }) {
        const QFileInfo info(copy.toLocalFile());
        EXPECT_EQ(info.fileName(), QStringLiteral("report.pdf"));
        // The copy lies exactly one folder below `base`, and that folder is its own: two copies of
        // one item keep the same file name without colliding.
        EXPECT_EQ(QFileInfo(info.path()).path(), base);
        EXPECT_TRUE(shape.match(QFileInfo(info.path()).fileName()).hasMatch()) << info.path().toStdString();
        EXPECT_EQ(readTestFile(copy.toLocalFile()), QByteArray("report.pdf"));
        EXPECT_EQ(permissionBits(copy.toLocalFile()), 0600u);
    }
    EXPECT_NE(QFileInfo(first.toLocalFile()).path(), QFileInfo(second.toLocalFile()).path());

    // A failed fetch leaves no folder behind.
    EXPECT_FALSE(failureText(manager->downloadToTemporaryLocation(at("missing.pdf"))).isEmpty());
    // The two are the folders of `first` and `second`, so the count holds only if `base` was empty
    // when the test began.
    EXPECT_EQ(entryNames(base).size(), 2);
}

// An upload keeps the local file's permission bits (the server's umask applies, 022 here), as
// OpenSSH's own client does: a private file stays private, a program stays runnable. A file alone
// and a folder's files, small ones (sent together) and large ones (streamed), alike.
TEST_F(RemoteTransfersTest, UploadsKeepTheLocalPermissionBits)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // 786,437 bytes, for the streamed path; the short texts below take the path of files sent
    // together.
    const QByteArray large = patterned(3 * 262'144 + 5);
    const QList<std::tuple<QString, QByteArray, unsigned>> files
        = { { "private.txt", "secret", 0600u }, { "tool.sh", "#!/bin/sh\n", 0755u },
              { "folder/private.txt", "secret", 0600u }, { "folder/tool.sh", "#!/bin/sh\n", 0755u },
              { "folder/private.bin", large, 0600u }, { "folder/tool.bin", large, 0755u } };
    for (const auto &[name, contents, mode] : files) {
        tree.writeFile(name, contents);
        // Set explicitly, since the mode a new file gets depends on the umask of the test process.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path(name)).constData(), mode), 0);
    }
    // Three uploads cover all six files: the folder brings the last four.
    for (const char *item : { "private.txt", "tool.sh", "folder" })
        awaitTask(manager->uploadItem(local(item), at(item)));
    for (const auto &[name, contents, mode] : files) {
        // A umask of 022 takes away only write access for group and others, which neither mode
        // grants: 0755 stays 0755 and 0600 stays 0600.
        EXPECT_EQ(permissionBits(root + "/" + name), mode) << name.toStdString();
        EXPECT_EQ(readTestFile(root + "/" + name), contents) << name.toStdString();
    }
}

// Runs transfers against a server of the test's own and breaks the connection midway. Call
// `startPrivate` first, then hand a transfer to `interrupted`.
class RemoteTransferFailureTest : public RemoteTransfersTest {
protected:
    // Gives void because a failed `ASSERT_TRUE` returns from the function it stands in. `limits`
    // lets a test shorten the time limits to keep its waits short.
    void startPrivate(const SFTPFixtures &f, SFTPTimeLimits limits = {})
    {
        server = std::make_unique<PrivateSSHServer>(f);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        connect(f, server->port(), limits);
    }

    // Runs `transfer` until `started` holds, then does `interrupt`; gives the transfer's error.
    QString interrupted(
        QCoro::Task<void> transfer, const std::function<bool()> &started, const std::function<void()> &interrupt)
    {
        const BackgroundTransfer running(std::move(transfer));
        // Also stops waiting when the transfer ends early, so that the next check reports it at
        // once instead of after 30 seconds.
        EXPECT_TRUE(waitUntil([&] { return running.finished || started(); }, 30000));
        EXPECT_FALSE(running.finished) << "the transfer ended before it could be interrupted";
        interrupt();
        EXPECT_TRUE(waitUntil([&] { return running.finished; }, 30000));
        // Empty if the transfer succeeded after all, which is why callers check for a text.
        return running.failure;
    }

    std::unique_ptr<PrivateSSHServer> server;
};

TEST_F(RemoteTransferFailureTest, AKilledServerLeavesNothingUnderTheFinalNames)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    startPrivate(f);
    // 512 MiB, large enough for the transfer to be still running when the interruption comes.
    writeLargeFile(root + "/big.bin", qint64(512) << 20);
    // The test wrote the file itself, so the folder is handed to the user whom the session signs
    // in as.
    giveToUser(root, f.passwordUser);

    // Bytes in the hidden download file prove that data is flowing, so the cut falls in the middle
    // of the contents.
    const QString down = interrupted(
        manager->downloadItem(at("big.bin"), local("big.bin")),
        [&] { return sizeOf(entryContaining(tree.path(), ".download")) > 0; }, [&] { server->killConnections(); });
    EXPECT_FALSE(down.isEmpty());
    EXPECT_EQ(entryNames(tree.path()), QStringList());

    writeLargeFile(tree.path("up.bin"), qint64(512) << 20);
    // Uses the same manager after its connections were killed, so this upload depends on a new
    // connection being opened.
    const QString up = interrupted(
        manager->uploadItem(local("up.bin"), at("up.bin")),
        [&] { return sizeOf(entryContaining(root, ".corvalent-upload-")) > 0; }, [&] { server->killConnections(); });
    EXPECT_FALSE(up.isEmpty());
    // Only the final name is checked: with the link gone, the hidden upload may still lie on the
    // server.
    EXPECT_FALSE(QFileInfo::exists(root + "/up.bin"));
}

TEST_F(RemoteTransferFailureTest, AStalledServerEndsTheTransferWithTheTimeOut)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    SFTPTimeLimits limits;
    // A silent server should be noticed after roughly 500 ms plus the 1 s given to the probe, far
    // within the 30 seconds `interrupted` waits.
    limits.keepAliveInterval = 500ms;
    limits.keepAliveProbe = 1s;
    startPrivate(f, limits);
    writeLargeFile(root + "/big.bin", qint64(512) << 20);
    giveToUser(root, f.passwordUser);

    // Pausing leaves the connection open, so no closed link ends the transfer; a time limit has
    // to.
    const QString failure = interrupted(
        manager->downloadItem(at("big.bin"), local("big.bin")),
        [&] { return sizeOf(entryContaining(tree.path(), ".download")) > 0; }, [&] { server->pauseConnections(); });
    server->resumeConnections();
    EXPECT_EQ(failure, timedOutText);
    EXPECT_EQ(entryNames(tree.path()), QStringList());
}
