/*
 * Runs syncs in both directions between an SFTP server's folder and a local one, under each
 * conflict rule, and checks the files themselves along with the summary the run reports. A test
 * compares first, as a run takes its candidates from the model's entries and selection. Manifests
 * of digests taken before and after show that nothing but the expected paths changed. The rest
 * covers runs that fail, are cancelled, lose their server or meet a link, where old contents must
 * survive and no hidden copy may stay behind on this computer.
 */
#include "SFTPToolsTestSupport.h"

#include "platform/HiddenCopies.h"
#include "sftp_tools/SFTPFolderSyncRun.h"

#include "support/LoopMount.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Every file below `folder` with its SHA-256, hidden ones too.
QMap<QString, QByteArray> manifestOf(const QString &folder)
{
    // Keys are relative to the folder, so manifests taken of one folder at different times can be
    // set against each other. Hidden files are included so that a leftover sidecar would show up
    // as a changed path.
    QMap<QString, QByteArray> manifest;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Cuts the folder and the slash after it: "/tmp/x/sub/new.txt" under "/tmp/x" becomes
        // "sub/new.txt". The folder must be given without a slash at its end.
        manifest.insert(path.mid(folder.size() + 1), digestOf(path));
    }
    return manifest;
}

// The paths whose digest differs between two manifests, or that one of them lacks.
QStringList changedPaths(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    // The names of both manifests together, so that a file added and a file removed are each
    // looked at.
    QSet<QString> paths(before.keyBegin(), before.keyEnd());
    paths.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    QStringList changed;
    // A path that one manifest lacks gives an empty value there, which no digest equals, so it
    // counts as changed.
    for (const QString &path : paths)
        if (before.value(path) != after.value(path))
            changed << path;
    // A QSet has no fixed order; sorting lets the tests compare with a written list.
    changed.sort();
    return changed;
}

} // namespace

// Two files differ and one is missing here, and all three are candidates for a download. The skip
// rule copies the missing one and counts the other two as skipped.
TEST_F(SFTPSyncTest, SkipRuleCopiesOnlyWhatIsMissingAndTheCompareAfterShowsItSame)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("one.txt", "remote one, longer");
    writeLocal("one.txt", "local one");
    writeRemote("two.txt", "remote two, longer");
    writeLocal("two.txt", "local two");
    writeRemote("sub/new.txt", "brand new");
    compare();
    const auto localBefore = manifestOf(local.path());
    const auto remoteBefore = manifestOf(root);

    EXPECT_EQ(sync(true, "skip"), "Synced 1 file, skipped 2");
    EXPECT_EQ(finishedRuns, 1);
    // Where the panes showing them list again: the folder of each file and the one made for it.
    EXPECT_EQ(
        changedFolders, (QList<QUrl> { QUrl::fromLocalFile(local.path()), QUrl::fromLocalFile(localPath("sub")) }));
    EXPECT_FALSE(model->isSyncing());
    EXPECT_FALSE(model->errorText());
    EXPECT_EQ(changedPaths(localBefore, manifestOf(local.path())), QStringList { "sub/new.txt" });
    // A download must leave the server's side exactly as it was.
    EXPECT_EQ(changedPaths(remoteBefore, manifestOf(root)), QStringList());
    EXPECT_EQ(readTestFile(localPath("one.txt")), "local one");
    // The copy kept the server's time, so the compare after the run finds it the same.
    EXPECT_EQ(stateOf("sub/new.txt"), "Same");
    EXPECT_EQ(stateOf("one.txt"), "Changed");

    // Up, too, a changed file stays as it is on the other side; one skipped is said so.
    model->setSelected({ "one.txt" });
    // With two.txt out of the selection the count is one skipped, not two.
    EXPECT_EQ(sync(false, "skip"), "Synced 0 files, skipped 1");
    EXPECT_EQ(changedPaths(remoteBefore, manifestOf(root)), QStringList());
    EXPECT_EQ(readTestFile(root + "/one.txt"), "remote one, longer");
}

// Replaces files downward, then uploads a file into folders the server lacks. The manifests show
// that only the copied paths changed on the receiving side.
TEST_F(SFTPSyncTest, ReplaceEitherWayChangesOnlyTheCopiedFilesAndLeavesNoSidecar)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    // Common Linux file systems allow 255 bytes in a name, so only 5 are left here. A sidecar
    // named by adding its marker to the whole name would not fit.
    const QString longName = QString(246, QLatin1Char('n')) + ".txt"; // 250 bytes
    writeRemote(longName, "remote long");
    writeLocal(longName, "local long, other size");
    writeRemote("down.txt", "remote down, longer");
    writeLocal("down.txt", "local down");
    writeLocal("a/b/up.txt", "goes up");
    writeRemote("keep.txt", "untouched");
    writeLocal("keep.txt", "untouched");
    // Same size and same time on both sides make this pair identical, so neither run may touch it.
    setTime(root + "/keep.txt", 1'700'000'000);
    setTime(localPath("keep.txt"), 1'700'000'000);
    compare();
    const auto localBefore = manifestOf(local.path());
    const auto remoteBefore = manifestOf(root);

    // The default selection also holds a/b/up.txt, but it has no source on the server and so is
    // not part of a download.
    EXPECT_EQ(sync(true, "replace"), "Synced 2 files");
    EXPECT_EQ(changedPaths(localBefore, manifestOf(local.path())), (QStringList { "down.txt", longName }));
    EXPECT_EQ(readTestFile(localPath(longName)), "remote long");
    EXPECT_EQ(readTestFile(localPath("down.txt")), "remote down, longer");
    EXPECT_EQ(changedPaths(remoteBefore, manifestOf(root)), QStringList());
    EXPECT_EQ(stateOf("down.txt"), "Same");
    EXPECT_EQ(stateOf(longName), "Same");

    // Upload of a/b/up.txt makes a, then a/b, on the server, and gives the copy the file's time.
    setTime(localPath("a/b/up.txt"), 1'600'000'000);
    // Compared again so that the entry carries the time just set. The two replaced files are the
    // same by now, which leaves one file to upload.
    compare();
    const auto remoteMiddle = manifestOf(root);
    EXPECT_EQ(sync(false, "replace"), "Synced 1 file");
    EXPECT_EQ(changedFolders, QList<QUrl>()) << "an upload changes no local folder";
    EXPECT_EQ(changedPaths(remoteMiddle, manifestOf(root)), QStringList { "a/b/up.txt" });
    EXPECT_EQ(readTestFile(root + "/a/b/up.txt"), "goes up");
    // A time years in the past cannot come from the upload itself, so it must have been taken over
    // from the local file.
    EXPECT_EQ(QFileInfo(root + "/a/b/up.txt").lastModified().toSecsSinceEpoch(), 1'600'000'000);
    EXPECT_EQ(stateOf("a/b/up.txt"), "Same");
    EXPECT_EQ(entryNames(local.path()).filter(".corvalent-"), QStringList());
    EXPECT_EQ(entryNames(root).filter(".corvalent-"), QStringList());
}

// The number is looked for on the side that receives the copy, so the same file gets a different
// one each way.
TEST_F(SFTPSyncTest, KeepBothWritesTheNextFreeNumberOnEitherSide)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("report.pdf", "remote report, longer");
    writeLocal("report.pdf", "local report");
    // Takes number 2 on this side only: the download has to go on to 3, while the server still has
    // 2 free.
    writeLocal("report 2.pdf", "an older copy");
    compare();
    model->setSelected({ "report.pdf" });
    EXPECT_EQ(sync(true, "keepBoth"), "Synced 1 file");
    EXPECT_EQ(readTestFile(localPath("report.pdf")), "local report");
    EXPECT_EQ(readTestFile(localPath("report 2.pdf")), "an older copy");
    EXPECT_EQ(readTestFile(localPath("report 3.pdf")), "remote report, longer");

    // The copies numbered 2 and 3 exist only on this computer and could be uploaded too; the
    // selection keeps the run to the one pair.
    model->setSelected({ "report.pdf" });
    // Neither run touched report.pdf on its own side, so the pair still differs and is a conflict
    // again in this direction.
    EXPECT_EQ(sync(false, "keepBoth"), "Synced 1 file");
    EXPECT_EQ(readTestFile(root + "/report.pdf"), "remote report, longer");
    EXPECT_EQ(readTestFile(root + "/report 2.pdf"), "local report");
}

// The two spellings are different names to a file system but one folder to the compare. Each copy
// has to be led into the folder that is already there, under that side's spelling.
TEST_F(SFTPSyncTest, EachSideKeepsItsOwnSpellingOfAName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    // One folder name, decomposed on the server and precomposed here: copies go into it either way.
    const QString server = QString::fromUtf8("Cafe\u0301");
    const QString here = QString::fromUtf8("Caf\u00e9");
    writeRemote(server + "/both.txt", "remote both, longer");
    writeRemote(server + "/only-there.txt", "there");
    writeLocal(here + "/both.txt", "local both");
    writeLocal(here + "/only-here.txt", "here");
    compare();
    // A path present on both sides goes by the local spelling, while a file found only on the
    // server keeps the server's spelling for its folder as well.
    EXPECT_EQ(stateOf(here), "Folder");
    EXPECT_EQ(stateOf(here + "/both.txt"), "Changed");
    EXPECT_EQ(stateOf(server + "/only-there.txt"), "SFTP only");

    EXPECT_EQ(sync(true, "replace"), "Synced 2 files");
    // A single entry shows that no second folder, which would look the same on screen, was made
    // beside the first.
    EXPECT_EQ(entryNames(local.path()), QStringList { here });
    EXPECT_EQ(readTestFile(localPath(here + "/both.txt")), "remote both, longer");
    EXPECT_EQ(readTestFile(localPath(here + "/only-there.txt")), "there");

    // After the download both.txt is the same on both sides, so only only-here.txt is left to go
    // up.
    EXPECT_EQ(sync(false, "replace"), "Synced 1 file");
    EXPECT_EQ(entryNames(root), QStringList { server });
    EXPECT_EQ(readTestFile(root + "/" + server + "/only-here.txt"), "here");
    EXPECT_EQ(stateOf(here + "/only-here.txt"), "Same");
}

// Two of five uploads fail in a folder that cannot be written to. The others are still copied, and
// each failure gives one line that starts with its path.
TEST_F(SFTPSyncTest, FailuresBecomeLinesAndTheRunGoesOn)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        writeLocal(name, name);
    writeLocal("locked/d.txt", "d");
    writeLocal("locked/e.txt", "e");
    // Makes the folder exist on the server before it is locked. The file's hidden name keeps it
    // out of the compare, so it adds no entry of its own.
    writeRemote("locked/.keep", "");
    // Mode 0555 still lets the folder be listed, so the compare succeeds, but no file can be made
    // in it.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/locked").constData(), 0555), 0);
    compare();
    ASSERT_EQ(model->syncCandidates(false).size(), 5);

    EXPECT_EQ(sync(false, "replace"), "Synced 3 files");
    const QStringList lines = model->errorTextValue().split('\n');
    ASSERT_EQ(lines.size(), 2) << model->errorTextValue().toStdString();
    EXPECT_TRUE(lines[0].startsWith("locked/d.txt: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("locked/e.txt: ")) << lines[1].toStdString();
    // The failures are counted in the activity list too, not just written as text in the model.
    const FileOperationActivity activity = ProgressCenter::shared().activities().first();
    EXPECT_EQ(activity.failedCount, 2);
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0755);

    // A run without failures clears the lines.
    writeLocal("f.txt", "f");
    compare();
    // The two files that failed are still missing on the server; left selected, they would go up
    // as well and the count would not be one.
    model->setSelected({ "f.txt" });
    EXPECT_EQ(sync(false, "replace"), "Synced 1 file");
    EXPECT_FALSE(model->errorText());
}

// The compare passes over the local link, so shared/inside.txt looks like a plain download. The
// run then finds a link where it needs a folder and must fail the entry instead of writing to
// wherever the link leads.
TEST_F(SFTPSyncTest, ALocalLinkWhereTheServerHasAFolderFailsItsEntries)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    QTemporaryDir elsewhere;
    writeRemote("shared/inside.txt", "inside");
    ASSERT_TRUE(QFile::link(elsewhere.path(), localPath("shared")));
    compare();
    EXPECT_EQ(sync(true, "replace"), "Synced 0 files");
    EXPECT_TRUE(model->errorTextValue().startsWith("shared/inside.txt: ")) << model->errorTextValue().toStdString();
    // The folder behind the link is still empty, so nothing was written through it.
    EXPECT_EQ(entryNames(elsewhere.path()), QStringList());
}

// A cancellation takes effect between files. The first run is stopped while its third file is
// under way, the second before its first file begins.
TEST_F(SFTPSyncTest, CancelFinishesTheFileInProgress)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    for (int i = 0; i < 10; ++i)
        writeLocal(QStringLiteral("file%1.txt").arg(i), "x");
    compare();
    ProgressCenter &progress = ProgressCenter::shared();
    // Cancelled when the third file is announced: it is still copied, the rest are not.
    bool asked = false;
    // Two files completed and file2.txt announced means that the third, counting from file0.txt,
    // is in progress.
    const QMetaObject::Connection watch = QObject::connect(&progress, &ProgressCenter::changed, &progress, [&] {
        if (!asked && progress.isRunning() && progress.completedCount() == 2
            && progress.detail() == QStringLiteral("file2.txt")) {
            // Set before the request, so that a change signalled from within it cannot ask a
            // second time.
            asked = true;
            progress.requestCancellation();
        }
    });
    EXPECT_EQ(sync(false, "replace"), "Synced 3 files");
    // The progress center is shared and outlives this test, while the lambda holds references to
    // local variables, so the connection has to end here.
    QObject::disconnect(watch);
    EXPECT_EQ(entryNames(root).size(), 3);
    EXPECT_EQ(stateOf("file2.txt"), "Same");
    EXPECT_EQ(stateOf("file3.txt"), "Local only");

    asked = false;
    // Asks at the first change seen while the run is going and nothing is completed. No file is in
    // progress yet, so none is left to finish and the count is zero.
    const QMetaObject::Connection early = QObject::connect(&progress, &ProgressCenter::changed, &progress, [&] {
        if (!asked && progress.isRunning() && progress.completedCount() == 0) {
            asked = true;
            progress.requestCancellation();
        }
    });
    EXPECT_EQ(sync(false, "replace"), "Synced 0 files");
    QObject::disconnect(early);
    EXPECT_EQ(entryNames(root).size(), 3);
}

// A run counts as syncing from the moment it is queued, so one that is taken out of the queue must
// end that state although it never ran.
TEST_F(SFTPSyncTest, AQueuedRunRemovedBeforeItStartsEndsTheSyncingState)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    for (const char *name : { "x.txt", "y.txt", "z.txt" })
        writeRemote(name, name);
    compare();
    FileOperationQueue &queue = FileOperationQueue::shared();
    // A paused queue holds the operation back, which gives the test time to look at it and remove
    // it.
    queue.setPaused(true);
    model->startSync(true);
    EXPECT_TRUE(model->isSyncing());
    EXPECT_FALSE(model->canSync(true));
    ASSERT_EQ(queue.operations().size(), 1);
    EXPECT_EQ(queue.operations().first().title, "Sync 3 files to this computer");
    queue.cancel(queue.operations().first().id);
    // Checked without waiting: the state has ended by the time cancel returns.
    EXPECT_FALSE(model->isSyncing());
    EXPECT_TRUE(model->canSync(true));
    // The queue is shared by the whole process, so it is set going again for whatever runs next.
    queue.setPaused(false);
    EXPECT_EQ(finishedRuns, 0);
}

// A free name is returned unchanged; the number comes in only once the name is taken. It goes
// before the last suffix, or at the end of a name that has none, so "a.tar.gz" gives "a.tar 2.gz".
TEST(SFTPFolderSyncRun, KeepBothNamesCountFromTwo)
{
    QTemporaryDir folder;
    const QString base = folder.path() + "/";
    EXPECT_EQ(SFTPFolderSyncRun::keepBothLocalPath(base + "report.pdf"), base + "report.pdf");
    writeTestFile(base + "report.pdf", "1");
    EXPECT_EQ(SFTPFolderSyncRun::keepBothLocalPath(base + "report.pdf"), base + "report 2.pdf");
    writeTestFile(base + "Makefile", "1");
    EXPECT_EQ(SFTPFolderSyncRun::keepBothLocalPath(base + "Makefile"), base + "Makefile 2");
    writeTestFile(base + "a.tar.gz", "1");
    EXPECT_EQ(SFTPFolderSyncRun::keepBothLocalPath(base + "a.tar.gz"), base + "a.tar 2.gz");
}

// Cuts the connections in the middle of a download and then of an upload, both replacing an
// existing file. The new contents grow in a hidden file beside the target, so the target still
// holds its old contents after the cut.
TEST_F(SFTPSyncTest, AServerKilledDuringAReplaceLeavesTheOldContentsEitherWay)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // This test has a server to itself, as it kills that server's connections.
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    start(f, server.port());
    // 256 MiB, or 268,435,456 bytes, so that the transfer is still going when the first bytes have
    // been seen and the connections are cut.
    const qint64 size = qint64(256) << 20;
    writeLargeFile(root + "/down.bin", size);
    writeLocal("down.bin", "old local");
    writeLargeFile(localPath("up.bin"), size);
    writeRemote("up.bin", "old remote");
    compare();
    // Set by hand because startSync is called directly below: the test has to act while the run is
    // still under way.
    model->setConflictChoice("replace");

    const QString records = HiddenCopies::recordsFolder(AppPaths::applicationFolder());

    // The sync's own sidecar takes the download, recorded before it is made.
    model->setSelected({ "down.bin" });
    model->startSync(true);
    // A size above zero means that contents have begun to arrive, so the cut falls inside the
    // transfer and not before it.
    ASSERT_TRUE(
        waitUntil([&] { return sizeOf(entryContaining(local.path(), ".down.bin.corvalent-sync-")) > 0; }, 30000));
    // Private while it grows: the local file's own mode is given only to the whole download.
    EXPECT_EQ(permissionBits(entryContaining(local.path(), ".down.bin.corvalent-sync-")), 0600u);
    // Exactly one record exists while the one sidecar does. Both must be gone once the run has
    // failed.
    EXPECT_EQ(entryNames(records).filter(".sidecar").size(), 1);
    server.killConnections();
    // Waits for the compare that follows the run as well, so that the entries and error lines read
    // below are settled.
    ASSERT_TRUE(waitUntil([&] { return finishedRuns == 1 && !model->isComparing(); }, 60000));
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), "Synced 0 files");
    QStringList lines = model->errorTextValue().split('\n');
    ASSERT_EQ(lines.size(), 1) << model->errorTextValue().toStdString();
    EXPECT_TRUE(lines[0].startsWith("down.bin: ")) << lines[0].toStdString();
    EXPECT_EQ(readTestFile(localPath("down.bin")), "old local");
    // An exact list of names, so a sidecar left behind would fail it.
    EXPECT_EQ(entryNames(local.path()), (QStringList { "down.bin", "up.bin" }));
    EXPECT_EQ(entryNames(records), QStringList());

    model->setSelected({ "up.bin" });
    model->startSync(false);
    // In this direction the hidden file grows on the server, under a marker of its own.
    ASSERT_TRUE(waitUntil([&] { return sizeOf(entryContaining(root, ".corvalent-upload-")) > 0; }, 30000));
    server.killConnections();
    ASSERT_TRUE(waitUntil([&] { return finishedRuns == 2 && !model->isComparing(); }, 60000));
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), "Synced 0 files");
    lines = model->errorTextValue().split('\n');
    ASSERT_EQ(lines.size(), 1) << model->errorTextValue().toStdString();
    EXPECT_TRUE(lines[0].startsWith("up.bin: ")) << lines[0].toStdString();
    // The server's file was never opened for the new contents, so a cut upload leaves it whole.
    EXPECT_EQ(readTestFile(root + "/up.bin"), "old remote");
    EXPECT_EQ(entryNames(local.path()), (QStringList { "down.bin", "up.bin" }));
}

// A replaced local file stays what it was in all but its contents: its mode, owner and group,
// and its other name.
TEST_F(SFTPSyncTest, AReplaceDownloadKeepsTheLocalFilesModeOwnerAndOtherName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // Only root may give a file to another owner, both in the setup here and when the replaced
    // file has to keep that owner.
    CORVALENT_REQUIRE_ROOT();
    start(f);
    writeRemote("private.txt", "from the server, private");
    writeLocal("private.txt", "local, private");
    writeRemote("linked.txt", "from the server, linked");
    writeLocal("linked.txt", "local, linked");
    const QByteArray privateFile = QFile::encodeName(localPath("private.txt"));
    ASSERT_EQ(::chmod(privateFile.constData(), 0600), 0);
    // Ids that the process would not give a new file by itself, so finding them afterwards shows
    // that they were carried over.
    ASSERT_EQ(::chown(privateFile.constData(), 12345, 23456), 0);
    QTemporaryDir elsewhere;
    const QString otherName = elsewhere.path() + "/linked.txt";
    // A hard link: two names for one file. Renaming a new file over linked.txt would part them and
    // leave the old contents under the other name.
    ASSERT_EQ(
        ::link(QFile::encodeName(localPath("linked.txt")).constData(), QFile::encodeName(otherName).constData()), 0);
    compare();

    EXPECT_EQ(sync(true, "replace"), "Synced 2 files");
    EXPECT_EQ(readTestFile(localPath("private.txt")), "from the server, private");
    struct stat info { };
    ASSERT_EQ(::stat(privateFile.constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    // Read through the other name, which shows that both names still lead to the same file.
    EXPECT_EQ(readTestFile(otherName), "from the server, linked");
    EXPECT_EQ(stateOf("private.txt"), "Same");
    EXPECT_EQ(stateOf("linked.txt"), "Same");
    EXPECT_EQ(entryNames(local.path()), (QStringList { "linked.txt", "private.txt" }));
}

// The compare leaves local links out; one put where a compared file was is not written through.
TEST_F(SFTPSyncTest, AReplaceDownloadNeverWritesThroughALinkPutMeanwhile)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("notes.txt", "from the server");
    writeLocal("notes.txt", "local notes");
    compare();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/precious.txt";
    writeTestFile(outside, "outside the folder");
    // Done after the compare, so the model still holds notes.txt as a changed regular file and the
    // run has to notice the link for itself.
    ASSERT_TRUE(QFile::remove(localPath("notes.txt")));
    ASSERT_TRUE(QFile::link(outside, localPath("notes.txt")));

    // The entry fails as a whole: the link is neither followed nor replaced by a regular file.
    EXPECT_EQ(sync(true, "replace"), "Synced 0 files");
    EXPECT_TRUE(model->errorTextValue().startsWith("notes.txt: ")) << model->errorTextValue().toStdString();
    EXPECT_EQ(readTestFile(outside), "outside the folder");
    EXPECT_TRUE(QFileInfo(localPath("notes.txt")).isSymLink());
    // The link is the only entry, so the refused download left no sidecar beside it.
    EXPECT_EQ(entryNames(local.path()), QStringList { "notes.txt" });
}
