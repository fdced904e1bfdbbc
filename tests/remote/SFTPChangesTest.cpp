/*
 * Changes files through a connected manager and then checks the result on disk, as the server's
 * folder is also reachable locally. Each test connects first, because that creates the folder and
 * sets its path, and then lays out its files. Items are named by URL for the manager and by plain
 * path for the checks. Refused calls are judged both by their error and by what they left
 * untouched.
 */
#include "RemoteTestSupport.h"

#include "remote/SFTPConnectionError.h"

#include <QDir>
#include <QFileInfo>

TEST_F(RemoteFolderTest, NewFoldersAndFilesNeverReplaceWhatExists)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Each laid-out file contains its own relative name, which is how later checks tell whose
    // contents they read.
    layOut({}, { "kept.txt" });

    awaitTask(manager->createDirectory(at("new")));
    EXPECT_TRUE(QFileInfo(root + "/new").isDir());
    EXPECT_FALSE(failureText(manager->createDirectory(at("new"))).isEmpty());
    // A missing parent is an error and is not created on the way.
    EXPECT_FALSE(failureText(manager->createDirectory(at("missing/child"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));

    awaitTask(manager->createFile(at("empty.txt"), {}));
    // A file that could not be opened would read as "<missing>", so equality with empty bytes also
    // proves that it exists.
    EXPECT_EQ(readTestFile(root + "/empty.txt"), QByteArray());
    // More than one write message's worth: sent in pieces the server accepts.
    QByteArray large(600'000, '\0');
    // The first term repeats every 256 bytes; the second shifts the pattern every 1000, so
    // misplaced pieces show. Offsets 0 and 256 both give 0, but offset 1024 gives 7168 + 1, which
    // is 1 in a byte.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 1000);
    awaitTask(manager->createFile(at("large.bin"), large));
    EXPECT_EQ(readTestFile(root + "/large.bin"), large);

    EXPECT_FALSE(failureText(manager->createFile(at("kept.txt"), "replaced")).isEmpty());
    EXPECT_EQ(readTestFile(root + "/kept.txt"), QByteArray("kept.txt"));
}

TEST_F(RemoteFolderTest, MovesRenameOnOneServerOnly)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "to" }, { "a.txt", "b.txt" });

    awaitTask(manager->moveItem(at("a.txt"), at("to/renamed.txt")));
    // The contents are still the old name, which shows that the file itself was moved.
    EXPECT_EQ(readTestFile(root + "/to/renamed.txt"), QByteArray("a.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/a.txt"));

    // OpenSSH refuses to rename onto an existing name; nothing is lost.
    EXPECT_FALSE(failureText(manager->moveItem(at("b.txt"), at("to/renamed.txt"))).isEmpty());
    EXPECT_EQ(readTestFile(root + "/b.txt"), QByteArray("b.txt"));

    // Same host and path but another user, hence another session key, for which this manager has
    // made no connection.
    QUrl elsewhere = at("b.txt");
    elsewhere.setUserName(f.keyUser);
    EXPECT_EQ(failureText(manager->moveItem(at("b.txt"), elsewhere)),
        SFTPConnectionError(SFTPConnectionError::Kind::connectionExpired).message());
    EXPECT_TRUE(QFileInfo::exists(root + "/b.txt"));
}

TEST_F(RemoteFolderTest, RemovalTakesLinksAsLinksAndFoldersWhole)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    // Both links lead to the target folder, the inner one by way of its parent. If a removal
    // followed either, keep.txt would be lost.
    layOut({ "target/inner", "tree/sub" },
        { "target/inner/keep.txt", "tree/.hidden", "tree/sub/file.txt", "doomed.txt" },
        { { "link", "target" }, { "tree/inside-link", "../target" } });

    awaitTask(manager->removeItem(at("link")));
    // isSymLink looks at the link itself, whereas exists would follow it to its target.
    EXPECT_FALSE(QFileInfo(root + "/link").isSymLink());
    awaitTask(manager->removeItem(at("tree")));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));
    EXPECT_EQ(readTestFile(root + "/target/inner/keep.txt"), QByteArray("target/inner/keep.txt"));

    EXPECT_EQ(failureText(manager->removeItem(at("nothing-here"))),
        SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, root + "/nothing-here").message());

    // By path, as the clean-up of a failed upload removes: judged without following links.
    ASSERT_TRUE(QFile::link(QStringLiteral("target"), root + "/second-link"));
    // This link was made after the layout, so its ownership has to be handed over separately.
    giveToUser(root, f.passwordUser);
    const SFTPConnectionManager::Session live = awaitTask(manager->session(at("")));
    awaitTask(manager->removeTreeAtPath(root + "/second-link", live));
    EXPECT_FALSE(QFileInfo(root + "/second-link").isSymLink());
    awaitTask(manager->removeTreeAtPath(root + "/doomed.txt", live));
    EXPECT_FALSE(QFileInfo::exists(root + "/doomed.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/target/inner/keep.txt"));
}

TEST_F(RemoteFolderTest, PermissionChangesCountItemsAndSkipLinks)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOut({ "box" }, { "box/one", "box/two", "lone" }, { { "box/link", "one" } });
    const QString box = root + "/box";

    const auto recursive = awaitTask(manager->setPermissions({ at("box") }, 0750, true));
    // The folder and its two files make 3; the skipped link is reported in the second value and
    // not counted.
    EXPECT_EQ(recursive.first, 3);
    EXPECT_EQ(recursive.second, QStringList { box + "/link: symbolic links are skipped" });
    EXPECT_EQ(permissionBits(box), 0750u);
    EXPECT_EQ(permissionBits(box + "/one"), 0750u);
    EXPECT_EQ(permissionBits(box + "/two"), 0750u);

    const auto single = awaitTask(manager->setPermissions({ at("box") }, 0755, false));
    EXPECT_EQ(single.first, 1);
    EXPECT_TRUE(single.second.isEmpty());
    EXPECT_EQ(permissionBits(box), 0755u);
    // Without recursion the file keeps the mode from the earlier call.
    EXPECT_EQ(permissionBits(box + "/one"), 0750u);

    // Only the low twelve bits go out; a missing location becomes a line and the rest goes on.
    const auto mixed = awaitTask(manager->setPermissions({ at("gone"), at("lone") }, 0100644, false));
    // Only "lone" counts, although the location before it failed.
    EXPECT_EQ(mixed.first, 1);
    EXPECT_EQ(mixed.second,
        QStringList { root + "/gone: "
            + SFTPConnectionError(SFTPConnectionError::Kind::unsupportedRemoteItem, root + "/gone").message() });
    // 0100644 has a file-type bit above the permissions; its low twelve bits are 0644.
    EXPECT_EQ(permissionBits(root + "/lone"), 0644u);
}
