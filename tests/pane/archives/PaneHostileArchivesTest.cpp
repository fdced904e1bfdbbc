// Hostile archives, browsed and extracted: each is refused or its result removed, with a message,
// and nothing outside the folder chosen for it changes.
#include "operations/ArchiveWorkspace.h"
#include "pane/archives/PaneArchives.h"
#include "platform/AppPaths.h"

#include "PaneArchiveTestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QFile>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Type = CraftedEntry::Type;

namespace {

// Both table tests run over these rows. An empty message in one column means that this operation
// must succeed, and the file it produced is then compared with the crafted bytes.
struct Hostile {
    const char *archive;
    // After a success the tests read back the first entry alone, so a row without messages needs
    // its regular file in first place.
    QList<CraftedEntry> entries;
    QString extractMessage; // empty: extracted, the entry kept byte for byte
    // Compared as a prefix, while extractMessage must match in full: where bsdtar itself fails,
    // the row stops at "Could not open <archive>: " and leaves the rest of the text open. Empty:
    // browsing succeeds.
    QString browseMessage;
};

// The rows cover names that climb or start at the root, links that lead out, files written through
// such links, and devices and pipes. The last two rows are merely odd names, with a line feed and
// with a byte that is not UTF-8, and they must come through unchanged.
QList<Hostile> hostileArchives()
{
    // Completed by the offending entry name as stored in the archive, so "../x" and "/etc/x" must
    // appear in the message unaltered.
    const QString outside
        = QStringLiteral(": not extracted — entries would be written outside the destination folder: ");
    const QString unsafe = QStringLiteral("Archive browsing was blocked because it contains unsafe paths: ");
    // In the through-link rows the order of entries matters: the link "s" comes first, so that
    // "s/x" is then written through it, to "/x" or to one level above the folder being filled. The
    // rows expecting "bsdtar failed" are stopped by the tool, while those naming an entry, such as
    // "up" or "dev", expect a message from a check of the entries.
    return {
        { "dotdot.zip", { { "../x", Type::file, "planted" } },
            QStringLiteral("dotdot.zip") + outside + QStringLiteral("../x"), unsafe + QStringLiteral("../x") },
        { "absolute.tar", { { "/etc/x", Type::file, "planted" } },
            QStringLiteral("absolute.tar") + outside + QStringLiteral("/etc/x"), unsafe + QStringLiteral("/etc/x") },
        { "through-link.tar", { { "s", Type::symlink, {}, 0, "/" }, { "s/x", Type::file, "planted" } },
            QStringLiteral("through-link.tar: bsdtar failed (exit code 1)"),
            QStringLiteral("Could not open through-link.tar: ") },
        { "through-link-up.tar", { { "s", Type::symlink, {}, 0, ".." }, { "s/x", Type::file, "planted" } },
            QStringLiteral("through-link-up.tar: bsdtar failed (exit code 1)"),
            QStringLiteral("Could not open through-link-up.tar: ") },
        { "link-up.tar", { { "up", Type::symlink, {}, 0, "../outside" } },
            QStringLiteral("link-up.tar: Extraction was blocked because up links outside the archive."),
            QStringLiteral(
                "Could not open link-up.tar: Archive browsing was blocked because up links outside the archive.") },
        { "hard-link.tar", { { "a", Type::file, "a" }, { "h", Type::hardlink, {}, 0, "../../outside" } },
            QStringLiteral("hard-link.tar: bsdtar failed (exit code 1)"),
            QStringLiteral("Could not open hard-link.tar: ") },
        // A second name of a system file would let an edit in the folder change it.
        { "hard-link-absolute.tar", { { "h", Type::hardlink, {}, 0, "/etc/passwd" } },
            QStringLiteral("hard-link-absolute.tar: bsdtar failed (exit code 1)"),
            QStringLiteral("Could not open hard-link-absolute.tar: ") },
        { "device.tar", { { "dev", Type::characterDevice } },
            QStringLiteral("device.tar: Extraction was blocked because dev is a device, pipe or socket."),
            QStringLiteral(
                "Could not open device.tar: Archive browsing was blocked because dev is a device, pipe or socket.") },
        { "disk.tar", { { "disk", Type::blockDevice } },
            QStringLiteral("disk.tar: Extraction was blocked because disk is a device, pipe or socket."),
            QStringLiteral(
                "Could not open disk.tar: Archive browsing was blocked because disk is a device, pipe or socket.") },
        { "fifo.tar", { { "pipe", Type::fifo } },
            QStringLiteral("fifo.tar: Extraction was blocked because pipe is a device, pipe or socket."),
            QStringLiteral(
                "Could not open fifo.tar: Archive browsing was blocked because pipe is a device, pipe or socket.") },
        { "line-feed.tar", { { "line\nfeed", Type::file, "lf" } }, {}, {} },
        { "byte.tar", { { "byte\xff", Type::file, "ff" } }, {}, {} },
    };
}

// A fresh pane folder under a parent that holds a sentinel folder.
struct Scene {
    // Declared first because the initialisers of the next two members call it, and members are
    // initialised in the order of their declaration.
    TempTree tree;
    QString sentinel = tree.writeFile(QStringLiteral("sentinel/keep.txt"), "keep");
    // Two levels below the root of the tree, so that a path climbing one or two levels out of this
    // folder still lands inside the tree, where the manifest shows it.
    QString folder = tree.makeFolder(QStringLiteral("parent/work"));
    PaneViewModel pane;

    // The archive is crafted before the folder is shown, because the pane is expected to list
    // exactly that 1 item.
    explicit Scene(const Hostile &hostile)
    {
        // Seen from work/hard-link, the "../../outside" of hard-link.tar names this file, so the
        // hard link has a real target that it could reach.
        tree.writeFile(QStringLiteral("parent/outside"), "outside");
        tree.makeLink(QStringLiteral("sentinel/link"), QStringLiteral("keep.txt"));
        craftArchive(folder + QLatin1Char('/') + QLatin1String(hostile.archive), hostile.entries);
        showFolder(pane, folder, 1);
    }
};

// Reads the file by its exact bytes: a name that is not UTF-8 must not pass through a QString.
bool fileHolds(const QByteArray &path, const QByteArray &bytes)
{
    // The path goes to the system call as it is; a missing file gives a negative descriptor and
    // counts as not holding the bytes.
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // One byte more than expected, so that a longer file is noticed: for "lf" the buffer takes 3
    // bytes, and a file "lfx" reads 3 instead of 2 and fails the comparison.
    QByteArray content(bytes.size() + 1, '\0');
    const ssize_t length = ::read(fd, content.data(), content.size());
    ::close(fd);
    // A failed read returns -1, which equals no size, so the content is not looked at in that
    // case.
    return length == bytes.size() && content.left(length) == bytes;
}

// Points TMPDIR at `folder` until the end of the scope: later tests of the process keep their own.
class TemporaryFolderOverride {
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable.
    explicit TemporaryFolderOverride(const QString &folder)
        : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride() { qputenv("TMPDIR", m_saved); }
    // A copy would write the saved value back a second time, at the end of its own scope, so
    // copying is ruled out.
    TemporaryFolderOverride(const TemporaryFolderOverride &) = delete;
    TemporaryFolderOverride &operator=(const TemporaryFolderOverride &) = delete;

private:
    QByteArray m_saved;
};

} // namespace

// Extracts one archive per fresh Scene and compares manifests of the whole tree from before and
// after. A refused archive must leave the two identical, while an accepted one may add its own
// folder but must leave the sentinel as it was.
TEST(PaneHostileArchives, ExtractionKeepsEverythingOutsideItsFolder)
{
    // absolute.tar aims at this path. If the file already existed, the same check after the
    // extraction could not tell who had made it.
    ASSERT_FALSE(QFile::exists(QStringLiteral("/etc/x")));
    for (const Hostile &hostile : hostileArchives()) {
        SCOPED_TRACE(hostile.archive);
        Scene scene(hostile);
        // Taken once the Scene is complete, so the archive itself is part of the baseline and only
        // the effects of the extraction can make a difference.
        const QStringList before = treeManifest(scene.tree.path());
        const QString archive = scene.folder + QLatin1Char('/') + QLatin1String(hostile.archive);
        scene.pane.setSelection({ url(archive) });
        // Read before the command starts: the wait needs the newest activity from before it to
        // tell the new one apart.
        const QUuid activities = newestActivity();
        extractSelectedArchives(scene.pane);
        ASSERT_TRUE(waitForArchiveCommand(scene.pane, activities));

        // Checked for refused and accepted rows alike, since a device or pipe must not stay behind
        // even when the message is right.
        EXPECT_FALSE(holdsSpecialFiles(scene.tree.path()));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/etc/x")));
        if (!hostile.extractMessage.isEmpty()) {
            EXPECT_EQ(message(scene.pane), hostile.extractMessage);
            // Equality of the whole manifest also proves that no half-filled destination folder is
            // left beside the archive.
            EXPECT_EQ(treeManifest(scene.tree.path()), before) << "something outside the archive changed";
            continue;
        }
        EXPECT_FALSE(scene.pane.errorMessage());
        EXPECT_EQ(lastCompletion(), QStringLiteral("Extracted 1 archive"));
        const CraftedEntry &entry = hostile.entries.first();
        // Cuts the four characters of ".tar" or ".zip", so line-feed.tar is looked for in
        // work/line-feed. The path is put together as bytes because an entry name may hold 0xff.
        const QByteArray folder = QFile::encodeName(scene.folder) + '/' + QByteArray(hostile.archive).chopped(4);
        EXPECT_TRUE(fileHolds(folder + '/' + entry.name, entry.data));
        QStringList after = treeManifest(scene.tree.path());
        // The new folder makes the full manifests differ here, so the comparison is narrowed to
        // the lines that mention the sentinel.
        EXPECT_EQ(after.filter(QStringLiteral("sentinel")), before.filter(QStringLiteral("sentinel")));
    }
}

// Runs the same table through browsing, which unpacks into a workspace away from the pane's
// folder. The Scene must therefore stay identical even for the rows that open.
TEST(PaneHostileArchives, BrowsingKeepsEverythingOutsideItsWorkspace)
{
    // The workspaces' own folder holds a sentinel too: "../x" of a workspace would land there.
    const QString workspaces = AppPaths::namedTempFolder(QLatin1String(archiveBrowserFolderName));
    QFile keep(workspaces + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly) && keep.write("keep") == 4);
    // Closed now, so that the four bytes are out of the buffer and in the file before the first
    // manifest is taken.
    keep.close();
    for (const Hostile &hostile : hostileArchives()) {
        SCOPED_TRACE(hostile.archive);
        Scene scene(hostile);
        const QStringList before = treeManifest(scene.tree.path());
        // Taken anew for each row, so that whatever an earlier row left in this folder is not
        // counted against the present one.
        const QStringList workspacesBefore = treeManifest(workspaces);
        const QString archive = scene.folder + QLatin1Char('/') + QLatin1String(hostile.archive);
        const QUuid activities = newestActivity();
        browseArchive(scene.pane, url(archive), QLatin1String(hostile.archive), 0);
        ASSERT_TRUE(waitForArchiveCommand(scene.pane, activities));

        EXPECT_EQ(treeManifest(scene.tree.path()), before);
        // Looks through the whole private temporary location and not just the workspaces, so a
        // device unpacked elsewhere below it is found too.
        EXPECT_FALSE(holdsSpecialFiles(AppPaths::privateTempBaseLocation()));
        if (!hostile.browseMessage.isEmpty()) {
            EXPECT_TRUE(message(scene.pane).startsWith(hostile.browseMessage)) << message(scene.pane).toStdString();
            EXPECT_EQ(treeManifest(workspaces), workspacesBefore) << "a workspace was left behind";
            // A refused archive must not move the pane: it still shows the folder it was in.
            EXPECT_EQ(scene.pane.currentURL(), url(scene.folder));
            continue;
        }
        EXPECT_FALSE(scene.pane.errorMessage());
        const CraftedEntry &entry = hostile.entries.first();
        // Once an archive has opened, the pane's current location is its workspace, and the entry
        // lies directly in it.
        EXPECT_TRUE(fileHolds(QFile::encodeName(scene.pane.currentURL().toLocalFile()) + '/' + entry.name, entry.data));
        // The new workspace changes the full manifest, so only the lines of the sentinel file are
        // compared.
        EXPECT_EQ(treeManifest(workspaces).filter(QStringLiteral("keep.txt")),
            workspacesBefore.filter(QStringLiteral("keep.txt")));
    }
}

// The size of the contents has to be weighed against the free space before unpacking. The
// unchanged manifest after each attempt shows that nothing stayed on the disk.
TEST(PaneHostileArchives, AZipBombIsRefusedBeforeAnythingIsWritten)
{
    TempTree source;
    const QString bomb = source.path(QStringLiteral("bomb.zip"));
    // The entry carries no data of its own but a size of 2^30 bytes: 1,073,741,824, which the
    // messages below show as 1.07 GB.
    craftArchive(bomb, { { "zeros", Type::file, {}, qint64(1) << 30 } });
    // 16 MB: room for the compressed archive, but far too little for its contents.
    SmallDisk disk(16);
    const QString folder = disk.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(bomb, folder + QStringLiteral("/bomb.zip")));
    PaneViewModel pane;
    showFolder(pane, folder, 1);
    const QStringList before = treeManifest(disk.path());

    pane.setSelection({ url(folder + QStringLiteral("/bomb.zip")) });
    QUuid activities = newestActivity();
    extractSelectedArchives(pane);
    ASSERT_TRUE(waitForArchiveCommand(pane, activities));
    // The free space named in the middle of the message depends on the disk, so only the text
    // before and after it is compared.
    EXPECT_TRUE(
        message(pane).startsWith(QStringLiteral("bomb.zip: not extracted — its contents need 1.07 GB, more than the ")))
        << message(pane).toStdString();
    EXPECT_TRUE(message(pane).endsWith(QStringLiteral(" free on that disk.")));
    EXPECT_EQ(treeManifest(disk.path()), before);

    // Browsing: the workspaces live on the small disk too.
    const TemporaryFolderOverride onTheSmallDisk(disk.path());
    // Clears the message of the extraction, so that what is read below can only come from
    // browsing.
    pane.setErrorMessage(std::nullopt);
    activities = newestActivity();
    // The size handed over is 0, so the 1.07 GB in the message cannot come from the caller.
    browseArchive(pane, url(folder + QStringLiteral("/bomb.zip")), QStringLiteral("bomb.zip"), 0);
    ASSERT_TRUE(waitForArchiveCommand(pane, activities));
    EXPECT_TRUE(message(pane).startsWith(QStringLiteral("Could not open bomb.zip: its contents need 1.07 GB")))
        << message(pane).toStdString();
    // With TMPDIR on this disk, a workspace left behind would show up in the same manifest.
    EXPECT_EQ(treeManifest(disk.path()), before);
}

// The size check has to let this archive through, so that bsdtar runs and fails midway. What is
// tested is the removal of the partly filled folder.
TEST(PaneHostileArchives, AnExtractionThatFillsTheDiskLeavesNoFolder)
{
    // 2000 one-byte files take 8 MB, which the 16 MB disk has, but it holds only 500 files.
    TempTree source;
    QList<CraftedEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.append({ "f" + QByteArray::number(i), Type::file, "x" });
    const QString archive = source.path(QStringLiteral("many.tar"));
    craftArchive(archive, entries);
    // The second argument limits the number of files; 500 is reached long before the 2000 entries
    // are unpacked.
    SmallDisk disk(16, 500);
    ASSERT_TRUE(QFile::copy(archive, disk.path() + QStringLiteral("/many.tar")));
    PaneViewModel pane;
    showFolder(pane, disk.path(), 1);

    pane.setSelection({ url(disk.path() + QStringLiteral("/many.tar")) });
    const QUuid activities = newestActivity();
    extractSelectedArchives(pane);
    ASSERT_TRUE(waitForArchiveCommand(pane, activities));
    EXPECT_EQ(message(pane), QStringLiteral("many.tar: bsdtar failed (exit code 1)"));
    // The archive alone remains: the files unpacked before the failure are gone along with their
    // folder.
    EXPECT_EQ(entryNames(disk.path()), QStringList { QStringLiteral("many.tar") });
}

namespace {

// An archive made by bsdtar of `folder` in `tree`, whose folder "locked" is read-only and holds
// `entries` (relative to it) made first; "locked" is made writable again afterwards.
QString archiveWithReadOnlyFolder(TempTree &tree, const QString &name, const std::function<void(TempTree &)> &entries)
{
    tree.makeFolder(QStringLiteral("src/locked"));
    // Runs while the folder is still writable; after the chmod an ordinary user could not add
    // anything to it.
    entries(tree);
    const QByteArray locked = QFile::encodeName(tree.path(QStringLiteral("src/locked")));
    // Mode 0555 goes into the archive with the folder and comes back on unpacking. The check is an
    // EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one.
    EXPECT_EQ(::chmod(locked.constData(), 0555), 0);
    const QString archive = tree.path(name);
    // The name may contain a folder, as in "work/locked.tar", and bsdtar does not create the
    // folder of its output file.
    QDir().mkpath(QFileInfo(archive).absolutePath());
    // Started inside src, so that the entries are stored as "locked/..." without the path of the
    // temporary tree.
    EXPECT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"), { QStringLiteral("-cf"), archive, QStringLiteral("locked") },
                  tree.path(QStringLiteral("src"))),
        0);
    ::chmod(locked.constData(), 0755);
    return archive;
}

} // namespace

// Removing a file needs write permission on its folder, which root does not depend on. Only as an
// ordinary user does this test show that the clean-up copes with an unpacked folder of mode 0555.
TEST(PaneHostileArchives, ARefusedArchiveWithAReadOnlyFolderLeavesNothingForAUser)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        const QString archive = archiveWithReadOnlyFolder(tree, QStringLiteral("work/locked.tar"), [](TempTree &t) {
            t.writeFile(QStringLiteral("src/locked/a.txt"), "a");
            // This link out of the archive is what gets it refused, and it sits inside the
            // read-only folder that then has to be removed.
            t.makeLink(QStringLiteral("src/locked/out"), QStringLiteral("/etc"));
        });
        const QString folder = tree.path(QStringLiteral("work"));
        PaneViewModel pane;
        showFolder(pane, folder, 1);

        pane.setSelection({ url(archive) });
        QUuid activities = newestActivity();
        extractSelectedArchives(pane);
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_EQ(
            message(pane), QStringLiteral("locked.tar: Extraction was blocked because out links outside the archive."));
        EXPECT_EQ(entryNames(folder), QStringList { QStringLiteral("locked.tar") });

        const QString workspaces = AppPaths::namedTempFolder(QLatin1String(archiveBrowserFolderName));
        pane.setErrorMessage(std::nullopt);
        activities = newestActivity();
        browseArchive(pane, url(archive), QStringLiteral("locked.tar"), 0);
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_EQ(message(pane),
            QStringLiteral(
                "Could not open locked.tar: Archive browsing was blocked because out links outside the archive."));
        EXPECT_EQ(entryNames(workspaces), QStringList()) << "a workspace was left behind";
    });
}

// Joins the two cases above: the disk runs out of files midway, and the unpacked folder is one its
// user may not write to.
TEST(PaneHostileArchives, AnExtractionThatFillsTheDiskWithAReadOnlyFolderFreesItForAUser)
{
    SmallDisk disk(16, 500);
    // Done before the switch of user, who could otherwise neither copy the archive to the disk nor
    // extract it there.
    ASSERT_TRUE(handToUnprivilegedUser(disk.path()));
    runAsUnprivilegedUser([&disk] {
        // More one-byte files than the disk holds, inside a read-only folder.
        TempTree tree;
        // Built in a tree of its own, since the 2000 source files would not fit on a disk that
        // holds 500.
        const QString archive = archiveWithReadOnlyFolder(tree, QStringLiteral("many.tar"), [](TempTree &t) {
            for (int i = 0; i < 2000; ++i)
                t.writeFile(QStringLiteral("src/locked/f%1").arg(i), "x");
        });
        ASSERT_TRUE(QFile::copy(archive, disk.path() + QStringLiteral("/many.tar")));
        PaneViewModel pane;
        showFolder(pane, disk.path(), 1);

        pane.setSelection({ url(disk.path() + QStringLiteral("/many.tar")) });
        const QUuid activities = newestActivity();
        extractSelectedArchives(pane);
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_EQ(message(pane), QStringLiteral("many.tar: bsdtar failed (exit code 1)"));
        EXPECT_EQ(entryNames(disk.path()), QStringList { QStringLiteral("many.tar") });
    });
}

TEST(PaneHostileArchives, ManyTinyFilesAreCountedByTheBlocksTheyTake)
{
    // 20,000 one-byte files are 20 kB of contents, but a 4 KiB block each: 82 MB.
    TempTree source;
    QList<CraftedEntry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.append({ "f" + QByteArray::number(i), Type::file, "x" });
    const QString archive = source.path(QStringLiteral("tiny.tar.gz"));
    craftArchive(archive, entries);
    // 64 MB would hold the 20 kB of contents with ease, but not the blocks: 20,000 × 4096 =
    // 81,920,000 bytes, the 81.9 MB of the message.
    SmallDisk disk(64);
    ASSERT_TRUE(QFile::copy(archive, disk.path() + QStringLiteral("/tiny.tar.gz")));
    PaneViewModel pane;
    showFolder(pane, disk.path(), 1);

    pane.setSelection({ url(disk.path() + QStringLiteral("/tiny.tar.gz")) });
    const QUuid activities = newestActivity();
    extractSelectedArchives(pane);
    ASSERT_TRUE(waitForArchiveCommand(pane, activities));
    EXPECT_TRUE(message(pane).startsWith(
        QStringLiteral("tiny.tar.gz: not extracted — its contents need 81.9 MB, more than the ")))
        << message(pane).toStdString();
    EXPECT_EQ(entryNames(disk.path()), QStringList { QStringLiteral("tiny.tar.gz") });
}

// Unpacking works here, but the look at the result afterwards cannot enter the folder. An archive
// that cannot be checked must be refused and removed like one that failed the check.
TEST(PaneHostileArchives, AFolderTheUserCannotOpenIsReportedAndLeavesNothing)
{
    // Made as root, who reads a folder of mode 0 all the same; unpacked, it shuts its user out.
    TempTree source;
    source.writeFile(QStringLiteral("src/sealed/a.txt"), "a");
    const QByteArray sealed = QFile::encodeName(source.path(QStringLiteral("src/sealed")));
    // Set after a.txt is written and before bsdtar runs, so that the archive records the folder
    // with mode 0.
    ASSERT_EQ(::chmod(sealed.constData(), 0), 0);
    const QString made = source.path(QStringLiteral("sealed.tar"));
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/bsdtar"), { QStringLiteral("-cf"), made, QStringLiteral("sealed") },
                  source.path(QStringLiteral("src"))),
        0);
    ASSERT_EQ(::chmod(sealed.constData(), 0755), 0);
    // Read while still root and passed on as bytes, so that the other user can write a copy of his
    // own without access to this tree.
    const QByteArray bytes = fileBytes(made);
    runAsUnprivilegedUser([&bytes] {
        TempTree tree;
        const QString archive = tree.writeFile(QStringLiteral("work/sealed.tar"), bytes);
        const QString folder = tree.path(QStringLiteral("work"));
        PaneViewModel pane;
        showFolder(pane, folder, 1);

        pane.setSelection({ url(archive) });
        QUuid activities = newestActivity();
        extractSelectedArchives(pane);
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_EQ(message(pane), QStringLiteral("sealed.tar: The extracted archive could not be inspected."));
        // Removing the result takes more than deleting it, since a folder of mode 0 has to be
        // opened up before its contents can go.
        EXPECT_EQ(entryNames(folder), QStringList { QStringLiteral("sealed.tar") });

        const QString workspaces = AppPaths::namedTempFolder(QLatin1String(archiveBrowserFolderName));
        pane.setErrorMessage(std::nullopt);
        activities = newestActivity();
        browseArchive(pane, url(archive), QStringLiteral("sealed.tar"), 0);
        ASSERT_TRUE(waitForArchiveCommand(pane, activities));
        EXPECT_EQ(
            message(pane), QStringLiteral("Could not open sealed.tar: The extracted archive could not be inspected."));
        EXPECT_EQ(entryNames(workspaces), QStringList()) << "a workspace was left behind";
    });
}
