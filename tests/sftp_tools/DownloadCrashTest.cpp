// Every way a server's files reach this computer, killed after each of its file-changing and syncing
// calls (KillPointRun.h), and a large download killed while its hidden part grows: once the next
// start has cleared what the kill left (HiddenCopies), no hidden part is left of it, each target is
// whole or absent, and the user's own files, one named like a hidden part among them, stay.
#include "KillPointRun.h"

#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"
#include "remote/RemoteTestSupport.h"

#include <QDirIterator>

namespace {

const QString userFile = QStringLiteral("keep.txt");
// Named as a hidden part is, yet the user's: no record names it.
const QString lookAlike = QStringLiteral(".a.txt.corvalent-0A1B2C3D-0000-4000-8000-000000000000.download");

// Every entry below `folder`, hidden ones included, as paths relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList paths;
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths << entries.next().mid(folder.size() + 1);
    return paths;
}

// The hidden parts of downloads below `folder`, one a line: entries of the form
// ".<name>.corvalent-..." other than the user's look-alike.
std::string hiddenPartsBelow(const QString &folder)
{
    QStringList parts;
    for (const QString &path : entriesBelow(folder))
        if (path.contains(QStringLiteral(".corvalent-")) && path != lookAlike)
            parts << path;
    return parts.join(QLatin1Char('\n')).toStdString();
}

bool isWholeZip(const QString &path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-Z1"), path });
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return false;
    QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names == QStringList { "a.txt", "tree/", "tree/deep/", "tree/deep/two.txt", "tree/one.txt" };
}

} // namespace

class DownloadCrashTest : public RemoteTest {
protected:
    // The server folder of the password user of `f`, and the folders the downloads use.
    void prepare(const SFTPFixtures &f)
    {
        passwordUser = f.passwordUser;
        serverFolder = writableFolder(f.passwordUserHome, f.passwordUser);
        const QString root = serverFolder->path();
        for (const char *folder : { "tree/deep", "sync" })
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
        writeTestFile(root + QStringLiteral("/a.txt"), "a");
        writeTestFile(root + QStringLiteral("/tree/one.txt"), "one");
        writeTestFile(root + QStringLiteral("/tree/deep/two.txt"), "two");
        writeTestFile(root + QStringLiteral("/sync/new.txt"), "new on the server");
        writeTestFile(root + QStringLiteral("/sync/changed.txt"), "changed on the server");
        giveToUser(root, passwordUser);
        // Made (private) by the first download; made beforehand, every run passes the same kill points.
        ASSERT_TRUE(QDir().mkpath(records()));
        ASSERT_TRUE(QFile::setPermissions(records(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        temporaryCopies = AppPaths::namedTempFolder(QStringLiteral("Corvalent-SFTP"));
    }

    static QString records() { return HiddenCopies::recordsFolder(AppPaths::applicationFolder()); }
    QString wayFolder(const QString &way) const { return local.path(way); }

    // The way's folder as the user left it: their own file, the look-alike, and what the way
    // replaces.
    void layOut(const QString &way)
    {
        QDir(wayFolder(way)).removeRecursively();
        for (const QString &name : entryNames(temporaryCopies))
            QDir(temporaryCopies + QLatin1Char('/') + name).removeRecursively();
        local.writeFile(way + QLatin1Char('/') + userFile, "mine");
        local.writeFile(way + QLatin1Char('/') + lookAlike, "also mine");
        if (way == QLatin1String("sync"))
            local.writeFile(QStringLiteral("sync/changed.txt"), "changed here");
        if (way == QLatin1String("zip"))
            local.writeFile(QStringLiteral("zip/archive.zip"), "the archive before");
    }

    KillPointRun download(const QString &way, int killPoint)
    {
        return runKillPointHelper(
            QStringLiteral(DOWNLOAD_CRASH_HELPER), { way, serverFolder->path(), local.path() }, killPoint);
    }

    // What a kill left, after the next start cleared it: no hidden part and no record; the user's
    // files as they were; each target whole or absent (or, when replaced, as before).
    void expectClearedAfterAKill(const QString &way)
    {
        const QString folder = wayFolder(way);
        EXPECT_EQ(hiddenPartsBelow(folder), "");
        EXPECT_EQ(hiddenPartsBelow(temporaryCopies), "");
        EXPECT_EQ(entryNames(records()).join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(local.read(way + QLatin1Char('/') + userFile), QByteArray("mine"));
        EXPECT_EQ(local.read(way + QLatin1Char('/') + lookAlike), QByteArray("also mine"));
        const auto wholeOrAbsent = [&](const QString &relative, const QByteArray &contents) {
            if (local.exists(way + QLatin1Char('/') + relative)) {
                EXPECT_EQ(local.read(way + QLatin1Char('/') + relative), contents) << relative.toStdString();
            }
        };
        wholeOrAbsent(QStringLiteral("a.txt"), "a");
        if (way == QLatin1String("pane") && local.exists(QStringLiteral("pane/tree"))) {
            EXPECT_EQ(entriesBelow(folder + QStringLiteral("/tree")).size(), 3);
            EXPECT_EQ(local.read(QStringLiteral("pane/tree/one.txt")), QByteArray("one"));
            EXPECT_EQ(local.read(QStringLiteral("pane/tree/deep/two.txt")), QByteArray("two"));
        }
        if (way == QLatin1String("sync")) {
            wholeOrAbsent(QStringLiteral("new.txt"), "new on the server");
            const QByteArray changed = local.read(QStringLiteral("sync/changed.txt"));
            EXPECT_TRUE(changed == "changed here" || changed == "changed on the server") << changed.constData();
        }
        if (way == QLatin1String("zip")) {
            const QString archive = local.path(QStringLiteral("zip/archive.zip"));
            EXPECT_TRUE(local.read(QStringLiteral("zip/archive.zip")) == "the archive before" || isWholeZip(archive));
        }
    }

    QString passwordUser;
    std::unique_ptr<QTemporaryDir> serverFolder;
    TempTree local;
    QString temporaryCopies;
};

class DownloadKilledAtEachStepTest : public DownloadCrashTest, public ::testing::WithParamInterface<const char *> { };

TEST_P(DownloadKilledAtEachStepTest, TheNextStartLeavesNoHiddenPartAndEveryTargetWholeOrAbsent)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    ASSERT_NO_FATAL_FAILURE(prepare(f));
    const QString way = QString::fromLatin1(GetParam());
    layOut(way);
    const KillPointRun whole = download(way, 0);
    ASSERT_FALSE(whole.killed);
    // At least the write, the syncs and the rename of a download.
    ASSERT_GE(whole.killPoints, 4);
    int hiddenPartsLeft = 0;
    for (int point = 1; point <= whole.killPoints; ++point) {
        SCOPED_TRACE(point);
        layOut(way);
        const KillPointRun run = download(way, point);
        EXPECT_TRUE(run.killed);
        if (!hiddenPartsBelow(wayFolder(way)).empty() || !hiddenPartsBelow(temporaryCopies).empty())
            ++hiddenPartsLeft;
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        expectClearedAfterAKill(way);
    }
    // The kills fell while hidden parts were there to clear.
    EXPECT_GT(hiddenPartsLeft, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, DownloadKilledAtEachStepTest,
    ::testing::Values("pane", "drag", "zip", "sync", "edit"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The fault as a user meets it: a large download killed while its hidden part grows.
TEST_F(DownloadCrashTest, ALargeDownloadKilledMidwayLeavesNothingOfItAfterTheNextStart)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    ASSERT_NO_FATAL_FAILURE(prepare(f));
    const qint64 size = qint64(256) << 20;
    writeLargeFile(serverFolder->path() + QStringLiteral("/large.bin"), size);
    giveToUser(serverFolder->path(), passwordUser);
    layOut(QStringLiteral("large"));

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(
        QStringLiteral(DOWNLOAD_CRASH_HELPER), { QStringLiteral("large"), serverFolder->path(), local.path() });
    const auto hiddenPartSize = [&] {
        const QString part
            = entryContaining(wayFolder(QStringLiteral("large")), QStringLiteral(".large.bin.corvalent-"));
        return part.isEmpty() ? qint64(-1) : sizeOf(part);
    };
    ASSERT_TRUE(waitUntil([&] { return helper.state() == QProcess::NotRunning || hiddenPartSize() > 0; }, 60000));
    ASSERT_EQ(helper.state(), QProcess::Running) << "the download ended before it could be killed";
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(60000));
    const qint64 left = hiddenPartSize();
    ASSERT_GT(left, 0);
    ASSERT_LT(left, size);

    HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_EQ(entryNames(wayFolder(QStringLiteral("large"))).join(QLatin1Char('\n')).toStdString(),
        (lookAlike + QLatin1Char('\n') + userFile).toStdString());
    EXPECT_EQ(entryNames(records()).join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(local.read(QStringLiteral("large/") + lookAlike), QByteArray("also mine"));
}
