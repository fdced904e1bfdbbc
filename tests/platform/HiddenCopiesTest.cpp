#include "platform/HiddenCopies.h"
#include "platform/AppPaths.h"
#include "platform/SidecarWrite.h"

#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the helper, which ends as a killed save would; gives whether it got that far.
bool endAbruptly(const QStringList &arguments)
{
    QProcess helper;
    helper.start(QStringLiteral(HIDDEN_COPY_HELPER), arguments);
    if (!helper.waitForFinished(30000) || helper.exitCode() != 0) {
        ADD_FAILURE() << "helper: " << helper.readAllStandardError().constData();
        return false;
    }
    return true;
}

QStringList records()
{
    return QDir(HiddenCopies::recordsFolder(AppPaths::applicationFolder()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

ino_t inodeOfFile(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(HiddenCopies, TheNextStartRemovesTheCopiesOfEarlierRunsAndLeavesThoseOfThisOne)
{
    TempTree tree;
    const QString left = tree.path(QStringLiteral(".a.txt.corvalent-hex-1"));
    ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), left }));
    ASSERT_EQ(tree.read(QStringLiteral(".a.txt.corvalent-hex-1")), "partial");
    EXPECT_EQ(records().filter(QStringLiteral(".sidecar")).size(), 1);

    const QString running = tree.path(QStringLiteral(".b.txt.corvalent-hex-2"));
    {
        const HiddenCopies::Sidecar own(running, tree.path(QStringLiteral("b.txt")));
        tree.writeFile(QStringLiteral(".b.txt.corvalent-hex-2"), "being written");
        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_EQ(tree.read(QStringLiteral(".b.txt.corvalent-hex-2")), "being written");
        EXPECT_EQ(records().size(), 1);
        ASSERT_TRUE(QFile::remove(running));
    }
    // Its copy gone, the save's record went with it.
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(entryNames(tree.path()), QStringList());
}

// A rewrite in place killed halfway: the next start puts the old bytes back into the very file,
// removes the private copy of them and keeps a lasting backup.
TEST(HiddenCopies, AnUnfinishedRewriteGetsItsOldBytesBack)
{
    for (const bool lasting : { false, true }) {
        SCOPED_TRACE(lasting ? "lasting backup" : "private copy");
        TempTree tree;
        const QByteArray old(64 * 1024, 'O');
        const QString file = tree.writeFile(QStringLiteral("data.bin"), old);
        ASSERT_TRUE(QFile::link(file, tree.path(QStringLiteral("link.bin"))));
        const QString backup = tree.path(QStringLiteral(".data.bin.corvalent-compare-backup-1"));
        if (lasting)
            tree.writeFile(QStringLiteral(".data.bin.corvalent-compare-backup-1"), old);
        const ino_t inode = inodeOfFile(file);
        ASSERT_TRUE(endAbruptly(QStringList { QStringLiteral("rewrite"), tree.path(QStringLiteral("link.bin")) }
            + (lasting ? QStringList { backup } : QStringList {})));
        ASSERT_NE(tree.read(QStringLiteral("data.bin")), old);

        HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
        EXPECT_EQ(tree.read(QStringLiteral("data.bin")), old);
        EXPECT_EQ(inodeOfFile(file), inode);
        EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("link.bin"))).isSymLink());
        EXPECT_EQ(records(), QStringList());
        EXPECT_EQ(entryNames(tree.path()),
            lasting ? (QStringList { QStringLiteral(".data.bin.corvalent-compare-backup-1"), QStringLiteral("data.bin"),
                QStringLiteral("link.bin") })
                    : (QStringList { QStringLiteral("data.bin"), QStringLiteral("link.bin") }));
    }
}

// A copy on a disk that is not there at a start keeps its record until a start finds the disk.
TEST(HiddenCopies, ACopyOnAnAbsentMountWaitsForTheMount)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount disk(QStringLiteral("stick"), 0);
    ASSERT_TRUE(disk.ready());
    ASSERT_TRUE(disk.mount());
    ASSERT_TRUE(QDir().mkpath(disk.path() + QStringLiteral("/photos")));
    const QString copy = disk.path() + QStringLiteral("/photos/.a.jpg.corvalent-sync-1");
    ASSERT_TRUE(endAbruptly({ QStringLiteral("sidecar"), copy }));
    ASSERT_TRUE(disk.unmount());

    HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_EQ(records().size(), 1);

    ASSERT_TRUE(disk.mount());
    EXPECT_TRUE(QFile::exists(copy));
    HiddenCopies::removeLeftovers(AppPaths::applicationFolder());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(records(), QStringList());
}
