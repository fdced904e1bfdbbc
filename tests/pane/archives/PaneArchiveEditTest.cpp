#include "pane/archives/ArchiveEditWatch.h"
#include "pane/archives/ArchiveWriteBack.h"
#include "pane/archives/PaneArchives.h"

#include "PaneArchiveTestSupport.h"
#include "support/TestApplications.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray entryOf(const QString &archive, const QString &name)
{
    QByteArray bytes;
    runTool(QStringLiteral("/usr/bin/unzip"), { QStringLiteral("-p"), archive, name }, {}, &bytes);
    return bytes;
}

// Saves `bytes` as an editor does: a new file renamed over the old one.
void save(const QString &path, const QByteArray &bytes)
{
    QFile file(path + QStringLiteral(".new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) == 0);
}

class PaneArchiveEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplications::install();
        tree.writeFile(QStringLiteral("src/a.txt"), "first a");
        tree.writeFile(QStringLiteral("src/b.txt"), "first b");
        zipFiles(archive, tree.path(QStringLiteral("src")), { QStringLiteral("a.txt"), QStringLiteral("b.txt") });
        showFolder(pane, folder, 1);
        const QUuid before = newestActivity();
        browseArchive(pane, url(archive), QStringLiteral("notes.zip"), 0);
        ASSERT_TRUE(waitForArchiveCommand(pane, before));
        ASSERT_TRUE(pane.isArchiveWorkspace());
        ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2; }));
        workspace = pane.currentURL().toLocalFile();
    }

    // Opens the workspace file as a double-click does (the test editor records it) and waits
    // until its watch has taken the baseline.
    void openInEditor(const QString &name)
    {
        const QString path = workspace + QLatin1Char('/') + name;
        pane.open(FileItem::local(path));
        ASSERT_TRUE(waitUntil([&] {
            return TestApplications::recordedCalls(TestApplications::editorID).contains(QStringList { path })
                && ArchiveEditWatch::isWatching(url(path));
        }));
    }

    TempTree tree;
    QString folder = tree.makeFolder(QStringLiteral("work"));
    QString archive = folder + QStringLiteral("/notes.zip");
    PaneViewModel pane;
    QString workspace;
};

} // namespace

TEST_F(PaneArchiveEditTest, ASavedFileIsInTheArchiveSoonAfterWithoutAReload)
{
    openInEditor(QStringLiteral("a.txt"));
    const qint64 revision = pane.contentsRevision();
    QElapsedTimer sinceSave;
    sinceSave.start();
    save(workspace + QStringLiteral("/a.txt"), "edited a");
    ASSERT_TRUE(waitUntil([&] { return entryOf(archive, QStringLiteral("a.txt")) == "edited a"; }, 15000));
    // One poll (1 s) and the settle delay (0.7 s), plus the rebuild.
    EXPECT_LT(sinceSave.elapsed(), 4000);
    EXPECT_EQ(entryOf(archive, QStringLiteral("b.txt")), "first b");
    EXPECT_EQ(pane.contentsRevision(), revision);
    EXPECT_FALSE(pane.errorMessage());
}

// An edit that keeps the file's size shows in its time or its inode alone: rewritten in place with
// a time in the same second, or a new file with the old one's time renamed over it.
TEST_F(PaneArchiveEditTest, EditsThatKeepTheSizeReachTheArchive)
{
    openInEditor(QStringLiteral("a.txt"));
    openInEditor(QStringLiteral("b.txt"));
    const QByteArray a = QFile::encodeName(workspace + QStringLiteral("/a.txt"));
    const QByteArray b = QFile::encodeName(workspace + QStringLiteral("/b.txt"));
    struct stat aBefore { };
    struct stat bBefore { };
    ASSERT_EQ(::stat(a.constData(), &aBefore), 0);
    ASSERT_EQ(::stat(b.constData(), &bBefore), 0);

    QFile inPlace(QFile::decodeName(a));
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
    ASSERT_EQ(inPlace.write("FIRST a"), 7);
    inPlace.close();
    struct timespec sameSecond[2] = { aBefore.st_atim, aBefore.st_mtim };
    sameSecond[1].tv_nsec = (aBefore.st_mtim.tv_nsec + 1) % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), sameSecond, 0), 0);
    // Each is awaited alone: a write-back takes the whole workspace, the other edit with it.
    EXPECT_TRUE(waitUntil([&] { return entryOf(archive, QStringLiteral("a.txt")) == "FIRST a"; }, 15000));

    QFile replacement(QFile::decodeName(b) + QStringLiteral(".new"));
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    ASSERT_EQ(replacement.write("FIRST b"), 7);
    replacement.close();
    const struct timespec sameTime[2] = { bBefore.st_atim, bBefore.st_mtim };
    const QByteArray renamed = QFile::encodeName(replacement.fileName());
    ASSERT_EQ(::utimensat(AT_FDCWD, renamed.constData(), sameTime, 0), 0);
    ASSERT_EQ(::rename(renamed.constData(), b.constData()), 0);
    EXPECT_TRUE(waitUntil([&] { return entryOf(archive, QStringLiteral("b.txt")) == "FIRST b"; }, 15000));
    EXPECT_FALSE(pane.errorMessage());
}

TEST_F(PaneArchiveEditTest, TwoFilesSavedAtOnceBothReachTheArchive)
{
    openInEditor(QStringLiteral("a.txt"));
    openInEditor(QStringLiteral("b.txt"));
    save(workspace + QStringLiteral("/a.txt"), "second a");
    save(workspace + QStringLiteral("/b.txt"), "second b");
    ASSERT_TRUE(waitUntil(
        [&] {
            return entryOf(archive, QStringLiteral("a.txt")) == "second a"
                && entryOf(archive, QStringLiteral("b.txt")) == "second b";
        },
        15000));
    EXPECT_FALSE(pane.errorMessage());
}

TEST_F(PaneArchiveEditTest, ALinkOutOfTheWorkspaceBlocksEveryWriteBack)
{
    openInEditor(QStringLiteral("a.txt"));
    const QByteArray original = tree.read(QStringLiteral("work/notes.zip"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), workspace + QStringLiteral("/escape")));
    save(workspace + QStringLiteral("/a.txt"), "edited a");
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }, 15000));
    EXPECT_EQ(message(pane),
        QStringLiteral("Could not save changes back to notes.zip: Archive browsing was blocked because escape links "
                       "outside the archive."));
    EXPECT_EQ(tree.read(QStringLiteral("work/notes.zip")), original);

    // Once the link is gone the next try carries the edit, and the line is cleared.
    ASSERT_TRUE(QFile::remove(workspace + QStringLiteral("/escape")));
    ASSERT_TRUE(waitUntil([&] { return entryOf(archive, QStringLiteral("a.txt")) == "edited a"; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return !pane.errorMessage().has_value(); }));
}

TEST_F(PaneArchiveEditTest, WriteBacksOfOneWorkspaceNeverOverlap)
{
    const ArchiveEditSession session = pane.archiveEditSessions().begin().value();
    save(workspace + QStringLiteral("/a.txt"), "one");
    QCoro::Task<void> first = ArchiveWriteBack::shared().writeBack(session);
    save(workspace + QStringLiteral("/a.txt"), "two");
    QCoro::Task<void> second = ArchiveWriteBack::shared().writeBack(session);
    QCoro::Task<void> third = ArchiveWriteBack::shared().writeBack(session);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    // The requests made while the first rebuild ran were answered by a later one.
    EXPECT_EQ(entryOf(archive, QStringLiteral("a.txt")), "two");
}
