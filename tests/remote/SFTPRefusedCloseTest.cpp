// Uploads to a server that refuses the close of a written file, as a server reports a full disk or
// a quota only then, or that refuses every write (support/ScriptedSFTPServer.h).
#include "RemoteTestSupport.h"

#include "operations/SFTPTransferJob.h"
#include "support/ScriptedSFTPServer.h"

#include <QDirIterator>

namespace {

const QString password = QStringLiteral("refused");

// Every entry below `folder`, hidden ones included, one a line in name order: "<relative path>:
// <contents>", "<relative path>: <size> bytes" for a large file, "<relative path>/" for a folder.
std::string treeOf(const QString &folder)
{
    QStringList lines;
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString relative = path.mid(folder.size() + 1);
        if (entries.fileInfo().isDir())
            lines << relative + QLatin1Char('/');
        else if (entries.fileInfo().size() > 100)
            lines << relative + QStringLiteral(": %1 bytes").arg(entries.fileInfo().size());
        else
            lines << relative + QStringLiteral(": ") + QString::fromUtf8(readTestFile(path));
    }
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

class RefusingServerTest : public RemoteTest {
protected:
    // Serves the folder `served` with the server's `options` and connects; files from 1 MiB on go
    // over the session and two lanes, in 1 MiB ranges.
    void serve(const QStringList &options)
    {
        server = std::make_unique<ScriptedSFTPServer>();
        ASSERT_TRUE(server->start(served.path(), password, options));
        makeManager();
        SFTPLanePolicy policy;
        policy.threshold = 1024 * 1024;
        policy.extraLanes = 2;
        policy.rangeBytes = 1024 * 1024;
        manager->setLanePolicy(policy);
        request.host = QStringLiteral("127.0.0.1");
        request.port = server->port();
        request.username = QStringLiteral("anyone");
        request.password = password;
        awaitTask(manager->connect(request));
        // Another account on the same server is another session: a move from it goes down and up.
        otherAccount = request;
        otherAccount.username = QStringLiteral("someone else");
        awaitTask(manager->connect(otherAccount));
    }

    QUrl at(const QString &name) const { return SFTPConnectionManager::remoteURL(request, QLatin1Char('/') + name); }
    QUrl fromOtherAccount(const QString &name) const
    {
        return SFTPConnectionManager::remoteURL(otherAccount, QLatin1Char('/') + name);
    }
    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(source.path(relative)); }

    TempTree served;
    TempTree source;
    std::unique_ptr<ScriptedSFTPServer> server;
    SFTPConnectionRequest request;
    SFTPConnectionRequest otherAccount;
};

// Each way a file's bytes reach the server, with its close refused and with its writes refused:
// the upload fails, and the server holds what it held before (no file under the final name, no
// hidden part, a replaced file's old bytes); an upload-move keeps its source, and so does a move
// from another session.
TEST_F(RefusingServerTest, AnUploadWhoseCloseOrWriteIsRefusedFailsAndLeavesNoName)
{
    source.writeFile(QStringLiteral("small.txt"), "small");
    source.writeFile(QStringLiteral("large.bin"), patterned((qint64(3) << 20) + 5));
    source.writeFile(QStringLiteral("folder/a.txt"), "a");
    source.writeFile(QStringLiteral("folder/deep/b.txt"), "b");
    source.writeFile(QStringLiteral("replacement.txt"), "new bytes");
    // Each way starts from the same server folder and source.
    const auto layOut = [&] {
        QDir(served.path()).removeRecursively();
        served.writeFile(QStringLiteral("existing.txt"), "old bytes");
        source.writeFile(QStringLiteral("moved.txt"), "moved");
        served.writeFile(QStringLiteral("across.txt"), "across");
    };
    layOut();
    const std::string before = treeOf(served.path());

    struct Way {
        const char *name;
        std::function<QCoro::Task<void>()> upload;
    };
    const Way ways[] = {
        { "a file", [&] { return manager->uploadItem(local(QStringLiteral("small.txt")), at("small.txt")); } },
        { "a file over lanes",
            [&] { return manager->uploadItem(local(QStringLiteral("large.bin")), at("large.bin")); } },
        { "a folder of small files",
            [&] { return manager->uploadItem(local(QStringLiteral("folder")), at("folder")); } },
        { "a replacement",
            [&] { return manager->replaceFile(local(QStringLiteral("replacement.txt")), at("existing.txt")); } },
        { "a new file with contents", [&] { return manager->createFile(at("new.txt"), "contents"); } },
        { "an upload-move",
            [&] { return transferSFTPItem(local(QStringLiteral("moved.txt")), at(QString()), true, *manager); } },
        { "a move from another session",
            [&] { return transferSFTPItem(fromOtherAccount("across.txt"), at(QString()), true, *manager); } },
    };
    for (const char *refusal : { "--refuse-close", "--refuse-write" }) {
        SCOPED_TRACE(refusal);
        serve({ QString::fromLatin1(refusal) });
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            layOut();
            const QString failure = failureText(way.upload());
            EXPECT_TRUE(failure.contains(QStringLiteral("could not be written"))) << failure.toStdString();
            EXPECT_EQ(treeOf(served.path()), before);
            EXPECT_EQ(source.read(QStringLiteral("moved.txt")), QByteArray("moved"));
        }
    }

    // To a server that refuses neither, each of them lands.
    serve({});
    layOut();
    for (const Way &way : ways)
        EXPECT_EQ(failureText(way.upload()), QString()) << way.name;
    EXPECT_EQ(served.read(QStringLiteral("small.txt")), QByteArray("small"));
    EXPECT_EQ(digestOf(served.path(QStringLiteral("large.bin"))), digestOf(source.path(QStringLiteral("large.bin"))));
    EXPECT_EQ(served.read(QStringLiteral("folder/deep/b.txt")), QByteArray("b"));
    EXPECT_EQ(served.read(QStringLiteral("existing.txt")), QByteArray("new bytes"));
    EXPECT_EQ(served.read(QStringLiteral("new.txt")), QByteArray("contents"));
    EXPECT_EQ(served.read(QStringLiteral("moved.txt")), QByteArray("moved"));
    EXPECT_FALSE(source.exists(QStringLiteral("moved.txt")));
    EXPECT_FALSE(served.exists(QStringLiteral("across.txt")));
    EXPECT_EQ(served.read(QStringLiteral("across 2.txt")), QByteArray("across"));
}
