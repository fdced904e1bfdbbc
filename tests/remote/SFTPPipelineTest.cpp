#include "RemoteTestSupport.h"

#include "remote/SSHConnection.h"

#include <QCoroFuture>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The folder listings and small-file uploads that keep many requests in flight, on the shared
// server (a second SFTP channel) and on one that allows a single session per connection, where
// the same calls go one by one.
class PipelineTest : public RemoteFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        const std::optional<SFTPFixtures> found = sftpFixtures();
        if (!found || !GetParam())
            return;
        server = std::make_unique<PrivateSSHServer>(*found);
        ASSERT_TRUE(server->start(0, QStringLiteral("MaxSessions 1"))) << server->log().toStdString();
    }

    int port() const { return server ? server->port() : 0; }

    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    std::unique_ptr<PrivateSSHServer> server;
    TempTree tree;
};

QCoro::Task<bool> awaited(QFuture<bool> future)
{
    co_return co_await future;
}

QStringList namesOf(const QList<SFTPRemoteItem> &items)
{
    QStringList names;
    for (const SFTPRemoteItem &item : items)
        names << item.name;
    names.sort();
    return names;
}

} // namespace

TEST_P(PipelineTest, ManyFoldersListTogetherAsEachDoesAlone)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f, port());
    QStringList many;
    for (int i = 0; i < 250; ++i)
        many << QStringLiteral("many/file %1.txt").arg(i, 3, 10, QLatin1Char('0'));
    layOut(
        { "one", "one/inner", "empty", "many" }, many + QStringList { "one/a.txt", "one/.hidden", "one/inner/b.txt" });

    // More folders than are open at once, some of them twice: each listing lands in its place.
    QList<QUrl> folders;
    for (int round = 0; round < 20; ++round)
        folders << at("one") << at("empty") << at("many");
    const QList<QList<SFTPRemoteItem>> listings = awaitTask(manager->listDirectories(folders, false));
    ASSERT_EQ(listings.size(), folders.size());
    for (qsizetype index = 0; index < folders.size(); ++index)
        EXPECT_EQ(listings[index], awaitTask(manager->listDirectory(folders[index], false))) << index;
    EXPECT_EQ(namesOf(listings[0]), (QStringList { "a.txt", "inner" }));
    EXPECT_EQ(listings[2].size(), 250);
    EXPECT_EQ(namesOf(awaitTask(manager->listDirectories({ at("one") }, true)).first()),
        (QStringList { ".hidden", "a.txt", "inner" }));

    // A missing folder fails the call with its own name, and the next call works again.
    EXPECT_EQ(failureText(manager->listDirectories({ at("one"), at("gone"), at("many") }, false)),
        "The folder " + root + "/gone could not be read: No such file or folder.");
    EXPECT_EQ(awaitTask(manager->listDirectories({ at("many") }, false)).first().size(), 250);
}

TEST_P(PipelineTest, AFolderOfSmallFilesArrivesWholeWithItsModes)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connect(f, port());
    // Around the one-write limit, empty, and more files than one batch holds.
    const QList<qint64> sizes { 0, 1, sftpMaximumWriteChunk - 1, sftpMaximumWriteChunk, sftpMaximumWriteChunk + 1 };
    for (qsizetype i = 0; i < sizes.size(); ++i)
        tree.writeFile(QStringLiteral("up/sized-%1").arg(i), patterned(sizes[i]));
    for (int i = 0; i < 600; ++i)
        tree.writeFile(QStringLiteral("up/small/%1.txt").arg(i), QByteArray::number(i).repeated(i % 7 + 1));
    tree.writeFile("up/private.txt", "p");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("up/private.txt")).constData(), 0600), 0);
    tree.writeFile("up/run.sh", "r");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("up/run.sh")).constData(), 0755), 0);

    awaitTask(manager->uploadItem(local("up"), at("up")));
    for (qsizetype i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(readTestFile(root + QStringLiteral("/up/sized-%1").arg(i)), patterned(sizes[i])) << sizes[i];
    EXPECT_EQ(entryNames(root + "/up/small").size(), 600);
    for (int i : { 0, 1, 299, 599 })
        EXPECT_EQ(
            readTestFile(root + QStringLiteral("/up/small/%1.txt").arg(i)), QByteArray::number(i).repeated(i % 7 + 1));
    EXPECT_EQ(permissionBits(root + "/up/private.txt"), 0600u);
    EXPECT_EQ(permissionBits(root + "/up/run.sh"), 0755u);

    // A file the server refuses in the middle of a batch fails the call with its name, once the
    // others' answers are in: none is left half-written, and the connection serves the next call.
    const SFTPConnectionManager::Session live = awaitTask(manager->session(at("")));
    std::vector<SFTPPipeline::NewFile> files;
    for (const QString name : { "first.txt", "gone/middle.txt", "last.txt" })
        files.push_back({ QFile::encodeName(root + "/" + name), 0644, name.toUtf8() });
    EXPECT_EQ(failureText(awaited(live.client->createFiles(files))),
        "The file " + root + "/gone/middle.txt could not be created: No such file or folder.");
    EXPECT_EQ(readTestFile(root + "/first.txt"), QByteArray("first.txt"));
    // One by one, the call ends at the failure; in flight, the last file was begun before it.
    const QByteArray last = readTestFile(root + "/last.txt");
    EXPECT_TRUE(last == "last.txt" || last == "<missing>") << last.toStdString();
    EXPECT_EQ(awaitTask(manager->listDirectories({ at("up") }, false)).first().size(), 8);
}

INSTANTIATE_TEST_SUITE_P(Servers, PipelineTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "OneSessionOnly" : "Shared"; });
