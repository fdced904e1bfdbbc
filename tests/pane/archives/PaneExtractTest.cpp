/*
 * Unpacks the archives selected in a pane and checks the folders they get, the messages for those
 * refused or failed, and undo and redo of the whole batch. The fixture selects archives by name
 * and waits until the command has ended. Archives are handled in the pane's listing order, which
 * decides the folder names when two want the same one and the order in which undo works back. A
 * small inotify helper records that undo order, since the finished state on disk does not show it.
 */
#include "core/UndoCenter.h"
#include "pane/archives/PaneArchives.h"
#include "platform/Trash.h"

#include "PaneArchiveTestSupport.h"

#include <QDir>
#include <QFile>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using Type = CraftedEntry::Type;

namespace {

class PaneExtractTest : public ::testing::Test {
protected:
    // Extracts the named archives of the pane's folder and waits for the outcome.
    void extract(const QStringList &names)
    {
        // A set has no order, so the order in which a test names its archives has no effect; the
        // pane's listing decides.
        QSet<QUrl> urls;
        for (const QString &name : names)
            urls.insert(url(folder + QLatin1Char('/') + name));
        pane.setSelection(urls);
        // Taken before the command starts, so that the wait cannot mistake the activity of an
        // earlier extraction for this one.
        const QUuid before = newestActivity();
        extractSelectedArchives(pane);
        ASSERT_TRUE(waitForArchiveCommand(pane, before));
    }

    // The expected number of items is read from disk here, so everything the test needs in the
    // folder has to be written before.
    void show() { showFolder(pane, folder, int(entryNames(folder).size())); }

    // `folder` is made inside `tree`, so the order of these members matters; the pane goes first
    // on destruction.
    TempTree tree;
    QString folder = tree.makeFolder(QStringLiteral("work"));
    PaneViewModel pane;
};

// The names that arrive in a folder, in the order the kernel saw them arrive: two arrivals
// within one tick of the file-system clock share a modification time, never an order.
class ArrivalOrder {
public:
    // Records only what arrives after construction, so create it before the action to be observed,
    // on a folder that already exists. Both flags are needed for files made in place and files
    // renamed into the folder. IN_NONBLOCK lets names() end when the queue is empty; a blocking
    // read would hang there.
    explicit ArrivalOrder(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    // Closing the descriptor also drops the watch and any events still queued.
    ~ArrivalOrder() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    ArrivalOrder(const ArrivalOrder &) = delete;
    ArrivalOrder &operator=(const ArrivalOrder &) = delete;

    // Reading takes the events off the queue, so a second call returns only names that arrived
    // since the first.
    QStringList names() const
    {
        QStringList names;
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of inotify_event.
        alignas(inotify_event) char buffer[16384];
        // One read can return several events. The loop ends when read gives -1 because nothing is
        // queued.
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                // Events without a name have a length of 0, and then there is no string to read.
                if (event->len > 0)
                    names.append(QFile::decodeName(event->name));
                // Records vary in size: `len` counts the name with its closing zero and padding.
                // For "two.trashinfo", 13 characters and the zero are padded to 16, and with the
                // 16-byte header the next event starts 32 bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

} // namespace

TEST_F(PaneExtractTest, ArchivesOfOneNameGetFoldersOfTheirOwn)
{
    // Takes the plain name, so the two archives have to move on to "a 2" and "a 3".
    tree.makeFolder(QStringLiteral("work/a"));
    tree.writeFile(QStringLiteral("src/inside.txt"), "zip");
    tree.writeFile(QStringLiteral("src/seven.txt"), "7z");
    zipFiles(folder + QStringLiteral("/a.zip"), tree.path(QStringLiteral("src")), { QStringLiteral("inside.txt") });
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"),
                  { QStringLiteral("--format"), QStringLiteral("7zip"), QStringLiteral("-cf"),
                      folder + QStringLiteral("/a.7z"), QStringLiteral("seven.txt") },
                  tree.path(QStringLiteral("src"))),
        0);
    tree.writeFile(QStringLiteral("work/notes.txt"), "not an archive");
    show();

    // notes.txt is selected too but is passed over: the count stays at 2 and no message appears.
    extract({ QStringLiteral("a.zip"), QStringLiteral("a.7z"), QStringLiteral("notes.txt") });
    EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 2 archives"));
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("work/a"))), QStringList());
    // In listing order: a.7z, then a.zip.
    EXPECT_EQ(tree.read(QStringLiteral("work/a 2/seven.txt")), "7z");
    EXPECT_EQ(tree.read(QStringLiteral("work/a 3/inside.txt")), "zip");
    EXPECT_FALSE(pane.errorMessage());
}

TEST_F(PaneExtractTest, AFolderIsNamedAfterTheArchiveWithoutItsWholeSuffix)
{
    // The suffix is matched without regard to case, and only the archive's part is cut: the dot in
    // tool-1.2 and the .pdf in report.pdf stay.
    const struct {
        const char *archive;
        const char *folder;
    } cases[] = {
        { "tool-1.2.tar.gz", "tool-1.2" }, { "LOGS.TAR.BZ2", "LOGS" }, { "b.tgz", "b" },
        { "report.pdf.zip", "report.pdf" }, { ".tar.gz", ".tar" }, // nothing but the suffix: never an empty name
    };
    QStringList names;
    for (const auto &c : cases) {
        // Each archive holds its own name as content, so the check below also proves which archive
        // went into which folder.
        craftArchive(folder + QLatin1Char('/') + QLatin1String(c.archive), { { "inside.txt", Type::file, c.archive } });
        names << QLatin1String(c.archive);
    }
    // .tar.gz begins with a dot, so without this the pane would not list it and it could not be
    // extracted with the rest.
    pane.setShowHidden(true);
    show();

    extract(names);
    EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 5 archives"));
    for (const auto &c : cases)
        EXPECT_EQ(tree.read(QStringLiteral("work/") + QLatin1String(c.folder) + QStringLiteral("/inside.txt")),
            QByteArray(c.archive))
            << c.archive;
}

TEST_F(PaneExtractTest, UnsafeEntriesAreReportedAndNothingIsWritten)
{
    // Four unsafe entries against three in the next archive: the message names three at most and
    // counts the rest, here "and 1 more". The harmless fine.txt does not get the archive through.
    craftArchive(folder + QStringLiteral("/x.zip"),
        { { "../a", Type::file, "1" }, { "/b" }, { "~/c" }, { "d/../../e" }, { "fine.txt" } });
    craftArchive(folder + QStringLiteral("/three.tar"), { { "../a" }, { "/b" }, { "~/c" } });
    tree.writeFile(QStringLiteral("work/fake.zip"), "text, not an archive\n");
    show();
    // Covers the whole tree and not just the work folder, so an entry that climbed further out
    // would be noticed as well.
    const QStringList before = treeManifest(tree.path());

    extract({ QStringLiteral("x.zip"), QStringLiteral("three.tar"), QStringLiteral("fake.zip") });
    QStringList lines = message(pane).split(QLatin1Char('\n'));
    // Sorted so that the check does not depend on the order in which the archives were reported.
    lines.sort();
    EXPECT_EQ(lines,
        (QStringList {
            QStringLiteral("fake.zip: not extracted — the archive could not be read; it may be damaged or in a "
                           "format that cannot be read."),
            QStringLiteral(
                "three.tar: not extracted — entries would be written outside the destination folder: ../a, /b, ~/c"),
            QStringLiteral("x.zip: not extracted — entries would be written outside the destination folder: ../a, /b, "
                           "~/c and 1 more"),
        }));
    EXPECT_EQ(treeManifest(tree.path()), before);
}

TEST_F(PaneExtractTest, ARefusedArchiveLeavesItsFolderNameToTheNext)
{
    // In listing order each refused archive comes before the one of its name that is extracted.
    craftArchive(folder + QStringLiteral("/x.tar"), { { "../a", Type::file, "1" } });
    craftArchive(folder + QStringLiteral("/x.zip"), { { "inside.txt", Type::file, "x" } });
    tree.writeFile(QStringLiteral("work/y.tar"), "text, not an archive\n");
    craftArchive(folder + QStringLiteral("/y.zip"), { { "inside.txt", Type::file, "y" } });
    show();

    extract({ QStringLiteral("x.tar"), QStringLiteral("x.zip"), QStringLiteral("y.tar"), QStringLiteral("y.zip") });
    EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 2 archives"));
    EXPECT_EQ(tree.read(QStringLiteral("work/x/inside.txt")), "x");
    EXPECT_EQ(tree.read(QStringLiteral("work/y/inside.txt")), "y");
    // The full listing shows that no "x 2" or "y 2" was made: a refused archive gives its name
    // back before the next one is placed.
    EXPECT_EQ(entryNames(folder),
        (QStringList { QStringLiteral("x"), QStringLiteral("x.tar"), QStringLiteral("x.zip"), QStringLiteral("y"),
            QStringLiteral("y.tar"), QStringLiteral("y.zip") }));
}

TEST_F(PaneExtractTest, AFailedArchiveLeavesNoFolderAndUndoCoversTheOthers)
{
    // Lists fine, but bsdtar cannot make the hard link: status 1.
    craftArchive(folder + QStringLiteral("/broken.tar"),
        { { "f.txt", Type::file, "x" }, { "h", Type::hardlink, {}, 0, "missing" } });
    craftArchive(folder + QStringLiteral("/good.tar"), { { "g.txt", Type::file, "good" } });
    show();

    extract({ QStringLiteral("broken.tar"), QStringLiteral("good.tar") });
    EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 1 archive"));
    // One failure does not stop the batch: good.tar is still extracted, and the activity counts
    // both outcomes.
    EXPECT_EQ(ProgressCenter::shared().activities().first().failedCount, 1);
    EXPECT_EQ(message(pane), QStringLiteral("broken.tar: bsdtar failed (exit code 1)"));
    // f.txt comes before the bad link in the archive, so there can already be output to clear away
    // when bsdtar fails.
    EXPECT_FALSE(tree.exists(QStringLiteral("work/broken")));
    EXPECT_EQ(tree.read(QStringLiteral("work/good/g.txt")), "good");

    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    EXPECT_FALSE(tree.exists(QStringLiteral("work/good")));
    // Undo takes back the extracted folder and leaves the archive it came from.
    EXPECT_TRUE(tree.exists(QStringLiteral("work/good.tar")));
}

TEST_F(PaneExtractTest, UndoTrashesTheLastFolderFirstAndRedoKeepsWhatWasPutBack)
{
    for (const char *name : { "one", "two", "three" })
        craftArchive(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".tar"),
            { { QByteArray(name) + ".txt", Type::file, name } });
    show();
    extract({ QStringLiteral("one.tar"), QStringLiteral("two.tar"), QStringLiteral("three.tar") });
    EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 3 archives"));

    // The trash keeps a .trashinfo file in `info` for each trashed item, so the order in which
    // these arrive is the order of trashing.
    const QString trashInfo = Trash::folderFor(folder + QStringLiteral("/one")) + QStringLiteral("/info");
    // The watch needs an existing folder, and the trash may not have been used yet.
    ASSERT_TRUE(QDir().mkpath(trashInfo));
    const ArrivalOrder trashed(trashInfo);
    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    // Extracted in the pane's order (one, three, two), undone from the last.
    EXPECT_EQ(trashed.names(),
        QStringList(
            { QStringLiteral("two.trashinfo"), QStringLiteral("three.trashinfo"), QStringLiteral("one.trashinfo") }));

    // The user puts a folder of that name back; the redo leaves it alone and says so.
    tree.writeFile(QStringLiteral("work/two/mine.txt"), "mine");
    // The redo extracts again under a new activity, so the wait needs a mark of its own.
    const QUuid before = newestActivity();
    // True although two.tar is refused: the other archives were extracted again.
    ASSERT_TRUE(awaitTask(UndoCenter::shared().redo()));
    ASSERT_TRUE(waitForArchiveCommand(pane, before));
    EXPECT_EQ(message(pane), QStringLiteral("two.tar: File exists"));
    // The redo neither adds to the folder that was put back nor moves on to a free name such as
    // "two 2".
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("work/two"))), QStringList { QStringLiteral("mine.txt") });
    EXPECT_EQ(tree.read(QStringLiteral("work/one/one.txt")), "one");
    EXPECT_EQ(tree.read(QStringLiteral("work/three/three.txt")), "three");
}

TEST_F(PaneExtractTest, RefusedOnAServerAndWhileAnotherOperationRuns)
{
    craftArchive(folder + QStringLiteral("/a.tar"), { { "a.txt" } });
    show();
    pane.setSelection({ url(folder + QStringLiteral("/a.tar")) });
    const ProgressHandle running = ProgressCenter::shared().begin(QStringLiteral("Other"), 1, std::nullopt);
    extractSelectedArchives(pane);
    // The refusal is awaited here, so the other operation has to keep running until the message is
    // there; finished earlier, it might let the extraction start.
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    ProgressCenter::shared().finish(running, QStringLiteral("done"), 1, 0);
    EXPECT_EQ(message(pane), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_FALSE(tree.exists(QStringLiteral("work/a")));

    pane.navigate(QUrl(QStringLiteral("sftp://ana@127.0.0.1:1/srv")));
    // The remote refusal is checked with no wait, so it has to be set by the time the call
    // returns.
    extractSelectedArchives(pane);
    EXPECT_EQ(message(pane), QStringLiteral("Download the archive before extracting it."));
}
