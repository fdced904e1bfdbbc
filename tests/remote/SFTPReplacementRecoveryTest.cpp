#include "RemoteTestSupport.h"

#include "platform/AppPaths.h"
#include "remote/SFTPUploadSidecars.h"
#include "support/FaultProxy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// How many sidecars the application's record still holds for `server`.
int recordedFor(const QString &server)
{
    QFile file(AppPaths::applicationFolder() + QStringLiteral("/sftp-upload-sidecars.json"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QJsonValue &entry :
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("sidecars")).toArray())
        count += entry.toObject().value(QStringLiteral("server")).toString() == server;
    return count;
}

// Every entry of `folder` as "name=contents".
QStringList folderContents(const QString &folder)
{
    QStringList contents;
    for (const QString &name : entryNames(folder))
        contents << name + QLatin1Char('=') + QString::fromLatin1(readTestFile(folder + QLatin1Char('/') + name));
    return contents;
}

} // namespace

// A replacement of "notes.txt" cut off between moving the old file aside and putting the new
// contents in its place, on a private server behind a proxy of the test's own.
class RemoteReplacementRecoveryTest : public RemoteFolderTest {
protected:
    void cutBetweenTheRenames(const SFTPFixtures &f)
    {
        server = std::make_unique<PrivateSSHServer>(f);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        ASSERT_TRUE(proxy.start(server->port()));
        connect(f, proxy.port());
        layOut({}, { "notes.txt" });
        tree.writeFile("new.bin", newContents);
        manager->setReplaceRenameObserver([this](const QString &from, const QString &) {
            if (from.contains(QStringLiteral(".corvalent-upload-")))
                proxy.cutAfter(0);
        });
        failure = failureText(manager->replaceFile(QUrl::fromLocalFile(tree.path("new.bin")), at("notes.txt")));
        manager->setReplaceRenameObserver({});
        // The name is free: the old file and the new contents lie under their hidden names.
        ASSERT_EQ(entryNames(root).filter(QStringLiteral(".notes.txt.corvalent-")).size(), 2);
        ASSERT_EQ(entryNames(root).size(), 2);
    }

    // Starts a new session, which settles what the record holds; true when it did.
    bool nextSessionSettles()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (failureText(manager->listDirectory(at(""), true)).isEmpty())
                return waitUntil([&] { return recordedFor(request.sessionKey()) == 0; }, 20000);
        return false;
    }

    const QByteArray newContents = patterned(300'000);
    std::unique_ptr<PrivateSSHServer> server;
    FaultProxy proxy;
    TempTree tree;
    QString failure;
};

TEST_F(RemoteReplacementRecoveryTest, ALinkCutBetweenTheRenamesLeavesTheNewContentsUnderTheName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    cutBetweenTheRenames(f);
    const QString file = root + QStringLiteral("/notes.txt");
    // The user's name, never a hidden one, and where the file has gone.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("%1 could not be replaced: ").arg(file))) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(
        QStringLiteral(". %1 will be put back in place the next time this server is connected.").arg(file)))
        << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral(".corvalent-"))) << failure.toStdString();

    ASSERT_TRUE(nextSessionSettles());
    EXPECT_EQ(entryNames(root), QStringList { "notes.txt" });
    EXPECT_EQ(readTestFile(file), newContents);
}

// The settling is cut in turn, just before it gives the name back: the session after that
// finishes it.
TEST_F(RemoteReplacementRecoveryTest, ASettlingCutInTurnIsFinishedByTheSessionAfter)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    cutBetweenTheRenames(f);
    const QString file = root + QStringLiteral("/notes.txt");
    bool cut = false;
    manager->setReplaceRenameObserver([&](const QString &, const QString &to) {
        if (to == file && !std::exchange(cut, true))
            proxy.cutAfter(0);
    });
    failureText(manager->listDirectory(at(""), true));
    ASSERT_TRUE(waitUntil([&] { return cut; }, 20000));
    EXPECT_EQ(entryNames(root).filter(QStringLiteral(".notes.txt.corvalent-")).size(), 2);
    EXPECT_EQ(entryNames(root).size(), 2);

    ASSERT_TRUE(nextSessionSettles());
    EXPECT_EQ(entryNames(root), QStringList { "notes.txt" });
    EXPECT_EQ(readTestFile(file), newContents);
}

// A real process killed between the renames; the next start of the application settles it.
TEST_F(RemoteTest, AReplacementKilledBetweenItsRenamesIsSettledAtTheNextStart)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto folder = writableFolder(f.keyUserHome, f.keyUser);
    const QString file = folder->filePath(QStringLiteral("notes.txt"));
    writeTestFile(file, "old contents");
    giveToUser(folder->path(), f.keyUser);
    TempTree tree;
    const QByteArray contents = patterned(300'000);
    tree.writeFile("new.bin", contents);

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(REMOTE_QUIT_HELPER),
        { f.host, QString::number(f.port), f.keyUser, f.keyFile, f.keyPassphrase, folder->path(), tree.path("new.bin"),
            QStringLiteral("notes.txt") });
    ASSERT_TRUE(helper.waitForFinished(60000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << "the helper was not killed between the renames";
    EXPECT_EQ(entryNames(folder->path()).filter(QStringLiteral(".notes.txt.corvalent-")).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(file));

    makeManager();
    const SFTPConnectionRequest request = keyRequest(f);
    awaitTask(manager->connect(request));
    EXPECT_TRUE(waitUntil([&] { return recordedFor(request.sessionKey()) == 0; }, 20000));
    EXPECT_EQ(entryNames(folder->path()), QStringList { "notes.txt" });
    EXPECT_EQ(readTestFile(file), contents);
}

// What a session finds of a replacement that was cut or killed at each point, its settling
// included, and what it leaves: one whole copy under the name, and hidden copies only where
// something else holds the name.
TEST_F(RemoteFolderTest, TheNextSessionGivesAReplacedFileItsNameBack)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    fixtures = f;
    folder = writableFolder(f.passwordUserHome, f.passwordUser);
    root = folder->path();
    request = passwordRequest(f);
    struct Case {
        const char *what;
        const char *name;
        const char *file; // nullptr: nothing under the name
        const char *upload;
        const char *backup;
        QStringList after; // the case's entries, with their contents as "name=contents"
    };
    const Case cases[] = {
        { "cut between the renames", "a", nullptr, "new", "old", { "a=new" } },
        { "cut once the settling put the new contents in place", "b", "new", nullptr, "old", { "b=new" } },
        { "cut before the old file moved, or once it was put back", "c", "old", "new", nullptr, { "c=old" } },
        { "an upload short of its size", "d", nullptr, "ne", "old", { "d=old" } },
        { "another item under the name", "e", "theirs", "new", "old",
            { "e=theirs", ".e.corvalent-upload-0A1B2C3D-0000-4000-8000-00000000000E=new",
                ".e.corvalent-backup-0A1B2C3D-0000-4000-8000-00000000000E=old" } },
        { "the file removed before the old one moved", "f", nullptr, "new", nullptr, {} },
    };
    QStringList expected;
    {
        SFTPUploadSidecars records;
        for (const Case &c : cases) {
            const QString name = QString::fromLatin1(c.name);
            const QString hidden
                = QStringLiteral(".%1.corvalent-%2-0A1B2C3D-0000-4000-8000-00000000000") + name.toUpper();
            const QString upload = root + QLatin1Char('/') + hidden.arg(name, QStringLiteral("upload"));
            const QString backup = root + QLatin1Char('/') + hidden.arg(name, QStringLiteral("backup"));
            for (const auto &[path, contents] : { std::pair { root + QLatin1Char('/') + name, c.file },
                     std::pair { upload, c.upload }, std::pair { backup, c.backup } })
                if (contents)
                    writeTestFile(path, contents);
            awaitTask(
                records.remember({ request.sessionKey(), upload, false, 3, root + QLatin1Char('/') + name, backup }));
            expected << c.after;
        }
    }
    giveToUser(root, f.passwordUser);

    makeManager();
    awaitTask(manager->connect(request));
    ASSERT_TRUE(waitUntil([&] { return recordedFor(request.sessionKey()) == 0; }, 20000));
    const QStringList found = folderContents(root);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString::fromLatin1(c.name);
        const auto ofCase = [&](const QStringList &all) {
            QStringList mine;
            for (const QString &entry : all)
                if (entry.startsWith(name + QLatin1Char('='))
                    || entry.startsWith(QLatin1Char('.') + name + QLatin1Char('.')))
                    mine << entry;
            mine.sort();
            return mine;
        };
        EXPECT_EQ(ofCase(found), ofCase(expected));
    }
}
