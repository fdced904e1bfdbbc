#include "platform/FolderMeasure.h"

#include "remote/RemoteTestSupport.h"
#include "support/ScopedMount.h"
#include "support/SshfsMount.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <sys/mount.h>

namespace {

TEST(FolderMeasure, CountsVisibleEntriesAndRegularFileBytes)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("top/a.txt"), QByteArray(100, 'a'));
    tree.writeFile(QStringLiteral("top/sub/b.bin"), QByteArray(2500, 'b'));
    tree.makeFolder(QStringLiteral("top/sub/empty"));
    // Links count as entries but add no bytes and are not followed.
    tree.writeFile(QStringLiteral("elsewhere/big.bin"), QByteArray(9000, 'c'));
    tree.makeLink(QStringLiteral("top/link"), tree.path(QStringLiteral("elsewhere")));
    // Hidden entries, and everything under a hidden folder, neither count nor add.
    tree.writeFile(QStringLiteral("top/.hidden"), QByteArray(7000, 'h'));
    tree.writeFile(QStringLiteral("top/.cache/inside.txt"), QByteArray(7000, 'h'));
    tree.writeFile(QStringLiteral("top/sub/.secret"), QByteArray(7000, 'h'));

    // a.txt, sub, sub/b.bin, sub/empty, link
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("top"))), (FolderSummary { 5, 2600 }));
    // A link to a folder, given as the folder to measure, is followed.
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("top/link"))), (FolderSummary { 1, 9000 }));
}

TEST(FolderMeasure, OneEntryAndNothingToRead)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("one/only.txt"), "12345");
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("one"))), (FolderSummary { 1, 5 }));
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("missing"))), (FolderSummary { 0, 0 }));
    // A file is no folder to walk.
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("one/only.txt"))), (FolderSummary { 0, 0 }));
}

// As `du -x`: a file system mounted inside the folder is an entry, never walked, so measuring "/"
// never reads /proc or another disk.
TEST(FolderMeasure, StaysOnTheFolderFileSystem)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("disk/own.txt"), QByteArray(10, 'o'));
    const QString mountPoint = tree.makeFolder(QStringLiteral("disk/mounted"));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=4m"), 0)
        << std::strerror(errno);
    QFile inside(mountPoint + QStringLiteral("/other.bin"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write(QByteArray(50000, 'x'));
    inside.close();

    const FolderSummary summary = FolderMeasure::measureFolder(tree.path(QStringLiteral("disk")));
    ASSERT_TRUE(detachMount(mountPoint));
    EXPECT_EQ(summary, (FolderSummary { 2, 10 }));
}

// Asked before every entry, the stop ends the walk where it is.
TEST(FolderMeasure, StopsWhenAsked)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.writeFile(QStringLiteral("top/sub%1/file.txt").arg(i), "x");
    for (const int allowed : { 0, 1, 7 }) {
        int asked = 0;
        const FolderSummary summary
            = FolderMeasure::measureFolder(tree.path(QStringLiteral("top")), [&] { return ++asked > allowed; });
        EXPECT_LE(summary.itemCount, allowed) << allowed;
    }
    EXPECT_EQ(FolderMeasure::measureFolder(tree.path(QStringLiteral("top")), [] { return false; }),
        (FolderSummary { 40, 20 }));
}

using FolderMeasureOnMounts = RemoteTest;

// A network mount whose server stopped answering, bind-mounted inside the folder: every stat of it
// blocks, and the measure never asks one.
TEST_F(FolderMeasureOnMounts, AHungMountInsideIsCountedAndNeverRead)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto served = writableFolder(f.passwordUserHome, f.passwordUser);
    writeTestFile(served->path() + QStringLiteral("/remote.bin"), QByteArray(70000, 'r'));
    giveToUser(served->path(), f.passwordUser);
    SshfsMount mount(f);
    ASSERT_TRUE(mount.mount(served->path()));
    TempTree tree;
    tree.writeFile(QStringLiteral("top/own.txt"), QByteArray(10, 'o'));
    const QString inner = tree.makeFolder(QStringLiteral("top/inner"));
    ASSERT_EQ(::mount(QFile::encodeName(mount.path()).constData(), QFile::encodeName(inner).constData(), nullptr,
                  MS_BIND, nullptr),
        0)
        << std::strerror(errno);
    mount.pause();
    QTest::qWait(1500); // past the kernel's one second of cached attributes of the mount's root

    auto measure = std::async(
        std::launch::async, [path = tree.path(QStringLiteral("top"))] { return FolderMeasure::measureFolder(path); });
    const bool ended = measure.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(detachMount(inner));
    mount.release(); // lets a stat held under the mount go
    ASSERT_TRUE(ended) << "the measure waited on the stopped server";
    EXPECT_EQ(measure.get(), (FolderSummary { 2, 10 }));
}

TEST(FolderMeasure, BirthTimeOfANewFileAndOfNothing)
{
    TempTree tree;
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
    const QString path = tree.writeFile(QStringLiteral("new.txt"), "x");
    const std::optional<QDateTime> born = FolderMeasure::birthTime(path);
    ASSERT_TRUE(born.has_value()) << "the test folder's file system records no birth time";
    EXPECT_GE(*born, before);
    EXPECT_LE(*born, QDateTime::currentDateTimeUtc().addSecs(2));
    EXPECT_FALSE(FolderMeasure::birthTime(tree.path(QStringLiteral("missing"))).has_value());
}

} // namespace
