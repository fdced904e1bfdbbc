#include "platform/FolderMeasure.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    EXPECT_EQ(summary, (FolderSummary { 2, 10 }));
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
