#include "storage/DuplicateFinderModel.h"

#include "platform/AppError.h"
#include "platform/CancelledError.h"
#include "platform/UniqueFd.h"
#include "storage/DuplicateScan.h"

#include "storage/StorageTestSupport.h"
#include "support/LoopMount.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray filled(char byte, qsizetype size)
{
    return QByteArray(size, byte);
}

QStringList relativePaths(const TempTree &tree, const DuplicateGroup &group)
{
    QStringList paths;
    for (const QUrl &url : group.files)
        paths << url.toLocalFile().mid(tree.path().size() + 1);
    return paths;
}

bool finished(const DuplicateFinderModel &model)
{
    return waitUntil([&] { return !model.isScanning(); }, 20000);
}

} // namespace

TEST(DuplicateScan, GroupsByContentLargestSavingFirstInPlainPathOrder)
{
    TempTree tree;
    // Three of 1000 bytes save 2000; two of 3000 save 3000.
    tree.writeFile(QStringLiteral("small/one"), filled('s', 1000));
    tree.writeFile(QStringLiteral("small/two"), filled('s', 1000));
    tree.writeFile(QStringLiteral("small/deep/three"), filled('s', 1000));
    tree.writeFile(QStringLiteral("big/a.txt"), filled('b', 3000));
    tree.writeFile(QStringLiteral("big/B.txt"), filled('b', 3000));
    // Equal size, other content; empty files; a link; hidden files and a hidden folder.
    tree.writeFile(QStringLiteral("other/x"), filled('x', 500));
    tree.writeFile(QStringLiteral("other/y"), filled('y', 500));
    tree.writeFile(QStringLiteral("empty/e1"));
    tree.writeFile(QStringLiteral("empty/e2"));
    tree.makeLink(QStringLiteral("links/to-a"), tree.path(QStringLiteral("big/a.txt")));
    tree.writeFile(QStringLiteral(".hidden-copy"), filled('b', 3000));
    tree.writeFile(QStringLiteral(".cache/copy"), filled('s', 1000));

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(relativePaths(tree, groups[0]), (QStringList { "big/B.txt", "big/a.txt" }));
    EXPECT_EQ(groups[0].size, 3000);
    EXPECT_EQ(groups[0].reclaimableBytes(), 3000);
    // The id is the content's SHA-256: 3000 × "b".
    EXPECT_EQ(groups[0].id,
        QString::fromLatin1(QCryptographicHash::hash(filled('b', 3000), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(relativePaths(tree, groups[1]), (QStringList { "small/deep/three", "small/one", "small/two" }));
    EXPECT_EQ(groups[1].reclaimableBytes(), 2000);
}

// Beyond the first 64 KiB: files alike at their start but not at their end are no group; files
// alike throughout are, however large.
TEST(DuplicateScan, ContentBeyondTheStartDecides)
{
    TempTree tree;
    const QByteArray start = filled('p', 64 * 1024);
    tree.writeFile(QStringLiteral("tail-a"), start + filled('1', 300000));
    tree.writeFile(QStringLiteral("tail-b"), start + filled('2', 300000));
    const QByteArray large = filled('L', 3 * 1024 * 1024 + 7);
    tree.writeFile(QStringLiteral("large-1"), large);
    tree.writeFile(QStringLiteral("large-2"), large);
    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(relativePaths(tree, groups[0]), (QStringList { "large-1", "large-2" }));
    EXPECT_EQ(groups[0].size, large.size());
    // sha256sum gives the id.
    QProcess sum;
    sum.start(QStringLiteral("/usr/bin/sha256sum"), { tree.path(QStringLiteral("large-1")) });
    ASSERT_TRUE(sum.waitForFinished());
    EXPECT_EQ(groups[0].id, QString::fromLatin1(sum.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0));
}

QString sha256Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Files of one size are told apart whichever of them the walk meets first: several contents
// sharing their start, one sharing nothing, more copies than are read side by side at once (so
// that some reads see no copy of the file they are compared with), small and large sizes.
TEST(DuplicateScan, EveryContentOfOneSizeFindsItsCopies)
{
    TempTree tree;
    const auto content = [](char start, char tail, qsizetype size) {
        return filled(start, 64 * 1024) + filled(tail, size - 64 * 1024);
    };
    struct Kind {
        QByteArray content;
        int copies;
    };
    const Kind kinds[] = {
        { content('s', 'a', 100000), 3 }, // three kinds with one start
        { content('s', 'b', 100000), 2 },
        { content('s', 'c', 100000), 1 },
        { content('t', 'a', 100000), 2 }, // another start
        { filled('x', 100000) + "1", 1 }, // one byte longer: a size of its own
        { content('m', 'h', 70000), 20 }, // many copies, in several batches, of two kinds
        { content('m', 'i', 70000), 19 },
        { filled('e', 900), 2 }, // no longer than the start
        { filled('f', 900), 1 },
        { filled('g', 900), 2 },
    };
    QHash<QString, int> expected; // copies by digest, for the kinds that have some
    for (int kind = 0; kind < int(std::size(kinds)); ++kind) {
        for (int copy = 0; copy < kinds[kind].copies; ++copy)
            tree.writeFile(QStringLiteral("kind-%1/copy-%2").arg(kind).arg(copy), kinds[kind].content);
        if (kinds[kind].copies > 1)
            expected.insert(sha256Of(kinds[kind].content), kinds[kind].copies);
    }

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    QHash<QString, int> found;
    for (const DuplicateGroup &group : groups) {
        found.insert(group.id, int(group.files.size()));
        // All copies of one kind, under one folder.
        const QString folder = relativePaths(tree, group).first().section(QLatin1Char('/'), 0, 0);
        for (const QString &path : relativePaths(tree, group))
            EXPECT_EQ(path.section(QLatin1Char('/'), 0, 0), folder) << group.id.toStdString();
    }
    EXPECT_EQ(found, expected);
}

// Files alike but for their last byte are no copies, wherever that byte falls: in the start, just
// past it, alone in a read of its own, or at the end of a read.
TEST(DuplicateScan, FilesDifferingOnlyInTheLastByteAreNoCopies)
{
    TempTree tree;
    const qsizetype sizes[] = { 1, 1000, 64 * 1024, 64 * 1024 + 1, 1024 * 1024, 1024 * 1024 + 1,
        64 * 1024 + 1024 * 1024, 64 * 1024 + 1024 * 1024 + 1 };
    QList<QStringList> expected;
    for (const qsizetype size : sizes) {
        QByteArray content(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char('a' + i % 23);
        const QString folder = QStringLiteral("size-%1").arg(size);
        tree.writeFile(folder + QStringLiteral("/copy-1"), content);
        tree.writeFile(folder + QStringLiteral("/copy-2"), content);
        content.back() = char(content.back() + 1);
        tree.writeFile(folder + QStringLiteral("/last-byte-differs"), content);
        expected.prepend({ folder + QStringLiteral("/copy-1"), folder + QStringLiteral("/copy-2") });
    }

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    QList<QStringList> found;
    for (const DuplicateGroup &group : groups)
        found << relativePaths(tree, group);
    EXPECT_EQ(found, expected);
}

// One size with more files than are compared at once: the first file the walk meets has its only
// copy in a later batch, so the first batch finds nothing alike, and the group still carries the
// content's digest.
TEST(DuplicateScan, ACopyOfTheFirstFileMetFoundOnlyInALaterBatchCarriesItsDigest)
{
    TempTree tree;
    constexpr int files = 19;
    for (int file = 0; file < files; ++file)
        tree.writeFile(QStringLiteral("f-%1").arg(file), filled('a', 70000));
    // The walk meets a folder's names in the order the file system lists them.
    QStringList met;
    DIR *folder = ::opendir(QFile::encodeName(tree.path()).constData());
    ASSERT_TRUE(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            met << QFile::decodeName(entry->d_name);
    }
    ::closedir(folder);
    ASSERT_EQ(met.size(), files);
    const QByteArray content = filled('c', 70000);
    for (int file = 0; file < files; ++file) {
        const bool copy = file == 0 || file == 17;
        tree.writeFile(met[file], copy ? content : filled('u', 69999) + char('A' + file));
    }

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 1);
    QStringList expected { met[0], met[17] };
    expected.sort();
    EXPECT_EQ(relativePaths(tree, groups[0]), expected);
    EXPECT_EQ(groups[0].id, sha256Of(content));
}

// Two hard links to one file and a copy: one group of three paths, but deleting a link frees
// nothing, so one size is reclaimable. Two links alone are listed with nothing to reclaim.
TEST(DuplicateScan, HardLinksAreListedButCountOnce)
{
    TempTree tree;
    const QString original = tree.writeFile(QStringLiteral("original"), filled('h', 4000));
    ASSERT_EQ(
        ::link(original.toLocal8Bit().constData(), tree.path(QStringLiteral("link")).toLocal8Bit().constData()), 0);
    tree.writeFile(QStringLiteral("copy"), filled('h', 4000));
    const QString alone = tree.writeFile(QStringLiteral("solo/alone"), filled('z', 100000));
    ASSERT_EQ(
        ::link(alone.toLocal8Bit().constData(), tree.path(QStringLiteral("solo/twin")).toLocal8Bit().constData()), 0);

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(relativePaths(tree, groups[0]), (QStringList { "copy", "link", "original" }));
    EXPECT_EQ(groups[0].distinctFiles, 2);
    EXPECT_EQ(groups[0].reclaimableBytes(), 4000);
    EXPECT_EQ(relativePaths(tree, groups[1]), (QStringList { "solo/alone", "solo/twin" }));
    EXPECT_EQ(groups[1].reclaimableBytes(), 0);
}

// A bind mount shows the same files again under a second path, with the same device and inode and
// one link: that is one file under one name, never a copy, since removing "the copy" would remove
// it. Hard links seen through the mount are listed once per name.
TEST(DuplicateScan, FilesSeenAgainThroughABindMountAreNoCopies)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    tree.writeFile(QStringLiteral("data/only.bin"), filled('o', 300000));
    const QString linked = tree.writeFile(QStringLiteral("data/linked.bin"), filled('l', 5000));
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("data/link.bin"))).constData()),
        0);
    const QString view = tree.makeFolder(QStringLiteral("view"));
    const ScopedMount bound = ScopedMount::bind(tree.path(QStringLiteral("data")), view);
    ASSERT_TRUE(bound.mounted());

    QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 1);
    QStringList names;
    for (const QUrl &file : groups[0].files)
        names << file.fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList { "link.bin", "linked.bin" }));
    EXPECT_EQ(groups[0].reclaimableBytes(), 0);

    // With a real copy beside it, the file is one of two.
    tree.writeFile(QStringLiteral("copy.bin"), filled('o', 300000));
    groups = DuplicateScan::findDuplicates(tree.path());
    ASSERT_EQ(groups.size(), 2);
    const QStringList copies = relativePaths(tree, groups[0]);
    ASSERT_EQ(copies.size(), 2) << copies.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(copies[0], QStringLiteral("copy.bin"));
    EXPECT_TRUE(copies[1] == QStringLiteral("data/only.bin") || copies[1] == QStringLiteral("view/only.bin"))
        << copies[1].toStdString();
    EXPECT_EQ(groups[0].reclaimableBytes(), 300000);
}

// Two file systems mounted inside the folder, each with a copy: a fresh tmpfs numbers its first
// file alike, so only the device tells the two copies apart from one file met twice.
TEST(DuplicateScan, CopiesOnTwoFileSystemsWithEqualInodeNumbersAreTwoFiles)
{
    CORVALENT_REQUIRE_ROOT();
    TwinFileSystems twins;
    ASSERT_TRUE(twins.firstMount.mounted() && twins.secondMount.mounted());
    const auto [a, b] = twins.write(QStringLiteral("copy.bin"), filled('t', 70000), filled('t', 70000));
    ASSERT_FALSE(::testing::Test::HasFailure());

    const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(twins.tree.path());
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].files, (QList<QUrl> { QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) }));
    EXPECT_EQ(groups[0].distinctFiles, 2);
    EXPECT_EQ(groups[0].reclaimableBytes(), 70000);
}

// A file with many names that grows while it is walked is met under several sizes: it is one
// file, listed once with all its names, never a copy of itself or a name of another file.
TEST(DuplicateScan, AFileGrowingWhileWalkedIsOneFileUnderAllItsNames)
{
    TempTree tree;
    const QString grown = tree.writeFile(QStringLiteral("names/name-000"), filled('g', 1000));
    constexpr int names = 200;
    for (int name = 1; name < names; ++name) {
        ASSERT_EQ(::link(QFile::encodeName(grown).constData(),
                      QFile::encodeName(tree.path(QStringLiteral("names/name-%1").arg(name, 3, 10, QLatin1Char('0'))))
                          .constData()),
            0);
    }
    const UniqueFd appending(::open(QFile::encodeName(grown).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(appending.isValid());
    std::atomic<int> appended { 0 };
    std::jthread writer([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            if (::write(appending.get(), "g", 1) == 1)
                appended.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int scan = 0; scan < 50; ++scan) {
        const int before = appended.load();
        const QList<DuplicateGroup> groups = DuplicateScan::findDuplicates(tree.path());
        ASSERT_EQ(groups.size(), 1) << "scan " << scan;
        ASSERT_EQ(groups[0].files.size(), names) << "scan " << scan;
        EXPECT_EQ(groups[0].files.first(), QUrl::fromLocalFile(grown));
        EXPECT_EQ(groups[0].distinctFiles, 1);
        EXPECT_EQ(groups[0].reclaimableBytes(), 0);
        // The writer kept on while the scan ran.
        ASSERT_TRUE(waitUntil([&] { return appended.load() > before; }));
    }
}

TEST(DuplicateScan, AnUnreadableCandidateFailsTheScanAnUnreadableFolderIsPassedOver)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        tree.writeFile(QStringLiteral("a"), filled('u', 2000));
        tree.writeFile(QStringLiteral("closed/b"), filled('u', 2000));
        ASSERT_EQ(::chmod(tree.path(QStringLiteral("closed")).toLocal8Bit().constData(), 0), 0);
        // The closed folder's copy is never seen: no group, no failure.
        EXPECT_TRUE(DuplicateScan::findDuplicates(tree.path()).isEmpty());
        ::chmod(tree.path(QStringLiteral("closed")).toLocal8Bit().constData(), 0755);

        const QString locked = tree.writeFile(QStringLiteral("locked"), filled('u', 2000));
        ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0), 0);
        try {
            DuplicateScan::findDuplicates(tree.path());
            ADD_FAILURE() << "an unreadable candidate gave a result";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("locked"))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("Permission denied"))) << error.message().toStdString();
        }
        // A file of unique size is never opened, so it disturbs nothing.
        ::chmod(locked.toLocal8Bit().constData(), 0644);
        const QString unique = tree.writeFile(QStringLiteral("unique"), filled('q', 77));
        ASSERT_EQ(::chmod(unique.toLocal8Bit().constData(), 0), 0);
        EXPECT_EQ(DuplicateScan::findDuplicates(tree.path()).size(), 1);
    });
}

TEST(DuplicateScan, AStopEndsTheScan)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), filled('c', 2000));
    tree.writeFile(QStringLiteral("b"), filled('c', 2000));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(DuplicateScan::findDuplicates(tree.path(), stop.get_token()), CancelledError);
}

TEST(DuplicateFinderModel, PublishesGroupsAndTotalsAndEmptiesThemWhileScanning)
{
    TempTree tree;
    for (const char *name : { "s1", "s2", "s3" })
        tree.writeFile(QLatin1String(name), filled('s', 1000));
    for (const char *name : { "b1", "b2" })
        tree.writeFile(QLatin1String(name), filled('b', 3000));
    // A second name of one of them is one more file listed, and nothing more to reclaim.
    ASSERT_EQ(::link(QFile::encodeName(tree.path(QStringLiteral("s1"))).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("s1-link"))).constData()),
        0);
    DuplicateFinderModel model(QUrl::fromLocalFile(tree.path() + QStringLiteral("/./")));
    EXPECT_EQ(model.folderURL(), QUrl::fromLocalFile(tree.path()));
    EXPECT_FALSE(model.isScanning());
    EXPECT_TRUE(model.groups().isEmpty());

    model.startScan();
    EXPECT_TRUE(model.isScanning());
    ASSERT_TRUE(finished(model));
    ASSERT_EQ(model.groups().size(), 2);
    EXPECT_EQ(model.groups().first().size, 3000);
    EXPECT_EQ(model.duplicateFileCount(), 6);
    EXPECT_EQ(model.reclaimableBytes(), 5000);
    EXPECT_FALSE(model.errorMessage());

    // A new scan starts from nothing; one that finds nothing leaves nothing.
    for (const char *name : { "s1", "s1-link", "s2", "s3", "b1", "b2" })
        QFile::remove(tree.path(QLatin1String(name)));
    model.startScan();
    EXPECT_TRUE(model.groups().isEmpty());
    ASSERT_TRUE(finished(model));
    EXPECT_TRUE(model.groups().isEmpty());
    EXPECT_EQ(model.reclaimableBytes(), 0);
}

TEST(DuplicateFinderModel, AFailureSetsTheMessageAndLeavesNoGroups)
{
    TempTree tree;
    DuplicateFinderModel model(QUrl::fromLocalFile(tree.path(QStringLiteral("missing"))));
    model.startScan();
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(
        model.errorMessage(), tree.path(QStringLiteral("missing")) + QStringLiteral(": No such file or directory"));
    EXPECT_TRUE(model.groups().isEmpty());
    model.clearErrorMessage();
    EXPECT_FALSE(model.errorMessage());

    DuplicateFinderModel remote(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    remote.startScan();
    ASSERT_TRUE(finished(remote));
    EXPECT_EQ(remote.errorMessage(), QStringLiteral("Duplicates are found in local folders only."));
}

// A second scan stops the first: only the second one's outcome is published, once. Released while
// scanning, the model takes its scan with it and nothing arrives later.
TEST(DuplicateFinderModel, ANewScanReplacesTheRunningOneAndReleaseStopsIt)
{
    TempTree tree;
    for (int i = 0; i < 40; ++i)
        tree.writeFile(QStringLiteral("f%1").arg(i), filled('r', 2 * 1024 * 1024));
    DuplicateFinderModel model(QUrl::fromLocalFile(tree.path()));
    QSignalSpy scanning(&model, &DuplicateFinderModel::isScanningChanged);
    model.startScan();
    model.startScan();
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(scanning.size(), 2); // on once, off once
    ASSERT_EQ(model.groups().size(), 1);
    EXPECT_EQ(model.groups().first().files.size(), 40);

    auto released = std::make_unique<DuplicateFinderModel>(QUrl::fromLocalFile(tree.path()));
    released->startScan();
    released.reset();
    // Nothing left to deliver into: the scan's end comes back to the event loop without a crash.
    EXPECT_TRUE(detachedWorkSettled());
}

// A scan replaced after it had done its work but before its result came back to this thread: the
// result it brings is not wanted, and only the second scan's outcome shows.
TEST(DuplicateFinderModel, TheResultOfAReplacedScanThatHadFinishedIsDropped)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a"), filled('d', 2000));
    DuplicateFinderModel model(QUrl::fromLocalFile(tree.path()));
    QSignalSpy scanning(&model, &DuplicateFinderModel::isScanningChanged);
    model.startScan();
    ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
    tree.writeFile(QStringLiteral("b"), filled('d', 2000));
    model.startScan();
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(scanning.size(), 2); // on once, off once
    ASSERT_EQ(model.groups().size(), 1);
    EXPECT_EQ(model.groups().first().files.size(), 2);
    EXPECT_TRUE(detachedWorkSettled());
    EXPECT_EQ(scanning.size(), 2);
    EXPECT_EQ(model.groups().size(), 1);
}
