#include "inspect/ChecksumToolModel.h"
#include "core/FileItem.h"
#include "platform/DetachedTask.h"

#include "support/TestSupport.h"

#include "InspectTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString abcMD5 = QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
const QString abcSHA1 = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");
const QString abcSHA256 = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
const QString abcSHA512 = QStringLiteral("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");

// The completed counts the model published, and whether the results were already there at each.
struct CountTrace {
    explicit CountTrace(ChecksumToolModel &model)
    {
        QObject::connect(&model, &ChecksumToolModel::completedCountChanged, &model, [this, &model] {
            counts.append({ model.completedCount(), model.results().size() });
        });
    }
    QList<std::pair<int, qsizetype>> counts;
};

} // namespace

// A FIFO put in the place of the second file after it was chosen is refused at once, never waited
// on; the other files are listed in their order and the failure line names the pipe.
TEST(ChecksumToolModel, AFileThatFailsIsLeftOutAndReportedWhileTheOthersAreListed)
{
    TempTree tree;
    const QString first = tree.writeFile(QStringLiteral("first.txt"), "abc");
    const QString second = tree.writeFile(QStringLiteral("odd: name"), "abc");
    const QString third = tree.writeFile(QStringLiteral("third.bin"), "");
    ChecksumToolModel model(
        QList<FileItem> { FileItem::local(first), FileItem::local(second), FileItem::local(third) });
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_EQ(::mkfifo(QFile::encodeName(second).constData(), 0600), 0);
    CountTrace trace(model);

    model.calculate();
    EXPECT_TRUE(model.isCalculating());
    ASSERT_TRUE(waitUntil([&] { return !model.isCalculating(); }));

    // 0 as the run starts, 1 and 2 as files finish, 3 together with the results.
    const QList<std::pair<int, qsizetype>> expected { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 2 } };
    EXPECT_EQ(trace.counts, expected);
    ASSERT_EQ(model.results().size(), 2);
    EXPECT_EQ(model.results()[0].url, QUrl::fromLocalFile(first));
    EXPECT_EQ(model.results()[1].url, QUrl::fromLocalFile(third));
    EXPECT_EQ(model.results()[0].value(ChecksumAlgorithm::sha512), abcSHA512);
    EXPECT_EQ(model.results()[1].value(ChecksumAlgorithm::md5), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("odd: name: "))) << model.errorMessage()->toStdString();
    EXPECT_FALSE(model.errorMessage()->contains(QLatin1Char('\n')));
    EXPECT_GT(model.errorMessage()->size(), QStringLiteral("odd: name: ").size());
}

TEST(ChecksumToolModel, EveryFileFailingGivesNoResultsAndOneLineEach)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("folder"));
    ChecksumToolModel model(QList<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("gone"))),
        QUrl::fromLocalFile(tree.path(QStringLiteral("folder"))) });
    model.calculate();
    ASSERT_TRUE(waitUntil([&] { return !model.isCalculating(); }));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.copyAllText(), QString());
    const QStringList lines = model.errorMessageText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("gone: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("folder: ")));

    model.clearErrorMessage();
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST(ChecksumToolModel, CalculatingAgainDuringARunChangesNothingAndARunAfterItStartsAfresh)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("a.txt"), "abc");
    ChecksumToolModel model(QList<QUrl> { QUrl::fromLocalFile(path) });
    QSignalSpy starts(&model, &ChecksumToolModel::isCalculatingChanged);
    model.calculate();
    model.calculate();
    EXPECT_EQ(starts.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return !model.isCalculating(); }));
    ASSERT_EQ(model.results().size(), 1);

    tree.writeFile(QStringLiteral("a.txt"), "changed");
    model.calculate();
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.completedCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return !model.isCalculating(); }));
    ASSERT_EQ(model.results().size(), 1);
    EXPECT_NE(model.results()[0].value(ChecksumAlgorithm::md5), abcMD5);
}

TEST(ChecksumToolModel, NoFilesFinishAtOnceWithNothing)
{
    ChecksumToolModel model(QList<QUrl> {});
    model.calculate();
    EXPECT_FALSE(model.isCalculating());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST(ChecksumToolModel, CopyTextIsFiveLinesPerFileWithOneEmptyLineBetweenAndNoFinalLineFeed)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("a.txt"), "abc");
    const QString b = tree.writeFile(QStringLiteral("b.txt"), "abc");
    ChecksumToolModel model(QList<QUrl> { QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) });
    model.calculate();
    ASSERT_TRUE(waitUntil([&] { return !model.isCalculating(); }));
    const QString block = QStringLiteral("MD5: ") + abcMD5 + QStringLiteral("\nSHA-1: ") + abcSHA1
        + QStringLiteral("\nSHA-256: ") + abcSHA256 + QStringLiteral("\nSHA-512: ") + abcSHA512;
    EXPECT_EQ(ChecksumToolModel::copyText(model.results()[0]), a + QLatin1Char('\n') + block);
    EXPECT_EQ(
        model.copyAllText(), a + QLatin1Char('\n') + block + QStringLiteral("\n\n") + b + QLatin1Char('\n') + block);
}

// Destroying the model during a run on 1 GiB stops the pass at its next chunk: the pool goes
// idle having read a small part of the file, and nothing more is started.
TEST(ChecksumToolModel, DestroyingTheModelStopsTheRunningPassWithinAChunk)
{
    TempTree tree;
    const QString huge = tree.writeFile(QStringLiteral("huge.bin"));
    ASSERT_TRUE(QFile::resize(huge, qint64(1) << 30));
    const QString after = tree.writeFile(QStringLiteral("after.txt"), "abc");
    auto model
        = std::make_unique<ChecksumToolModel>(QList<QUrl> { QUrl::fromLocalFile(huge), QUrl::fromLocalFile(after) });
    const qint64 before = bytesReadSoFar();
    model->calculate();
    // Let the pass get going (a few chunks) before the sheet closes.
    ASSERT_TRUE(waitUntil([&] { return bytesReadSoFar() - before > 8 * (qint64(1) << 20); }, 30000));
    model.reset();
    ASSERT_TRUE(detachedWorkPool().waitForDone(30000));
    const qint64 read = bytesReadSoFar() - before;
    EXPECT_LT(read, qint64(1) << 29) << read;
    // No later file: its pass never started, so the pool stays idle.
    QTest::qWait(50); // the run's coroutine may still be queued to resume; it must not go on
    EXPECT_EQ(detachedWorkPool().activeThreadCount(), 0);
}
