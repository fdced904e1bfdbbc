/*
 * Follows what happens when an item is opened in a pane: folders are entered, archives browsed,
 * application files run, flagged files questioned first, and other files given to an application.
 * Local opens are checked through the calls that recorder applications write down, remote ones
 * through the activities in the shared ProgressCenter. pane.lastOpen() tells whether an open was
 * accepted, while errorMessage() and suspiciousFileOpenPrompt() tell why one was held back. Since
 * the ProgressCenter is shared by the whole program, tests compare counts or look for their own
 * file names in it.
 */
#include "core/ProgressCenter.h"
#include "pane/PaneTimeLimits.h"
#include "pane/PaneViewModel.h"

#include "support/TestApplications.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

using TestApplications::editorID;
using TestApplications::recordedCalls;
using TestApplications::viewerID;

namespace {

class PaneOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplications::install();
        // The first listing writes the error line when it lands; let it land before anything
        // the tests report there.
        ASSERT_TRUE(waitUntil([this] { return pane.contentsRevision() > 0; }));
    }

    FileItem itemAt(const QString &relative) const { return FileItem::local(tree.path(relative)); }

    // How many downloads of a remote file named `name` began.
    static qsizetype downloadsOf(const QString &name)
    {
        // Finished activities stay in the list and are counted too. The match is by title alone,
        // so a test has to use a file name that no other download in the program has.
        const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
        const QString title = QStringLiteral("Downloading %1…").arg(name);
        return std::count_if(activities.cbegin(), activities.cend(),
            [&](const FileOperationActivity &activity) { return activity.title == title; });
    }

    TempTree tree;
    PaneViewModel pane;
};

} // namespace

TEST_F(PaneOpeningTest, FilesGoToTheDefaultOrTheChosenApplication)
{
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "hello\n");
    const QString todo = tree.writeFile(QStringLiteral("todo list.txt"), "milk\n");
    pane.open(FileItem::local(notes));
    // Opened right after the first file and still accepted, because the path differs. Its name
    // contains a blank and must reach the viewer as one argument.
    pane.open(FileItem::local(todo), viewerID);
    ASSERT_TRUE(waitUntil([] { return recordedCalls(editorID).size() == 1 && recordedCalls(viewerID).size() == 1; }));
    EXPECT_EQ(recordedCalls(editorID).first(), QStringList { notes });
    EXPECT_EQ(recordedCalls(viewerID).first(), QStringList { todo });
    EXPECT_FALSE(pane.errorMessage());
}

TEST_F(PaneOpeningTest, OpenSelectionOpensTheFirstListedSelectedItem)
{
    const QString alpha = tree.writeFile(QStringLiteral("alpha.txt"), "a\n");
    const QString beta = tree.writeFile(QStringLiteral("beta.txt"), "b\n");
    pane.navigate(QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 2; }));
    // A URL that is not among the listed items matches nothing, so no open is even recorded.
    pane.openSelection({ QUrl::fromLocalFile(tree.path(QStringLiteral("gone.txt"))) });
    EXPECT_FALSE(pane.lastOpen());
    // The set has no order of its own; alpha.txt wins because it is listed first.
    pane.openSelection({ QUrl::fromLocalFile(beta), QUrl::fromLocalFile(alpha) });
    ASSERT_TRUE(waitUntil([] { return recordedCalls(editorID).size() == 1; }));
    EXPECT_EQ(recordedCalls(editorID).first(), QStringList { alpha });
}

TEST_F(PaneOpeningTest, SamePathTwiceWithinTheIntervalOpensOnce)
{
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "hello\n");
    const QString other = tree.writeFile(QStringLiteral("other.txt"), "hello\n");
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    pane.open(FileItem::local(notes));
    ASSERT_TRUE(pane.lastOpen());
    // Kept to tell a refused repeat from an accepted one: the path would be the same in both
    // cases, only the time would differ.
    const auto firstAccepted = pane.lastOpen()->time;
    pane.open(FileItem::local(notes));
    EXPECT_EQ(pane.lastOpen()->time, firstAccepted) << "the repeated open was accepted";
    pane.open(FileItem::local(other)); // another path is not held back
    EXPECT_EQ(pane.lastOpen()->path, other);

    // The interval is 0.4 s: once it has passed, the same path opens again.
    EXPECT_EQ(PaneTimeLimits::doubleOpenInterval, std::chrono::milliseconds(400));
    // Waits out the rest of the interval; the opens above have already used up part of it.
    ASSERT_TRUE(waitUntil([&] { return sinceFirst.elapsed() >= 400; }));
    pane.open(FileItem::local(notes));
    EXPECT_EQ(pane.lastOpen()->path, notes);
    // Three calls are notes, other, then notes again. The repeat inside the interval would have
    // made a fourth. They are counted by content below, since separate processes may write their
    // records in any order.
    ASSERT_TRUE(waitUntil([] { return recordedCalls(editorID).size() == 3; }));
    const QList<QStringList> calls = recordedCalls(editorID);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringList { notes }), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringList { other }), 1);

    // The guard compares paths only: the same path on another server counts as the same item.
    // (Neither server was ever connected, so each download fails at once without a connection.)
    pane.open(remoteFileItem(QStringLiteral("sftp://ana@one.example.org/srv/report.txt")));
    // Same path /srv/report.txt, other user and server, and well within the interval: it is
    // dropped, so a single download is counted.
    pane.open(remoteFileItem(QStringLiteral("sftp://bo@two.example.org/srv/report.txt")));
    ASSERT_TRUE(waitUntil([] { return !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(downloadsOf(QStringLiteral("report.txt")), 1);
}

TEST_F(PaneOpeningTest, BrokenLinkIsReportedAndNothingStarts)
{
    tree.makeLink(QStringLiteral("notes.txt"), tree.path(QStringLiteral("gone.txt")));
    pane.open(itemAt(QStringLiteral("notes.txt")));
    // Checked without waiting: the missing target is noticed inside open() itself, before anything
    // is launched.
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("The symbolic link target is missing or unavailable."));
    EXPECT_FALSE(pane.suspiciousFileOpenPrompt());
}

TEST_F(PaneOpeningTest, FoldersAreEnteredBeforeAnyArchiveOrRiskTest)
{
    // A downloaded folder named like an archive: entered, not browsed, not questioned.
    const QString photos = tree.makeFolder(QStringLiteral("photos.zip"));
    // chmod is not subject to the umask, so the folder's mode is the same wherever the test runs.
    ASSERT_EQ(::chmod(QFile::encodeName(photos).constData(), 0755), 0);
    // The mark is what makes a file raise the question in the flagged-item test below; on a folder
    // it must have no effect.
    ASSERT_TRUE(markDownloaded(photos));
    // Taken before the first open, since earlier tests may have left activities behind. Browsing
    // an archive would add one.
    const qsizetype activities = ProgressCenter::shared().activities().size();

    pane.open(itemAt(QStringLiteral("photos.zip")));
    EXPECT_EQ(pane.currentURL(), QUrl::fromLocalFile(photos));
    EXPECT_FALSE(pane.suspiciousFileOpenPrompt());

    // A link to a folder is entered at the link's own path.
    const QString link = tree.makeLink(QStringLiteral("shortcut"), photos);
    pane.open(itemAt(QStringLiteral("shortcut")));
    // The link's path is kept and not resolved to photos.zip, so the location stays the one the
    // user chose.
    EXPECT_EQ(pane.currentURL(), QUrl::fromLocalFile(link));
    EXPECT_EQ(ProgressCenter::shared().activities().size(), activities) << "a folder was browsed as an archive";

    // An SFTP folder with an archive's name is entered as well.
    const QUrl remoteFolder(QStringLiteral("sftp://ana@files.example.org/srv/backup.zip"));
    pane.open(FileItem::remote(remoteFolder, QStringLiteral("backup.zip"), true, false, 0, {}, 0755));
    // The location changes at once, without waiting for the server to answer.
    EXPECT_EQ(pane.currentURL(), remoteFolder);
}

TEST_F(PaneOpeningTest, ArchiveFilesAreBrowsedNotHandedToAnApplication)
{
    // The content is no archive, so the read error below proves that the extension alone, in
    // capitals, sent the file to the archive reader.
    tree.writeFile(QStringLiteral("Backup.TGZ"), "not really gzip");
    tree.writeFile(QStringLiteral("src/inside.txt"), "inside");
    QProcess zip;
    // zip stores names relative to its working folder, so the entry is inside.txt at the top,
    // without src/ before it.
    zip.setWorkingDirectory(tree.path(QStringLiteral("src")));
    zip.start(QStringLiteral("/usr/bin/zip"),
        { QStringLiteral("-q"), tree.path(QStringLiteral("data.zip")), QStringLiteral("inside.txt") });
    ASSERT_TRUE(zip.waitForFinished());
    tree.makeLink(QStringLiteral("latest.zip"), tree.path(QStringLiteral("data.zip")));

    pane.open(itemAt(QStringLiteral("Backup.TGZ")));
    // Waits for the operation to end as well as for the message, so the next archive is opened
    // with nothing running.
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value() && !ProgressCenter::shared().isRunning(); }));
    EXPECT_EQ(pane.errorMessage(),
        QStringLiteral("Could not open Backup.TGZ: the archive could not be read; it may be damaged or in a format "
                       "that cannot be read"));

    pane.open(itemAt(QStringLiteral("latest.zip")), viewerID); // the chosen application plays no part
    ASSERT_TRUE(waitUntil([&] { return pane.isArchiveWorkspace(); }));
    // The archive's content lies in a real local folder: six bytes is the length of "inside", so
    // the entry was unpacked in full and not merely listed.
    EXPECT_EQ(QFile(pane.currentURL().toLocalFile() + QStringLiteral("/inside.txt")).size(), 6);
    EXPECT_TRUE(recordedCalls(viewerID).isEmpty());
}

TEST_F(PaneOpeningTest, FlaggedItemWaitsForConfirmationThenOpensAsAsked)
{
    const QString script = tree.writeFile(QStringLiteral("run.sh"), "echo hello\n");
    ASSERT_TRUE(markDownloaded(script));
    const FileItem item = FileItem::local(script);
    // Counts each change of the prompt, whether it appears or goes away.
    int announcements = 0;
    QObject::connect(&pane, &PaneViewModel::suspiciousFileOpenPromptChanged, [&] { ++announcements; });

    pane.open(item, viewerID);
    ASSERT_TRUE(pane.suspiciousFileOpenPrompt());
    const SuspiciousFileOpenPrompt first = *pane.suspiciousFileOpenPrompt();
    EXPECT_EQ(first.item, item);
    EXPECT_EQ(first.appID, viewerID);
    EXPECT_EQ(first.assessment.signalTitles(), QStringList { QStringLiteral("Downloaded from the internet") });
    // An open held for confirmation is not recorded as accepted. That is why the second open()
    // below is not swallowed as a repeat within the interval.
    EXPECT_FALSE(pane.lastOpen());

    // Dismissing opens nothing; asking again gives a new question.
    pane.setSuspiciousFileOpenPrompt(std::nullopt);
    // There is no question left to confirm, so this neither opens the file nor announces a change.
    pane.confirmSuspiciousFileOpen();
    pane.open(item, viewerID);
    ASSERT_TRUE(pane.suspiciousFileOpenPrompt());
    // The id is new although item and application are the same, so two questions about one file
    // can be told apart.
    EXPECT_NE(pane.suspiciousFileOpenPrompt()->id, first.id);
    EXPECT_FALSE(pane.lastOpen());

    bool promptClearedBeforeOpen = false;
    // Connected only now, so it sees just the change made by confirming. At that moment the prompt
    // must be gone and the open not yet recorded; the reverse order would leave the flag false.
    QObject::connect(&pane, &PaneViewModel::suspiciousFileOpenPromptChanged,
        [&] { promptClearedBeforeOpen = !pane.suspiciousFileOpenPrompt() && !pane.lastOpen(); });
    pane.confirmSuspiciousFileOpen();
    EXPECT_TRUE(promptClearedBeforeOpen);
    // Asked, dismissed, asked again, cleared by confirming: four changes. The confirmation without
    // a question added none.
    EXPECT_EQ(announcements, 4);
    ASSERT_TRUE(waitUntil([] { return recordedCalls(viewerID).size() == 1; }));
    // The viewer chosen in open() was carried through the question; falling back to the default
    // would have started the editor.
    EXPECT_EQ(recordedCalls(viewerID).first(), QStringList { script });
    EXPECT_TRUE(recordedCalls(editorID).isEmpty());
}

TEST_F(PaneOpeningTest, ApplicationFilesRunThemselves)
{
    const QString log = tree.path(QStringLiteral("tool.log"));
    const QString tool = tree.path(QStringLiteral("Tool.AppImage"));
    // The recorder stands in for the application file itself and writes the arguments it is
    // started with to its own log.
    TestApplications::writeRecorder(tool, log);
    pane.open(FileItem::local(tool), viewerID);
    EXPECT_FALSE(pane.suspiciousFileOpenPrompt());
    ASSERT_TRUE(waitUntil([&] { return TestApplications::readCalls(log).size() == 1; }));
    // One call with an empty argument list: the file was started directly, not passed to anything
    // as an argument.
    EXPECT_EQ(TestApplications::readCalls(log).first(), QStringList());
    EXPECT_TRUE(recordedCalls(viewerID).isEmpty());
}

TEST_F(PaneOpeningTest, FailedStartsAreReportedWithTheSystemsText)
{
    const QString notes = tree.writeFile(QStringLiteral("notes.txt"), "hello\n");
    pane.open(FileItem::local(notes), QStringLiteral("corvalent-missing.desktop"));
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    // Only the id is looked for, because the wording around it comes from the system.
    EXPECT_TRUE(pane.errorMessage()->contains(QStringLiteral("corvalent-missing.desktop")));

    // An application file without execute permission: the system refuses, and says so.
    pane.setErrorMessage(std::nullopt);
    // The first message was cleared above, so the wait below can end only on the message of this
    // second open.
    const QString tool = tree.path(QStringLiteral("Tool.AppImage"));
    TestApplications::writeRecorder(tool, tree.path(QStringLiteral("tool.log")));
    // Takes away the execute permission but leaves the file readable, so that starting it is the
    // step that fails.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    pane.open(FileItem::local(tool));
    ASSERT_TRUE(waitUntil([&] { return pane.errorMessage().has_value(); }));
    EXPECT_TRUE(pane.errorMessage()->contains(QStringLiteral("Permission denied"))) << qPrintable(*pane.errorMessage());
}

TEST_F(PaneOpeningTest, RemoteFilesWaitForTheRunningOperation)
{
    ProgressCenter &progress = ProgressCenter::shared();
    // Between begin() and finish() the center counts as running, which is all that this test needs
    // of the copy.
    const ProgressHandle copy = progress.begin(QStringLiteral("Copying"), 1, std::nullopt);
    pane.open(remoteFileItem(QStringLiteral("sftp://ana@files.example.org/srv/notes.txt")), viewerID);
    // The refusal is immediate and leaves no activity behind; the file is not queued for later.
    EXPECT_EQ(pane.errorMessage(), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_EQ(downloadsOf(QStringLiteral("notes.txt")), 0);
    // Local files are not held back by a running operation.
    const QString local = tree.writeFile(QStringLiteral("local.txt"), "hello\n");
    pane.open(FileItem::local(local));
    ASSERT_TRUE(waitUntil([] { return recordedCalls(editorID).size() == 1; }));
    // Must come before the remote opens below, which would otherwise be refused like the first
    // one.
    progress.finish(copy, QStringLiteral("Copied"), 1, 0);

    const FileItem notes = remoteFileItem(QStringLiteral("sftp://ana@files.example.org/srv/other.txt"));
    const FileItem archive = remoteFileItem(QStringLiteral("sftp://ana@files.example.org/srv/logs.TAR"));
    pane.open(notes, viewerID);
    // The activity exists as soon as open() returns, so it can be counted before the download has
    // ended.
    EXPECT_EQ(downloadsOf(QStringLiteral("other.txt")), 1);
    // Allows more time than the default, as an attempt to reach a server can take long to fail.
    // The archive must not be opened before this, or it would meet the running download.
    ASSERT_TRUE(waitUntil([&] { return !progress.isRunning(); }, 60000));
    // A remote archive is downloaded to be browsed (here the server cannot be reached).
    pane.open(archive, viewerID);
    EXPECT_EQ(downloadsOf(QStringLiteral("logs.TAR")), 1);
    ASSERT_TRUE(waitUntil([&] { return !progress.isRunning(); }, 60000));
    // The front entry is a download and not the earlier copy, which ended with "Copied": new
    // activities are put first.
    EXPECT_EQ(progress.activities().first().completionMessage, QStringLiteral("Download failed"));
}
