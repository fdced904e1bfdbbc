/*
 * Runs the pane's server jobs end to end: downloads as single files or as one ZIP, uploads under
 * several rules for existing names, and extraction on the server. A test lists a folder, starts
 * the job from the pane, then calls finished, which waits for the job's activity by title and
 * remembers its id so that the same title can be awaited again. Files are read back on disk from
 * both sides. Names full of shell syntax go through the downloads, the packing and the uploads,
 * followed by a search for the file a shell would have made.
 */
#include "QueuedTitles.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "pane/PaneViewModel.h"
#include "platform/Trash.h"
#include "remote/RemoteTestSupport.h"
#include "remote/SFTPConnectionError.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

namespace {

using Kind = SFTPConnectionError::Kind;

// Names a shell would read as more than a name, unless every script and call keeps them plain.
const QStringList hostileNames {
    QStringLiteral("it's.txt"),
    QStringLiteral("a;touch PWNED"),
    QStringLiteral("$(touch PWNED)"),
    QStringLiteral("`touch PWNED`"),
    QStringLiteral("-rf"),
    QStringLiteral("--help"),
    QStringLiteral("line\nfeed.txt"),
};

// Gives a pointer into the center's list, not a copy, so it is good only until that list changes.
// finished therefore looks the activity up again after its wait and hands out a copy.
const FileOperationActivity *newestTitled(const QString &title)
{
    for (const FileOperationActivity &activity : ProgressCenter::shared().activities())
        if (activity.title == title)
            return &activity;
    return nullptr;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Each entry holds its own name as content. Path and names go to Python as arguments instead of
// being pasted into the script text, so they need no quoting.
void makeZip(const QString &path, const QStringList &entries)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        QStringList { QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                           "    [z.writestr(n, n) for n in sys.argv[2:]]"),
            path }
            + entries);
    python.waitForFinished(20'000);
}

// The Hidden and System flags keep dot files and special entries in the walk, and folders count as
// well as files, since a stray entry could lie at any depth.
bool anyNamedUnder(const QString &folder, const QString &name)
{
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        if (QFileInfo(entries.next()).fileName() == name)
            return true;
    return false;
}

} // namespace

// A pane of the test's own manager on a writable server folder, beside a local folder.
class PaneServerJobsTest : public RemoteFolderTest {
protected:
    void open(const SFTPFixtures &f)
    {
        connect(f);
        pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
    }

    // Shows the server folder `relative` and selects `names` there.
    void showAndSelect(const QString &relative, const QStringList &names)
    {
        pane->navigate(at(relative));
        // At least as many, not exactly as many, because the folder may list entries that are not
        // to be selected, such as site in the extraction test. The second condition matters for an
        // empty list of names, where the first is true from the start.
        ASSERT_TRUE(waitUntil([&] { return pane->items().size() >= names.size() && !pane->items().isEmpty(); }));
        QSet<QUrl> chosen;
        for (const QString &name : names)
            chosen << at(relative.isEmpty() ? name : relative + '/' + name);
        pane->setSelection(chosen);
        ASSERT_EQ(pane->selection().size(), names.size());
    }

    // Waits for the newest activity titled `title` that no earlier call gave to finish, and gives
    // it: a job may begin its activity only after work of its own (an upload measures its sources
    // first), so the newest of that title may still be the previous job's for a while.
    FileOperationActivity finished(const QString &title)
    {
        // Looks at the newest activity of the title only; if that one was already given, the new
        // job has not begun its own yet and the wait goes on.
        const auto fresh = [&]() -> const FileOperationActivity * {
            const FileOperationActivity *activity = newestTitled(title);
            return activity && !given.contains(activity->id) ? activity : nullptr;
        };
        EXPECT_TRUE(waitUntil(
            [&] {
                const FileOperationActivity *activity = fresh();
                return activity && activity->state != FileOperationActivityState::running;
            },
            60'000))
            << title.toStdString();
        const FileOperationActivity *activity = fresh();
        // After a timeout with no activity a default one is returned, so the caller's expectations
        // fail instead of a null pointer being read.
        if (!activity)
            return FileOperationActivity();
        given.insert(activity->id);
        return *activity;
    }

    QUrl local(const QString &relative) const { return QUrl::fromLocalFile(tree.path(relative)); }

    TempTree tree;
    std::unique_ptr<PaneViewModel> pane;
    // The activities `finished` gave, and those that stood before the test.
    QSet<QUuid> given = [] {
        // Runs when the fixture is built, which googletest does anew for each test, so activities
        // of earlier tests in the shared center are not taken for a result of this one.
        QSet<QUuid> ids;
        for (const FileOperationActivity &activity : ProgressCenter::shared().activities())
            ids.insert(activity.id);
        return ids;
    }();
};

TEST_F(PaneServerJobsTest, DownloadsTakeFreeNamesAndUndoTrashesOnlyThem)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({}, QStringList { "report.txt" } + hostileNames);
    tree.writeFile("down/report.txt", "mine");

    showAndSelect({}, QStringList { "report.txt" } + hostileNames);
    const QueuedTitles queued;
    pane->downloadSelection(false, local("down"));
    // report.txt and the seven hostile names make 8. The local report.txt is kept, so the
    // downloaded one becomes report 2.txt.
    const FileOperationActivity done = finished(QStringLiteral("Downloading 8 items…"));
    EXPECT_TRUE(queued.contains(QStringLiteral("Download 8 items")));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Downloaded 8 items"));
    EXPECT_EQ(done.failedCount, 0);
    EXPECT_EQ(tree.read("down/report.txt"), QByteArray("mine"));
    EXPECT_EQ(tree.read("down/report 2.txt"), QByteArray("report.txt"));
    for (const QString &name : hostileNames)
        EXPECT_EQ(tree.read("down/" + name), name.toUtf8()) << name.toStdString();
    // A shell that took one of the names as a command would have run touch and left this file, so
    // the whole temporary tree is searched for it.
    EXPECT_FALSE(anyNamedUnder(tree.path(), QStringLiteral("PWNED")));

    // Asserted rather than expected, because calling last on an empty list is not allowed.
    ASSERT_FALSE(UndoCenter::shared().undoStack().isEmpty()) << "the job left no undo step";
    ASSERT_EQ(UndoCenter::shared().undoStack().last().name, QStringLiteral("Download"));
    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    // Undo takes away the eight files that the job brought and leaves the one that was there
    // before.
    EXPECT_EQ(entryNames(tree.path("down")), QStringList { QStringLiteral("report.txt") });
    EXPECT_EQ(Trash::entriesFor(tree.path("down/report 2.txt")).size(), 1);
    ASSERT_TRUE(awaitTask(UndoCenter::shared().redo()));
    EXPECT_EQ(entryNames(tree.path("down")), QStringList { QStringLiteral("report.txt") }) << "redo does nothing";

    // A selection holding a local item downloads nothing.
    pane->navigate(local("down"));
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 1; }));
    pane->setSelection({ local("down/report.txt") });
    EXPECT_FALSE(pane->canDownloadSelection());
}

TEST_F(PaneServerJobsTest, AZipDownloadReplacesOnlyWithAWholeArchiveAndLeavesNothingBehind)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({ "docs" }, QStringList { "docs/a.txt" } + hostileNames);
    tree.writeFile("down/SFTP Download.zip", "old");

    showAndSelect({}, QStringList { "docs" } + hostileNames);
    const QueuedTitles queued;
    pane->downloadSelection(true, local("down/SFTP Download.zip"));
    const FileOperationActivity done = finished(QStringLiteral("Creating ZIP on SFTP server…"));
    EXPECT_TRUE(queued.contains(QStringLiteral("Download 8 items as ZIP")));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Downloaded ZIP SFTP Download.zip"));
    EXPECT_EQ(sorted(zipEntries(tree.path("down/SFTP Download.zip"))),
        sorted(QStringList { "docs/", "docs/a.txt" } + hostileNames));
    EXPECT_EQ(entryNames(tree.path("down")), QStringList { QStringLiteral("SFTP Download.zip") });
    EXPECT_FALSE(anyNamedUnder(root, QStringLiteral("PWNED")));
    EXPECT_EQ(entryContaining(root, QStringLiteral(".corvalent-download-")), QString());

    ASSERT_FALSE(UndoCenter::shared().undoStack().isEmpty()) << "the job left no undo step";
    ASSERT_EQ(UndoCenter::shared().undoStack().last().name, QStringLiteral("Download ZIP"));
    ASSERT_TRUE(awaitTask(UndoCenter::shared().undo()));
    // Undo removes the downloaded archive but does not bring back the one it replaced, so the
    // folder ends up empty.
    EXPECT_EQ(entryNames(tree.path("down")), QStringList());
}

TEST_F(PaneServerJobsTest, AFailedZipPackingRemovesTheServersArchive)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({}, { "open.txt", "secret.txt" });
    // The server's user cannot read it: zip packs the rest and ends with its status 18.
    ASSERT_EQ(::chown(QFile::encodeName(root + "/secret.txt").constData(), 0, 0), 0);
    // With root as the owner, owner-only access shuts out the user the server works as. Giving a
    // file to root needs root rights, so the test process must have them.
    ASSERT_TRUE(QFile::setPermissions(root + "/secret.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    tree.writeFile("down/kept.zip", "old");

    showAndSelect({}, { "open.txt", "secret.txt" });
    pane->downloadSelection(true, local("down/kept.zip"));
    const FileOperationActivity done = finished(QStringLiteral("Creating ZIP on SFTP server…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("ZIP download failed"));
    EXPECT_EQ(done.failedCount, 1);
    EXPECT_EQ(pane->errorMessage(), SFTPConnectionError(Kind::remoteArchiveFailed).message());
    EXPECT_EQ(entryContaining(root, QStringLiteral(".corvalent-download-")), QString());
    // The download target is untouched when packing fails: the old content stays and nothing
    // partial is left next to it.
    EXPECT_EQ(tree.read("down/kept.zip"), QByteArray("old"));
    EXPECT_EQ(entryNames(tree.path("down")), QStringList { QStringLiteral("kept.zip") });
}

TEST_F(PaneServerJobsTest, UploadsFollowTheirRuleForExistingNames)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({}, { "notes.txt", "a.txt", "b.txt" });
    tree.writeFile("up/notes.txt", "new notes");
    tree.writeFile("up/a.txt", "new a");
    tree.writeFile("up/b.txt", "new b");
    for (const QString &name : hostileNames)
        tree.writeFile("hostile/" + name, name.toUtf8());
    makeZip(tree.path("up/site.zip"), { QStringLiteral("index.html") });
    const QList<QUrl> three { local("up/notes.txt"), local("up/a.txt"), local("up/b.txt") };
    // uploadToSFTP takes no destination; the files go to the folder the pane shows, so that folder
    // has to be listed first.
    pane->navigate(at(""));
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 3; }));

    const QueuedTitles queued;
    pane->uploadToSFTP(three, FileConflictPolicy::skip, false);
    FileOperationActivity done = finished(QStringLiteral("Uploading 3 items over SFTP…"));
    EXPECT_TRUE(queued.contains(QStringLiteral("Upload 3 items over SFTP")));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded 0 items"));
    EXPECT_EQ(done.failedCount, 0);
    EXPECT_EQ(pane->errorMessage(), QStringLiteral("Skipped 3 existing items."));
    EXPECT_EQ(readTestFile(root + "/notes.txt"), QByteArray("notes.txt"));
    EXPECT_EQ(done.totalBytes, 9 + 5 + 5); // skipped items count in the total, not in the bytes done
    EXPECT_EQ(done.completedBytes, 0);

    pane->uploadToSFTP({ local("up/notes.txt") }, FileConflictPolicy::keepBoth, false);
    done = finished(QStringLiteral("Uploading 1 item over SFTP…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded 1 item"));
    EXPECT_EQ(readTestFile(root + "/notes 2.txt"), QByteArray("new notes"));
    EXPECT_EQ(done.completedBytes, 9);
    EXPECT_EQ(readTestFile(root + "/notes.txt"), QByteArray("notes.txt"));

    pane->uploadToSFTP({ local("up/a.txt") }, FileConflictPolicy::replace, false);
    // The result is not needed but the call is: it waits for the upload, and it marks the activity
    // as given so that the next job with this title is not confused with it.
    finished(QStringLiteral("Uploading 1 item over SFTP…"));
    EXPECT_EQ(readTestFile(root + "/a.txt"), QByteArray("new a"));

    // With the last argument true the archive is unpacked after the upload, into a folder named
    // after it: site.zip gives site/index.html.
    pane->uploadToSFTP({ local("up/site.zip") }, FileConflictPolicy::keepBoth, true);
    done = finished(QStringLiteral("Uploading 1 item over SFTP…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded and extracted 1 item"));
    EXPECT_EQ(readTestFile(root + "/site/index.html"), QByteArray("index.html"));

    QList<QUrl> hostile;
    for (const QString &name : hostileNames)
        hostile << local("hostile/" + name);
    pane->uploadToSFTP(hostile, FileConflictPolicy::keepBoth, false);
    done = finished(QStringLiteral("Uploading 7 items over SFTP…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded 7 items"));
    for (const QString &name : hostileNames)
        EXPECT_EQ(readTestFile(root + '/' + name), name.toUtf8()) << name.toStdString();
    // Searches the user's home rather than only the test folder, because a command run by a login
    // shell normally starts there.
    EXPECT_FALSE(anyNamedUnder(f.passwordUserHome, QStringLiteral("PWNED")));

    // Extraction of a plain file fails: the item counts as failed and is offered for Retry.
    pane->uploadToSFTP({ local("up/b.txt") }, FileConflictPolicy::keepBoth, true);
    done = finished(QStringLiteral("Uploading 1 item over SFTP…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Uploaded and extracted 0 items"));
    EXPECT_EQ(done.failedCount, 1);
    EXPECT_TRUE(pane->errorMessage().value_or(QString()).startsWith(QStringLiteral("b.txt: ")));
    EXPECT_TRUE(done.canRetry);
}

TEST_F(PaneServerJobsTest, OnlyRemoteArchivesAreExtractedOnTheServer)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    open(f);
    layOut({ "site", "folder.zip" }, { "notes.txt", "site/old.html" });
    makeZip(root + "/site.zip", { QStringLiteral("index.html") });
    QProcess tar;
    tar.setWorkingDirectory(root);
    tar.start(QStringLiteral("/usr/bin/tar"),
        { QStringLiteral("-czf"), QStringLiteral("dump.tar.gz"), QStringLiteral("notes.txt") });
    ASSERT_TRUE(tar.waitForFinished(10'000));
    // The test process made both archives after the layout, so ownership of the folder is handed
    // over for the server's user to work on them.
    giveToUser(root, f.passwordUser);

    // A folder named like an archive is none.
    showAndSelect({}, { "site.zip", "notes.txt", "dump.tar.gz", "folder.zip" });
    const QueuedTitles queued;
    pane->extractRemoteArchives(false);
    // Four items are selected but only two qualify: notes.txt is no archive and folder.zip is a
    // folder.
    FileOperationActivity done = finished(QStringLiteral("Extracting 2 archives on SFTP server…"));
    EXPECT_TRUE(queued.contains(QStringLiteral("Extract 2 SFTP archives")));
    // site.zip fails because a folder site already exists and the argument false does not allow
    // replacing it; dump.tar.gz loses both suffixes and becomes the folder dump.
    EXPECT_EQ(done.completionMessage, QStringLiteral("Extracted 1 archive"));
    EXPECT_EQ(pane->errorMessage(), "site.zip: " + SFTPConnectionError(Kind::remoteArchiveExtractionFailed).message());
    EXPECT_EQ(entryNames(root + "/site"), QStringList { QStringLiteral("old.html") });
    EXPECT_EQ(readTestFile(root + "/dump/notes.txt"), QByteArray("notes.txt"));

    showAndSelect({}, { "site.zip" });
    // With true the existing folder is replaced, not merged: old.html is gone afterwards.
    pane->extractRemoteArchives(true);
    done = finished(QStringLiteral("Extracting 1 archive on SFTP server…"));
    EXPECT_EQ(done.completionMessage, QStringLiteral("Extracted 1 archive"));
    EXPECT_EQ(entryNames(root + "/site"), QStringList { QStringLiteral("index.html") });

    // Nothing qualifies on a local folder.
    const qsizetype operations = ProgressCenter::shared().activities().size();
    pane->navigate(local(""));
    pane->extractRemoteArchives(false);
    EXPECT_EQ(ProgressCenter::shared().activities().size(), operations);
}
