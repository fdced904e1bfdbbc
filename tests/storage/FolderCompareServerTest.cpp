/*
 * Runs the folder comparison against an SFTP server: local to server and back, and server to
 * server. Each test connects the shared connection manager first, builds its trees directly on the
 * disk, compares, copies the missing entries and then checks files, times and list. Server files
 * are written and read back through the file system, while the model under test reaches the same
 * folder by URL. A wait that succeeds only says the work has ended, so the tests look at the error
 * message separately.
 */
#include "storage/FolderCompareModel.h"

#include "platform/AppPaths.h"
#include "remote/RemoteTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Uses lstat, so a link would give its own time. A path that cannot be read gives -1, which equals
// none of the times expected here.
qint64 secondsOf(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_mtim.tv_sec) : -1;
}

void dateFile(const QString &path, qint64 seconds)
{
    const timespec times[2] = { { time_t(seconds), 0 }, { time_t(seconds), 0 } };
    // In a helper an ASSERT leaves only the helper: the test is marked as failed but goes on with
    // its next line.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The shared connection manager on a folder of the server's user (its "left" and "right" made
// by the test), and a local folder beside; the compare model reaches the server through it.
class FolderCompareServerTest : public RemoteTest {
protected:
    // Has to run before onServer, serverURL or serverFile, which use the folder, request and user
    // it sets.
    void connectShared(const SFTPFixtures &f)
    {
        remote = writableFolder(f.passwordUserHome, f.passwordUser);
        request = passwordRequest(f);
        user = f.passwordUser;
        SFTPConnectionManager &shared = SFTPConnectionManager::shared();
        // The answer to the host key prompt is hooked up before connecting, because a connection
        // that asks would otherwise find nobody to accept the key.
        QObject::connect(&shared, &SFTPConnectionManager::hostKeyPromptRequested, &shared,
            [&shared](const HostKeyTrustPrompt &prompt) { shared.answerHostKeyPrompt(prompt.id, true); });
        awaitTask(shared.connect(request));
    }
    // The same absolute path serves for direct disk access and, inside serverURL, for the server's
    // view of the file.
    QString onServer(const QString &relative) const { return remote->path() + QLatin1Char('/') + relative; }
    QUrl serverURL(const QString &relative) const
    {
        return SFTPConnectionManager::remoteURL(request, onServer(relative));
    }
    // Writes a file in the server's folder, owned by the server's user, dated `seconds`.
    void serverFile(const QString &relative, const QByteArray &contents, qint64 seconds)
    {
        const QString path = onServer(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeTestFile(path, contents);
        // Dated after the write, which would itself set the modification time to now.
        dateFile(path, seconds);
        // Applied to the whole remote folder and not just the file, since mkpath may have made
        // parents as well.
        giveToUser(remote->path(), user);
    }
    bool compared(FolderCompareModel &model)
    {
        model.startComparison();
        return waitUntil([&] { return !model.isComparing(); }, 30000);
    }
    bool copied(FolderCompareModel &model, bool toRight)
    {
        model.copyMissing(toRight);
        // Both flags count: a copy that succeeds is followed by a new comparison, and the list is
        // current only after that.
        return waitUntil([&] { return !model.isSyncing() && !model.isComparing(); }, 30000);
    }
    static QStringList listing(const FolderCompareModel &model)
    {
        QStringList lines;
        for (const FolderComparisonItem &item : model.items())
            lines << item.relativePath + QLatin1Char(' ') + CompareStatuses::rawValue(item.status);
        return lines;
    }

    std::unique_ptr<QTemporaryDir> remote;
    SFTPConnectionRequest request;
    QString user;
    TempTree local;
    const qint64 noon = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
};

} // namespace

TEST_F(FolderCompareServerTest, UploadsAndDownloadsKeepTheirTimesSoFilesCompareIdentical)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connectShared(f);
    ASSERT_TRUE(QDir().mkpath(onServer(QStringLiteral("right"))));
    giveToUser(remote->path(), user);
    // Each file holds its own name as contents, so a mix-up between files would show when they are
    // read back.
    for (const char *name : { "Photos/a.jpg", "Photos/b.jpg", "Photos/.thumbs" })
        dateFile(local.writeFile(QStringLiteral("left/") + QLatin1String(name), name), noon);
    // The folder is dated after its files, because creating an entry in it changes its time. The
    // 60 seconds keep its time apart from theirs.
    dateFile(local.path(QStringLiteral("left/Photos")), noon - 60);
    serverFile(QStringLiteral("right/notes/todo.txt"), "todo", noon + 5);
    dateFile(onServer(QStringLiteral("right/notes")), noon + 10);

    QList<QList<QUrl>> changes;
    FolderCompareServices services;
    services.foldersChanged = [&](const QList<QUrl> &folders) { changes << folders; };
    FolderCompareModel model(
        QUrl::fromLocalFile(local.path(QStringLiteral("left"))), serverURL(QStringLiteral("right")), services);
    ASSERT_TRUE(compared(model));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    // The hidden .thumbs is on the left but not listed. Case is ignored in the order, so "notes"
    // comes before "Photos".
    EXPECT_EQ(listing(model),
        (QStringList { "notes onlyRight", "notes/todo.txt onlyRight", "Photos onlyLeft", "Photos/a.jpg onlyLeft",
            "Photos/b.jpg onlyLeft" }));

    ASSERT_TRUE(copied(model, true));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    // The hidden file arrives although no list showed it, because its folder is copied whole.
    EXPECT_EQ(readTestFile(onServer(QStringLiteral("right/Photos/.thumbs"))), QByteArray("Photos/.thumbs"));
    EXPECT_EQ(secondsOf(onServer(QStringLiteral("right/Photos/.thumbs"))), noon);
    // The folder's time can only survive if it is set after the last file inside is written.
    EXPECT_EQ(secondsOf(onServer(QStringLiteral("right/Photos"))), noon - 60);
    ASSERT_TRUE(copied(model, false));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    // The panes showing the folder a copy went to list it again, the local one after a download.
    EXPECT_EQ(changes,
        (QList<QList<QUrl>> {
            { serverURL(QStringLiteral("right")) }, { QUrl::fromLocalFile(local.path(QStringLiteral("left"))) } }));
    EXPECT_EQ(local.read(QStringLiteral("left/notes/todo.txt")), QByteArray("todo"));
    EXPECT_EQ(secondsOf(local.path(QStringLiteral("left/notes"))), noon + 10);

    // Files alike now; a local folder's size is 0 and a server folder's is not.
    EXPECT_EQ(listing(model),
        (QStringList { "notes different", "notes/todo.txt identical", "Photos different", "Photos/a.jpg identical",
            "Photos/b.jpg identical" }));
}

TEST_F(FolderCompareServerTest, ARemoteTargetThatAppearedStopsTheRun)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connectShared(f);
    ASSERT_TRUE(QDir().mkpath(onServer(QStringLiteral("right"))));
    giveToUser(remote->path(), user);
    local.writeFile(QStringLiteral("left/a-taken.txt"), "left");
    local.writeFile(QStringLiteral("left/b-later.txt"), "later");
    FolderCompareModel model(
        QUrl::fromLocalFile(local.path(QStringLiteral("left"))), serverURL(QStringLiteral("right")));
    ASSERT_TRUE(compared(model));
    ASSERT_EQ(model.leftOnlyItems().size(), 2);
    // Written after the comparison, so the model still takes a-taken.txt for a file that only the
    // left has.
    serverFile(QStringLiteral("right/a-taken.txt"), "server", noon);
    ASSERT_TRUE(copied(model, true));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("File exists"));
    EXPECT_EQ(readTestFile(onServer(QStringLiteral("right/a-taken.txt"))), QByteArray("server"));
    // The names fix the order: a-taken.txt comes first and fails, so b-later.txt must not be sent
    // at all.
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("right/b-later.txt"))));
    // The list is the one before the copy.
    EXPECT_EQ(model.leftOnlyItems().size(), 2);
}

TEST_F(FolderCompareServerTest, ServerToServerLeavesNoTemporaryCopies)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    connectShared(f);
    serverFile(QStringLiteral("one/docs/report.txt"), "report", noon);
    serverFile(QStringLiteral("one/plain.txt"), "plain", noon + 1);
    ASSERT_TRUE(QDir().mkpath(onServer(QStringLiteral("two"))));
    giveToUser(remote->path(), user);
    FolderCompareModel model(serverURL(QStringLiteral("one")), serverURL(QStringLiteral("two")));
    ASSERT_TRUE(compared(model));
    // The three are docs, docs/report.txt and plain.txt: a missing folder counts as well as the
    // files in it.
    ASSERT_EQ(model.leftOnlyItems().size(), 3);
    ASSERT_TRUE(copied(model, true));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    EXPECT_EQ(readTestFile(onServer(QStringLiteral("two/docs/report.txt"))), QByteArray("report"));
    EXPECT_EQ(secondsOf(onServer(QStringLiteral("two/plain.txt"))), noon + 1);
    // All three match, the docs folder included, unlike the local and server folders that differ
    // by size in the first test.
    EXPECT_EQ(model.count(CompareStatus::identical), 3);
    EXPECT_TRUE(entryNames(AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP"))).isEmpty());

    // Nested server folders are refused like local ones.
    FolderCompareModel nested(serverURL(QStringLiteral("one")), serverURL(QStringLiteral("one/docs")));
    // A refused pair still ends its comparison normally, so the wait succeeds and only the message
    // tells of the refusal.
    ASSERT_TRUE(compared(nested));
    EXPECT_EQ(nested.errorMessage(),
        QStringLiteral("One folder is inside the other. Choose two folders that are not inside each other."));
}
