// Names on the server that are not UTF-8, through the real loopback server: every call must send
// the very bytes the server listed, and a download or upload must keep them on the other side.
// Names are made and checked as raw bytes: a QString round trip would lose what is tested.
#include "RemoteTestSupport.h"

#include "core/FileItem.h"
#include "core/SFTPAddress.h"
#include "platform/NativeNames.h"
#include "platform/PathNames.h"

#include <QProcess>

#include <filesystem>

namespace {

const QByteArray latinName = "caf\xe9 \xff.txt";
const QByteArray folderName = "dossier \xfe";
const QByteArray innerName = "\xff\xfe inner";

} // namespace

class SFTPRawNamesTest : public RemoteFolderTest {
protected:
    QUrl remote(const QByteArray &relative) const { return at(NativeNames::decode(relative)); }
    QByteArray localBytes(const QByteArray &relative) const { return QFile::encodeName(tree.path()) + '/' + relative; }
    QUrl local(const QByteArray &relative) const
    {
        return QUrl::fromLocalFile(NativeNames::decode(localBytes(relative)));
    }

    TempTree tree;
};

TEST_F(SFTPRawNamesTest, ListedWithTheirBytesAndFoundAgain)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOutRaw(latinName, "latin");
    layOutRaw(folderName, {}, true);

    const QList<SFTPRemoteItem> entries = awaitTask(manager->listDirectory(at({}), true));
    ASSERT_EQ(entries.size(), 2);
    for (const SFTPRemoteItem &entry : entries) {
        const QByteArray bytes = NativeNames::encode(entry.name);
        ASSERT_TRUE(bytes == latinName || bytes == folderName) << bytes.toHex().toStdString();
        // The location keeps the bytes percent-encoded and names the same entry again.
        EXPECT_EQ(NativeNames::encode(SFTPAddress::serverPath(entry.url)), rootBytes(bytes));
        EXPECT_EQ(entry.url, remote(bytes));
        EXPECT_EQ(awaitTask(manager->remoteItem(entry.url)), entry);
        EXPECT_TRUE(awaitTask(manager->itemExists(entry.url)));

        // The pane's record shows U+FFFD and keeps the bytes.
        const FileItem item = FileItem::remote(entry.url, entry.name, entry.isDirectory, entry.isSymbolicLink,
            entry.size, entry.modificationDate, entry.permissions);
        EXPECT_EQ(item.nameBytes(), bytes);
        EXPECT_TRUE(item.name.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(NativeNames::encode(item.path()), rootBytes(bytes));
        EXPECT_EQ(item.url(), entry.url);
    }
    EXPECT_EQ(awaitTask(manager->remoteItem(remote(latinName))).size, 5);
}

TEST_F(SFTPRawNamesTest, RenamedDownloadedUploadedAndRemoved)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOutRaw(latinName, "latin");
    layOutRaw(folderName, {}, true);
    layOutRaw(folderName + '/' + innerName, "inner");

    // A rename on the server, from one such name to another.
    const QByteArray renamed = "renamed \xfe.txt";
    awaitTask(manager->moveItem(remote(latinName), remote(renamed)));
    EXPECT_EQ(readRawFile(rootBytes(renamed)), QByteArray("latin"));
    EXPECT_FALSE(rawPathExists(rootBytes(latinName)));
    // A free name beside one that is taken.
    EXPECT_EQ(awaitTask(manager->uniqueChildURL(at({}), NativeNames::decode(renamed))), remote("renamed \xfe 2.txt"));

    // Downloads: a file and a folder, each name kept byte for byte here.
    awaitTask(manager->downloadItem(remote(renamed), local(renamed)));
    EXPECT_EQ(readRawFile(localBytes(renamed)), QByteArray("latin"));
    awaitTask(manager->downloadItem(remote(folderName), local(folderName)));
    EXPECT_EQ(readRawFile(localBytes(folderName + '/' + innerName)), QByteArray("inner"));
    const QUrl temporary = awaitTask(manager->downloadToTemporaryLocation(remote(renamed)));
    EXPECT_EQ(NativeNames::encode(PathNames::lastComponent(temporary.toLocalFile())), renamed);
    EXPECT_EQ(readRawFile(NativeNames::encode(temporary.toLocalFile())), QByteArray("latin"));
    std::filesystem::remove_all(NativeNames::encode(PathNames::parent(temporary.toLocalFile())).toStdString());

    // Uploads back under new names, a folder with its raw-named file included.
    awaitTask(manager->uploadItem(local(renamed), remote("up \xff.txt")));
    EXPECT_EQ(readRawFile(rootBytes("up \xff.txt")), QByteArray("latin"));
    awaitTask(manager->uploadItem(local(folderName), remote("up \xfd")));
    EXPECT_EQ(readRawFile(rootBytes(QByteArray("up \xfd/") + innerName)), QByteArray("inner"));
    // The replacement of a file goes through sidecars named from the bytes too.
    ASSERT_EQ(::unlink(localBytes(renamed).constData()), 0);
    tree.writeFile(QStringLiteral("new contents"), "replaced");
    awaitTask(manager->replaceFile(QUrl::fromLocalFile(tree.path(QStringLiteral("new contents"))), remote(renamed)));
    EXPECT_EQ(readRawFile(rootBytes(renamed)), QByteArray("replaced"));

    // Removal: a file and a folder whose contents hold such names.
    awaitTask(manager->removeItem(remote(renamed)));
    awaitTask(manager->removeItem(remote(folderName)));
    EXPECT_FALSE(rawPathExists(rootBytes(renamed)));
    EXPECT_FALSE(rawPathExists(rootBytes(folderName)));
    EXPECT_EQ(entryNames(root).filter(QStringLiteral("corvalent")), QStringList());
}

TEST_F(SFTPRawNamesTest, ArchivesArePackedAndUnpackedInTheirFolder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f);
    layOutRaw(folderName, {}, true);
    layOutRaw(folderName + '/' + innerName, "inner");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('in.txt', 'in')"),
            root + QStringLiteral("/pack.zip") });
    ASSERT_TRUE(python.waitForFinished(20'000));
    ASSERT_EQ(python.exitCode(), 0);
    ASSERT_EQ(::rename(rootBytes("pack.zip").constData(), rootBytes(folderName + "/pack.zip").constData()), 0);
    giveToUser(root, f.passwordUser);

    awaitTask(manager->extractArchive(remote(folderName + "/pack.zip"), false));
    EXPECT_EQ(readRawFile(rootBytes(folderName + "/pack/in.txt")), QByteArray("in"));

    awaitTask(manager->createZip(remote(folderName + "/bundle.zip"), { remote(folderName + '/' + innerName) }));
    QProcess listing;
    listing.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import io, sys, zipfile\nz = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
                           "sys.stdout.buffer.write(z.read(z.namelist()[0]))") });
    ASSERT_TRUE(listing.waitForStarted());
    listing.write(readRawFile(rootBytes(folderName + "/bundle.zip")));
    listing.closeWriteChannel();
    ASSERT_TRUE(listing.waitForFinished(20'000));
    EXPECT_EQ(listing.readAllStandardOutput(), QByteArray("inner"));
}
