/*
 * Runs the folder scan on real temporary trees and checks its counts, sums, orders and errors
 * against known file sizes and against what find and df report. The scan tests call it directly
 * and read the returned result; the model tests start it in the background instead. Those first
 * wait until the model is no longer scanning, then drain the detached work, so that a late result
 * would have shown itself before the assertions. Tests that mount something need root, while the
 * one on an unreadable folder needs a user without root's rights.
 */
#include "storage/StorageScan.h"
#include "storage/StorageAnalyzerModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/DetachedTask.h"

#include "storage/StorageTestSupport.h"
#include "support/ArchiveFixtures.h"
#include "support/LoopMount.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Leaves the stop callback at its default and returns the result, or throws, straight to the
// caller. By default hidden items are included and other file systems left out, so tests name only
// the options they are about.
StorageScanResult scan(const QString &path, bool includeHidden = true, bool stayOnVolume = true)
{
    return StorageScan::scanFolder(path, includeHidden, stayOnVolume);
}

// Keeps the order of the result, so callers can check the ranking as well as which folders are
// listed.
QStringList folderPaths(const StorageScanResult &result)
{
    QStringList paths;
    for (const StorageScanItem &item : result.largestFolders)
        paths << item.url.toLocalFile();
    return paths;
}

// The pointer leads into `result`, so the result must be a named object that outlives it. Paths
// must match exactly, without a trailing slash; null means the folder isn't listed, which is how
// the root's absence is checked.
const StorageScanItem *folderNamed(const StorageScanResult &result, const QString &path)
{
    for (const StorageScanItem &item : result.largestFolders) {
        if (item.url.toLocalFile() == path)
            return &item;
    }
    return nullptr;
}

// find's sums over the regular files below `root`, each inode once: bytes and 512-byte blocks.
std::pair<qint64, qint64> findSums(const QString &root)
{
    QByteArray output;
    // Prints device, inode, size in bytes and 512-byte blocks for each file. The doubled backslash
    // hands find the two characters it turns into a line break itself. EXPECT is used because
    // ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(runTool(QStringLiteral("find"),
                  { root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                      QStringLiteral("%D %i %s %b\\n") },
                  {}, &output),
        0);
    QSet<QString> seen;
    std::pair<qint64, qint64> sums;
    for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        // Device and inode together identify a file, since inode numbers repeat across file
        // systems. A file with three names is printed three times but added only the first time.
        if (seen.contains(fields[0] + QLatin1Char(' ') + fields[1]))
            continue;
        seen.insert(fields[0] + QLatin1Char(' ') + fields[1]);
        sums.first += fields[2].toLongLong();
        sums.second += fields[3].toLongLong() * 512;
    }
    return sums;
}

} // namespace

TEST(StorageScan, FilesCreditEveryFolderBetweenThemAndTheRootButNeverTheRoot)
{
    // The 30000 bytes of deep.bin count for "c", "b" and "a"; side.txt adds its 100 only to "a",
    // making 30100 there. The 50 bytes of top.dat show up in the total of 30150 but in no folder.
    // The four folders are those three and "empty".
    TempTree tree;
    tree.writeFile(QStringLiteral("a/b/c/deep.bin"), QByteArray(30000, 'd'));
    tree.writeFile(QStringLiteral("a/side.txt"), QByteArray(100, 's'));
    tree.writeFile(QStringLiteral("top.dat"), QByteArray(50, 't'));
    tree.makeFolder(QStringLiteral("empty"));
    const StorageScanResult result = scan(tree.path());

    EXPECT_EQ(result.rootURL, QUrl::fromLocalFile(tree.path()));
    EXPECT_EQ(result.fileCount, 3);
    EXPECT_EQ(result.folderCount, 4);
    EXPECT_EQ(result.logicalBytes, 30150);
    EXPECT_EQ(result.skippedCount, 0);
    const qint64 logical[][2] = { { 0, 30100 }, { 1, 30000 }, { 2, 30000 } };
    const QString paths[]
        = { tree.path(QStringLiteral("a")), tree.path(QStringLiteral("a/b")), tree.path(QStringLiteral("a/b/c")) };
    for (const auto &[index, bytes] : logical) {
        const StorageScanItem *folder = folderNamed(result, paths[index]);
        ASSERT_TRUE(folder) << paths[index].toStdString();
        EXPECT_EQ(folder->logicalBytes, bytes) << paths[index].toStdString();
        EXPECT_TRUE(folder->isDirectory);
    }
    // A folder with nothing below it is listed with nothing; the root is never listed.
    ASSERT_TRUE(folderNamed(result, tree.path(QStringLiteral("empty"))));
    EXPECT_EQ(folderNamed(result, tree.path(QStringLiteral("empty")))->logicalBytes, 0);
    EXPECT_FALSE(folderNamed(result, tree.path()));
    EXPECT_EQ(result.largestFolders.size(), 4);
    // Largest first by allocated space; files directly in the root are among the files.
    EXPECT_EQ(result.largestFiles.size(), 3);
    EXPECT_EQ(result.largestFiles.first().url, QUrl::fromLocalFile(tree.path(QStringLiteral("a/b/c/deep.bin"))));
    for (qsizetype i = 1; i < result.largestFolders.size(); ++i)
        EXPECT_GE(result.largestFolders[i - 1].effectiveBytes(), result.largestFolders[i].effectiveBytes());
    // Both figures are optional, so they must be present before they are dereferenced below.
    ASSERT_TRUE(result.volumeTotalBytes && result.volumeAvailableBytes);
    EXPECT_GT(*result.volumeTotalBytes, 0);
    EXPECT_LE(*result.volumeAvailableBytes, *result.volumeTotalBytes);
}

TEST(StorageScan, ExtensionsAreCategoriesWhateverTheirCase)
{
    // "photo.JPG" and "scan.jpg" fall under one lower-case name. A leading dot doesn't begin an
    // extension, so ".bashrc" joins "README" under "No Extension", and "archive.tar.gz" counts by
    // its last part only.
    TempTree tree;
    tree.writeFile(QStringLiteral("photo.JPG"), QByteArray(10000, 'p'));
    tree.writeFile(QStringLiteral("x/scan.jpg"), QByteArray(20, 's'));
    tree.writeFile(QStringLiteral("README"), QByteArray(5, 'r'));
    tree.writeFile(QStringLiteral(".bashrc"), QByteArray(5, 'b'));
    tree.writeFile(QStringLiteral("archive.tar.gz"), QByteArray(5, 'g'));
    const StorageScanResult result = scan(tree.path());
    // A map drops the order, which is checked separately, yet still compares the whole set: a
    // category too many would fail as well.
    QMap<QString, qint64> counts;
    for (const StorageCategory &category : result.categories)
        counts[category.name] = category.fileCount;
    EXPECT_EQ(counts,
        (QMap<QString, qint64> {
            { QStringLiteral(".jpg"), 2 }, { QStringLiteral("No Extension"), 2 }, { QStringLiteral(".gz"), 1 } }));
    // By allocated space: the photo takes three blocks, every other file one.
    EXPECT_EQ(result.categories.first().name, QStringLiteral(".jpg"));
}

// Equal sizes are listed by name, however the walk's workers met them: folders, files and
// extensions alike.
TEST(StorageScan, EqualSizesAreListedByName)
{
    // The extensions run against the folder names: "a" holds .zz and "c" holds .xx. Categories
    // left in the order of the files would come out as .zz, .yy, .xx and fail, and the files are
    // created in yet another order.
    TempTree tree;
    for (const char *name : { "b/1.yy", "c/1.xx", "a/1.zz" })
        tree.writeFile(QLatin1String(name), QByteArray(1000, 'q'));
    const StorageScanResult result = scan(tree.path());
    EXPECT_EQ(folderPaths(result),
        (QStringList {
            tree.path(QStringLiteral("a")), tree.path(QStringLiteral("b")), tree.path(QStringLiteral("c")) }));
    QStringList files;
    for (const StorageScanItem &item : result.largestFiles)
        files << item.url.toLocalFile().mid(tree.path().size() + 1);
    EXPECT_EQ(files, (QStringList { "a/1.zz", "b/1.yy", "c/1.xx" }));
    QStringList extensions;
    for (const StorageCategory &category : result.categories)
        extensions << category.name;
    EXPECT_EQ(extensions, (QStringList { ".xx", ".yy", ".zz" }));
}

TEST(StorageScan, LinksAddNothingAndHardLinksCountOnce)
{
    // Three files remain once names are set aside: data.bin with 40000 bytes under three names,
    // pair.bin with 300 under two and own.txt with 7, together 40307. Following either symbolic
    // link would add the 200000 bytes that lie in the other tree.
    TempTree tree;
    TempTree elsewhere;
    elsewhere.writeFile(QStringLiteral("big/huge.bin"), QByteArray(200000, 'h'));
    tree.makeLink(QStringLiteral("to-big"), elsewhere.path(QStringLiteral("big")));
    tree.makeLink(QStringLiteral("to-huge"), elsewhere.path(QStringLiteral("big/huge.bin")));
    const QString original = tree.writeFile(QStringLiteral("one/data.bin"), QByteArray(40000, 'd'));
    tree.makeFolder(QStringLiteral("two"));
    for (const char *name : { "one/again.bin", "two/third.bin" })
        ASSERT_EQ(::link(QFile::encodeName(original).constData(),
                      QFile::encodeName(tree.path(QLatin1String(name))).constData()),
            0);
    // Two names of one file, the fewest links there are.
    const QString paired = tree.writeFile(QStringLiteral("one/pair.bin"), QByteArray(300, 'p'));
    ASSERT_EQ(::link(QFile::encodeName(paired).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("two/pair.bin"))).constData()),
        0);
    tree.writeFile(QStringLiteral("two/own.txt"), QByteArray(7, 'o'));

    const StorageScanResult result = scan(tree.path());
    EXPECT_EQ(result.fileCount, 3);
    EXPECT_EQ(result.logicalBytes, 40307);
    // An independent count of the same tree: find doesn't follow symbolic links by default, and
    // the helper adds each inode once. It also supplies the allocated bytes, which depend on the
    // file system and can't be written down here.
    const auto [bytes, allocated] = findSums(tree.path());
    EXPECT_EQ(result.logicalBytes, bytes);
    EXPECT_EQ(result.allocatedBytes, allocated);
    EXPECT_EQ(result.folderCount, 2);
    EXPECT_FALSE(folderPaths(result).contains(tree.path(QStringLiteral("to-big"))));
}

// What the volume holds and what the user may still write there, as df says: the blocks kept for
// root are not the user's.
TEST(StorageScan, TheVolumeFiguresAreDfsSizeAndAvailable)
{
    CORVALENT_REQUIRE_ROOT();
    // A volume of its own, so that no other program's writes move the free space between the scan
    // and the call to df.
    LoopMount volume(QStringLiteral("scanned"), 50);
    ASSERT_TRUE(volume.ready() && volume.mount());
    const StorageScanResult result = scan(volume.path());
    QByteArray output;
    ASSERT_EQ(runTool(QStringLiteral("df"),
                  { QStringLiteral("--output=size,avail"), QStringLiteral("-B1"), volume.path() }, {}, &output),
        0);
    // The first line of df's output is the heading, so the second one is taken. Its columns are
    // padded with spaces, which simplified() reduces to one before the split.
    const QStringList figures
        = QString::fromUtf8(output).split(QLatin1Char('\n')).value(1).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(figures.size(), 2) << output.constData();
    EXPECT_EQ(result.volumeTotalBytes, figures[0].toLongLong());
    EXPECT_EQ(result.volumeAvailableBytes, figures[1].toLongLong());
}

TEST(StorageScan, HiddenItemsAreLeftOutOnlyWhenAskedAndDoNotCountAsUnreadable)
{
    TempTree tree;
    tree.writeFile(QStringLiteral(".cache/deep/blob"), QByteArray(5000, 'c'));
    tree.writeFile(QStringLiteral(".hidden-file"), QByteArray(10, 'h'));
    tree.writeFile(QStringLiteral("shown.txt"), QByteArray(10, 's'));
    // ".cache" is left out with all below it, although "deep" and "blob" have no dot of their own.
    // Only shown.txt remains, and the skipped count stays at 0 because leaving an item out on
    // request isn't a failure to read it.
    const StorageScanResult without = scan(tree.path(), false);
    EXPECT_EQ(without.fileCount, 1);
    EXPECT_EQ(without.folderCount, 0);
    EXPECT_EQ(without.skippedCount, 0);
    const StorageScanResult with = scan(tree.path(), true);
    // With hidden items included, the sum is 5000 + 10 + 10 = 5020, and the two folders are
    // ".cache" and ".cache/deep".
    EXPECT_EQ(with.fileCount, 3);
    EXPECT_EQ(with.folderCount, 2);
    EXPECT_EQ(with.logicalBytes, 5020);
}

TEST(StorageScan, AnUnreadableFolderIsCountedAsSkippedAndTheRestMeasured)
{
    // Root may read a folder whatever its mode, so the scan would never meet an unreadable one
    // when run as root.
    runAsUnprivilegedUser([] {
        TempTree tree;
        tree.writeFile(QStringLiteral("locked/secret.bin"), QByteArray(900, 's'));
        tree.writeFile(QStringLiteral("open/a.bin"), QByteArray(300, 'a'));
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0), 0);
        // The mode is given back right after the scan, before any check, so that the folder can be
        // entered again when the tree is cleared away.
        const StorageScanResult result = scan(tree.path());
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0755);
        EXPECT_EQ(result.skippedCount, 1);
        EXPECT_EQ(result.fileCount, 1);
        EXPECT_EQ(result.logicalBytes, 300);
        // The locked folder still counts as a folder, as its name was seen in the root; only what
        // lies in it is missing from the files and bytes.
        EXPECT_EQ(result.folderCount, 2);
    });
}

TEST(StorageScan, AFileSystemMountedInsideIsLeftOutWhenStayingOnTheVolume)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    tree.writeFile(QStringLiteral("here.bin"), QByteArray(100, 'h'));
    const QString mountPoint = tree.makeFolder(QStringLiteral("mnt"));
    const ScopedMount tmpfs({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs") }, mountPoint);
    ASSERT_TRUE(tmpfs.mounted());
    // Declared after the mount, so it is destroyed before it: the files inside go first, and
    // nothing of this tree is left in use when the mount ends.
    TempTree inside(mountPoint);
    inside.writeFile(QStringLiteral("far/there.bin"), QByteArray(7000, 't'));
    const StorageScanResult staying = scan(tree.path(), true, true);
    const StorageScanResult crossing = scan(tree.path(), true, false);
    // Staying leaves out the mount point itself along with its contents, hence no folder at all,
    // though "mnt" is a directory in the root. Crossing lists it and adds its 7000 bytes to the
    // 100 of here.bin.
    EXPECT_EQ(staying.fileCount, 1);
    EXPECT_EQ(staying.folderCount, 0);
    EXPECT_FALSE(folderPaths(staying).contains(mountPoint));
    EXPECT_EQ(crossing.fileCount, 2);
    EXPECT_EQ(crossing.logicalBytes, 7100);
    EXPECT_TRUE(folderPaths(crossing).contains(mountPoint));
}

// A fresh tmpfs numbers its first file alike: two of them inside the folder hold two files with
// one inode number, which only their devices tell apart.
TEST(StorageScan, FilesOfTwoFileSystemsWithEqualInodeNumbersBothCount)
{
    CORVALENT_REQUIRE_ROOT();
    TwinFileSystems twins;
    ASSERT_TRUE(twins.firstMount.mounted() && twins.secondMount.mounted());
    twins.write(QStringLiteral("file.bin"), QByteArray(3000, 'a'), QByteArray(5000, 'b'));
    // The write checks with EXPECT that both files share an inode number on two devices. Without
    // that the scan would have nothing to confuse and the test would prove nothing, so it ends
    // here.
    ASSERT_FALSE(::testing::Test::HasFailure());
    TempTree &tree = twins.tree;
    const QString &second = twins.second;

    const StorageScanResult crossing = scan(tree.path(), true, false);
    // Taking the two files for one would give a count of 1 and 3000 or 5000 bytes instead of 8000.
    // The folder check below shows that the second file is also credited to its own mount point.
    EXPECT_EQ(crossing.fileCount, 2);
    EXPECT_EQ(crossing.logicalBytes, 8000);
    const StorageScanItem *secondFolder = folderNamed(crossing, second);
    ASSERT_TRUE(secondFolder);
    EXPECT_EQ(secondFolder->logicalBytes, 5000);
}

// A bind mount shows a folder of the same file system again: its device is the root's, so only the
// mount table tells it. Staying on the volume leaves it out; crossing it counts its files once.
TEST(StorageScan, ABindMountInsideIsLeftOutOrItsFilesCountedOnce)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    tree.writeFile(QStringLiteral("data/big.bin"), QByteArray(300000, 'b'));
    const QString view = tree.makeFolder(QStringLiteral("view"));
    // Reached through a link to the root as well: the table names the mount point without it.
    TempTree elsewhere;
    const QString linked = elsewhere.makeLink(QStringLiteral("root"), tree.path());
    const ScopedMount bound = ScopedMount::bind(tree.path(QStringLiteral("data")), view);
    ASSERT_TRUE(bound.mounted());

    // Both roots lead to the same files, and the figures must agree. Under the link, the scan has
    // to recognise the mount point although its own paths start differently from those in the
    // table.
    for (const QString &root : { tree.path(), linked }) {
        const StorageScanResult staying = scan(root, true, true);
        EXPECT_EQ(staying.fileCount, 1) << root.toStdString();
        EXPECT_EQ(staying.logicalBytes, 300000) << root.toStdString();
        EXPECT_EQ(staying.folderCount, 1) << root.toStdString();
        // Paths are expected under the root as it was given, not under the link's target.
        EXPECT_EQ(folderPaths(staying), QStringList { root + QStringLiteral("/data") });
    }
    const StorageScanResult crossing = scan(tree.path(), true, false);
    // The file can be reached through "data" and through "view" but is one inode, so it counts
    // once, while both folders count. Which of the two gets the bytes isn't checked here.
    EXPECT_EQ(crossing.fileCount, 1);
    EXPECT_EQ(crossing.logicalBytes, 300000);
    EXPECT_EQ(crossing.folderCount, 2);
}

TEST(StorageScan, TheLargestFilesAreKeptAcrossThousandsOfFilesInManyFolders)
{
    TempTree tree;
    // 1,200 sparse files of distinct sizes spread over 40 folders: nothing allocated, so their
    // logical sizes rank them, and the 500 largest are 700..1199 kB.
    for (int index = 0; index < 1200; ++index) {
        // Growing an empty file by resize leaves a hole instead of written data. As 8 and 5 share
        // no factor, the two remainders meet in all 40 pairs: index 13 goes to f5/3.
        QFile file(tree.writeFile(QStringLiteral("f%1/%2/file%3.txt").arg(index % 8).arg(index % 5).arg(index)));
        ASSERT_TRUE(file.resize(qint64(index) * 1000));
    }
    const StorageScanResult result = scan(tree.path());
    // The list of largest files stops at 500, but the count and the sums cover every file that was
    // met.
    EXPECT_EQ(result.fileCount, 1200);
    ASSERT_EQ(result.largestFiles.size(), 500);
    // Position 0 must hold 1199000 bytes and position 499 must hold 700000. As the sizes are all
    // different, a single file lost or misplaced among the kept ones shows up at its rank.
    for (qsizetype i = 0; i < 500; ++i)
        ASSERT_EQ(result.largestFiles[i].logicalBytes, (1199 - i) * 1000) << i;
}

TEST(StorageScan, AMissingRootOrAFileFailsAndCancellingStops)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("file.txt"), "f");
    // A path that is missing and a path that is a regular file end in the same message. A scan
    // that returns normally reaches ADD_FAILURE, so a silent empty result can't pass.
    for (const QString &path : { tree.path(QStringLiteral("gone")), file }) {
        try {
            scan(path);
            ADD_FAILURE() << "scanned " << path.toStdString();
        } catch (const AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("The folder could not be opened because it does not exist."));
        }
    }
    // The callback answers whether to go on. Saying no from the first question must end in
    // CancelledError, not in a partial result.
    EXPECT_THROW(StorageScan::scanFolder(tree.path(), true, true, [] { return false; }), CancelledError);
}

TEST(StorageAnalyzerModel, OnlyTheLatestScanLandsAndAFailureKeepsTheResult)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("first/a.bin"), QByteArray(10, 'a'));
    tree.writeFile(QStringLiteral("second/b.bin"), QByteArray(20, 'b'));
    // The trailing slash is given on purpose: the model drops it, so one folder doesn't appear
    // under two different URLs.
    StorageAnalyzerModel model(QUrl::fromLocalFile(tree.path(QStringLiteral("first/"))));
    EXPECT_EQ(model.folderURL(), QUrl::fromLocalFile(tree.path(QStringLiteral("first"))));
    EXPECT_FALSE(model.isScanning());
    int results = 0;
    QObject::connect(&model, &StorageAnalyzerModel::resultChanged, [&] { ++results; });

    model.startScan();
    EXPECT_TRUE(model.isScanning());
    // Replaces the scan just started before this thread has handled any events, so the first one
    // can't have landed yet.
    model.scanFolderAt(QUrl::fromLocalFile(tree.path(QStringLiteral("second"))));
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    // The model stops scanning when the second result lands, but work of the first may still be
    // under way. Draining it first makes the count of one below mean that nothing arrived
    // afterwards either.
    ASSERT_TRUE(detachedWorkSettled());
    EXPECT_EQ(results, 1);
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->rootURL, QUrl::fromLocalFile(tree.path(QStringLiteral("second"))));
    EXPECT_EQ(model.result()->logicalBytes, 20);

    // The folder goes before the walk: the no-such-file error, the result kept.
    QDir(tree.path(QStringLiteral("first"))).removeRecursively();
    model.scanFolderAt(QUrl::fromLocalFile(tree.path(QStringLiteral("first"))));
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("The folder could not be opened because it does not exist."));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->logicalBytes, 20);
    // The next start clears the message.
    model.scanFolderAt(QUrl::fromLocalFile(tree.path(QStringLiteral("second"))));
    // Checked before any waiting: the message has to go when the scan starts, not when it ends.
    EXPECT_TRUE(model.errorMessage().isEmpty());
    // Lets the last scan finish before the model and the tree it reads are destroyed.
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
}

// A scan that had done its work, but whose result had not come back yet, when it was cancelled or
// replaced: what it brings is dropped, and only the next scan's result lands.
TEST(StorageAnalyzerModel, AFinishedScanCancelledOrReplacedBeforeItsResultCameBackLandsNothing)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("first/a.bin"), QByteArray(10, 'a'));
    tree.writeFile(QStringLiteral("second/b.bin"), QByteArray(20, 'b'));
    const QUrl first = QUrl::fromLocalFile(tree.path(QStringLiteral("first")));
    const QUrl second = QUrl::fromLocalFile(tree.path(QStringLiteral("second")));
    StorageAnalyzerModel model(first);
    QStringList landed;
    QObject::connect(
        &model, &StorageAnalyzerModel::resultChanged, [&] { landed << model.result()->rootURL.toLocalFile(); });

    for (const bool cancelled : { true, false }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "replaced");
        landed.clear();
        model.scanFolderAt(first);
        // Blocks this thread without running its event loop: the first scan has done its work, but
        // its result is still waiting to be delivered here. Waiting with waitUntil instead would
        // let it land and miss the case.
        ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
        // In the second pass nothing is cancelled, so starting the next scan must by itself be
        // enough to drop the waiting result.
        if (cancelled) {
            model.cancelScan();
            EXPECT_FALSE(model.isScanning());
        }
        // Its result would come back before this one's.
        model.scanFolderAt(second);
        ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
        ASSERT_TRUE(detachedWorkSettled());
        // Exactly one landing, and that from the second folder. In the second pass the model
        // already holds this same result from the first, so the size below couldn't prove it
        // alone.
        EXPECT_EQ(landed, QStringList { second.toLocalFile() });
        ASSERT_TRUE(model.result());
        EXPECT_EQ(model.result()->logicalBytes, 20);
    }
}

TEST(StorageScan, AStopEndsEveryWorkerAtItsNextEntry)
{
    TempTree tree;
    // The last two digits of the index pick the folder: 12345 goes to 5/45. That spreads the files
    // over 100 folders of 200 each, enough for several workers to be busy at once.
    for (int index = 0; index < 20000; ++index)
        tree.writeFile(QStringLiteral("%1/%2/%3").arg(index % 10).arg(index % 100).arg(index));
    // Atomic because the workers ask from several threads; each call gets a number of its own.
    std::atomic<int> asked = 0;
    // Calls 1 to 1000 are told to go on, and from 1001 on the answer is no.
    EXPECT_THROW(StorageScan::scanFolder(tree.path(), true, true, [&] { return ++asked <= 1000; }), CancelledError);
    EXPECT_GT(asked.load(), 1000);
    // Leaves room for at most 99 refused questions, some for each worker still running. Workers
    // that carried on after a no would keep asking through the rest of the 20000 files and go far
    // past it.
    EXPECT_LT(asked.load(), 1100);
}

TEST(StorageAnalyzerModel, CancelKeepsThePreviousResultAndNothingOfTheCancelledScanLands)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("small/a.bin"), QByteArray(10, 'a'));
    // Far more files than in "small", so the scan has plenty left to do when it is cancelled right
    // after its start.
    for (int index = 0; index < 5000; ++index)
        tree.writeFile(QStringLiteral("many/%1/%2").arg(index % 50).arg(index));
    StorageAnalyzerModel model(QUrl::fromLocalFile(tree.path(QStringLiteral("small"))));
    model.startScan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    ASSERT_TRUE(model.result());
    // Counted only after the first result has landed, so any further change must come from the
    // cancelled scan.
    int results = 0;
    QObject::connect(&model, &StorageAnalyzerModel::resultChanged, [&] { ++results; });

    model.scanFolderAt(QUrl::fromLocalFile(tree.path(QStringLiteral("many"))));
    model.cancelScan();
    // Cancelling takes effect in the model at once, without waiting for the worker to stop.
    EXPECT_FALSE(model.isScanning());
    // Gives the cancelled scan every chance to deliver something before its absence is checked.
    ASSERT_TRUE(detachedWorkSettled());
    EXPECT_EQ(results, 0);
    EXPECT_EQ(model.result()->rootURL, QUrl::fromLocalFile(tree.path(QStringLiteral("small"))));
    EXPECT_FALSE(model.isScanning());
    // Stopping at the user's wish isn't an error, so the cancelled scan must leave no message
    // behind.
    EXPECT_TRUE(model.errorMessage().isEmpty());
}
