// Extraction that starts while the archive is still being listed: the verdict still decides, the
// disk is guarded until it comes, and Cancel stops it all.
#include "pane/archives/PaneArchives.h"

#include "PaneArchiveTestSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>

using Type = CraftedEntry::Type;

namespace {

constexpr qint64 mebibyte = qint64(1) << 20;

// Watches from a thread of its own, every millisecond, how often a destination folder appears and
// the most of its disk in use at once: what the early bsdtar did before anyone else could look.
class DestinationWatch {
public:
    DestinationWatch(const QString &destination, const QString &disk)
        : m_destination(QFile::encodeName(destination))
        , m_disk(QFile::encodeName(disk))
        , m_thread([this] { run(); })
    {
    }
    ~DestinationWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    DestinationWatch(const DestinationWatch &) = delete;
    DestinationWatch &operator=(const DestinationWatch &) = delete;

    int appearances() const { return m_appearances; }
    qint64 peakUsedBytes() const { return m_peakUsed; }

private:
    void run()
    {
        bool present = false;
        while (!m_stop) {
            struct stat info { };
            const bool now = ::lstat(m_destination.constData(), &info) == 0;
            if (now && !present)
                ++m_appearances;
            present = now;
            struct statvfs disk { };
            if (::statvfs(m_disk.constData(), &disk) == 0)
                m_peakUsed = std::max<qint64>(m_peakUsed, qint64(disk.f_blocks - disk.f_bfree) * qint64(disk.f_frsize));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const QByteArray m_destination;
    const QByteArray m_disk;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_appearances { 0 };
    std::atomic<qint64> m_peakUsed { 0 };
    std::thread m_thread;
};

void startExtracting(PaneViewModel &pane, const QString &archive)
{
    pane.setSelection({ url(archive) });
    extractSelectedArchives(pane);
}

// A disk with more than the 1 GiB of room that lets extraction start before the verdict, holding
// one archive in its folder "work", shown in a pane.
struct AmpleDisk {
    SmallDisk disk { 1280 };
    QString folder = disk.path() + QStringLiteral("/work");
    PaneViewModel pane;

    explicit AmpleDisk(const QString &name, const QList<CraftedEntry> &entries)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        craftArchive(folder + QLatin1Char('/') + name, entries);
        showFolder(pane, folder, 1);
    }
};

} // namespace

TEST(PaneEarlyExtraction, AnArchiveRefusedWhileBsdtarUnpacksItLeavesNoFolder)
{
    // The ZIP's listing is read from its central directory at once, while bsdtar has thousands
    // of entries to write before it meets the one that climbs out.
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("parent/work"));
    tree.writeFile(QStringLiteral("parent/x"), "outside");
    QList<CraftedEntry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.append({ "benign/" + QByteArray::number(i) + ".txt", Type::file, "benign text" });
    entries.append({ "../x", Type::file, "planted" });
    craftArchive(folder + QStringLiteral("/mixed.zip"), entries);
    PaneViewModel pane;
    showFolder(pane, folder, 1);
    const QStringList before = treeManifest(tree.path());

    const QUuid activities = newestActivity();
    {
        const DestinationWatch watch(folder + QStringLiteral("/mixed"), folder);
        startExtracting(pane, folder + QStringLiteral("/mixed.zip"));
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_GE(watch.appearances(), 1) << "bsdtar did not start before the verdict";
    }
    EXPECT_EQ(message(pane),
        QStringLiteral("mixed.zip: not extracted — entries would be written outside the destination folder: ../x"));
    EXPECT_EQ(treeManifest(tree.path()), before);
}

TEST(PaneEarlyExtraction, BeforeTheVerdictBsdtarTakesNoMoreThanItsAllowanceOfTheDisk)
{
    // The sizes listing of a compressed tar decompresses it all: a bomb of 8 GiB keeps the verdict
    // away while bsdtar could fill the disk. The allowance on a disk with 1.25 GiB free is
    // 256 MiB; past it the early run stops and the archive waits for its verdict.
    const struct {
        const char *archive;
        const char *folder;
        qint64 zeros;
        QString message; // empty: extracted
    } cases[] = {
        { "bomb.tar.gz", "bomb", qint64(8) << 30,
            QStringLiteral("bomb.tar.gz: not extracted — its contents need 8.59 GB, more than the ") },
        { "large.tar.bz2", "large", 900 * mebibyte, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        // The listing decompresses 900 MiB where the early run needs 256 MiB to reach its allowance;
        // a machine busy enough can still let the verdict come first, and then the early run simply
        // finishes. The stop and the second run must be seen in one of a few tries.
        int appearances = 0;
        for (int attempt = 0; attempt < 3 && appearances < 2; ++attempt) {
            AmpleDisk ample(
                QLatin1String(c.archive), { { "zeros", Type::file, {}, c.zeros }, { "a.txt", Type::file, "a" } });
            const QString destination = ample.folder + QLatin1Char('/') + QLatin1String(c.folder);
            const QStringList before = treeManifest(ample.disk.path());

            const QUuid activities = newestActivity();
            const DestinationWatch watch(destination, ample.disk.path());
            startExtracting(ample.pane, ample.folder + QLatin1Char('/') + QLatin1String(c.archive));
            ASSERT_TRUE(waitForArchiveCommand(ample.pane, activities, 120000));
            appearances = watch.appearances();
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(message(ample.pane).startsWith(c.message)) << message(ample.pane).toStdString();
                // The stop is seen by a poll every 15 ms, which a loaded machine can hold back
                // while bsdtar writes on (475 MiB seen on two busy cores); without it bsdtar fills
                // the 1.25 GiB disk.
                EXPECT_LT(watch.peakUsedBytes(), 768 * mebibyte);
                EXPECT_EQ(treeManifest(ample.disk.path()), before);
                // The early run made the folder once, and the refusal removed it.
                EXPECT_EQ(appearances, 1);
                break;
            }
            EXPECT_FALSE(ample.pane.errorMessage()) << message(ample.pane).toStdString();
            EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 1 archive"));
            EXPECT_EQ(QFileInfo(destination + QStringLiteral("/zeros")).size(), c.zeros);
            EXPECT_EQ(QFileInfo(destination + QStringLiteral("/a.txt")).size(), 1);
            EXPECT_GE(appearances, 1);
            EXPECT_LE(appearances, 2);
        }
        // Once for the early run, and once more when it was stopped at its allowance and the
        // verdict let the archive through.
        if (c.message.isEmpty()) {
            EXPECT_EQ(appearances, 2);
        }
    }
}

TEST(PaneEarlyExtraction, CancelBeforeTheVerdictStopsTheListingsAndBsdtar)
{
    // Listing 1.5 GiB of bzip2 takes seconds; Cancel must not wait for it.
    AmpleDisk ample(QStringLiteral("slow.tar.bz2"), { { "zeros", Type::file, {}, 1536 * mebibyte } });
    const QString destination = ample.folder + QStringLiteral("/slow");
    const QStringList before = treeManifest(ample.disk.path());

    const QUuid activities = newestActivity();
    startExtracting(ample.pane, ample.folder + QStringLiteral("/slow.tar.bz2"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(destination); }));
    ProgressCenter::shared().requestCancellation();
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    ASSERT_TRUE(waitForArchiveCommand(ample.pane, activities));
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_EQ(ProgressCenter::shared().activities().first().state, FileOperationActivityState::cancelled);
    EXPECT_FALSE(ample.pane.errorMessage()) << message(ample.pane).toStdString();
    EXPECT_EQ(treeManifest(ample.disk.path()), before);
}
