#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "pane/archives/ArchiveEditWatch.h"
#include "pane/remote/EditWatch.h"
#include "remote/RemoteTestSupport.h"

#include "platform/Settings.h"
#include "platform/ShellQuote.h"
#include "platform/TerminalLauncher.h"
#include "support/ArchiveFixtures.h"
#include "support/FaultProxy.h"
#include "support/TestApplications.h"
#include "views/pane/dialogs/PaneConfirmationDialogs.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using TestApplications::editorID;
using TestApplications::recordedCalls;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Moves a file's modification time `seconds` ahead, keeping its contents.
void touchAhead(const QString &path, int seconds)
{
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    const timespec times[2] = { info.st_atim, { info.st_mtim.tv_sec + seconds, info.st_mtim.tv_nsec } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The newest activity with this title.
std::optional<FileOperationActivity> activityTitled(const QString &title)
{
    for (const FileOperationActivity &activity : ProgressCenter::shared().activities()) {
        if (activity.title == title)
            return activity;
    }
    return std::nullopt;
}

// A pane on the test's own manager, with files of the server's user that it opens for editing in
// the stand-in editor (the default application for text).
class PaneRemoteEditTest : public RemoteFolderTest {
protected:
    void start(const SFTPFixtures &f, int port = 0, SFTPTimeLimits limits = {})
    {
        TestApplications::install();
        connect(f, port, limits);
        layOut({}, { QStringLiteral("notes.txt") });
        pane = std::make_unique<PaneViewModel>(std::nullopt, nullptr, manager.get());
        ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > 0; }));
    }

    QString serverFile(const QString &name = QStringLiteral("notes.txt")) const
    {
        return root + QLatin1Char('/') + name;
    }

    // Writes a file on the server as another program would.
    void changeOnServer(const QByteArray &contents)
    {
        writeTestFile(serverFile(), contents);
        giveToUser(serverFile(), fixtures.passwordUser);
    }

    FileItem remoteItem(const QString &name = QStringLiteral("notes.txt")) const
    {
        return FileItem::remote(
            at(name), name, false, false, sizeOf(serverFile(name)), QDateTime::currentDateTimeUtc(), 0644);
    }

    // Opens the server's file for editing; gives the copy the editor received, once it is watched.
    QString openForEditing()
    {
        const qsizetype before = recordedCalls(editorID).size();
        const qsizetype watches = pane->remoteEditTasks().size();
        pane->open(remoteItem());
        if (!waitUntil(
                [&] { return recordedCalls(editorID).size() > before && pane->remoteEditTasks().size() > watches; }))
            return {};
        return recordedCalls(editorID).last().value(0);
    }

    // Saves the copy as an editor does: the whole file written anew.
    static void save(const QString &copy, const QByteArray &contents) { writeTestFile(copy, contents); }

    // Whether the copy's watch has taken the copy as it is now for what the server holds.
    bool uploaded(const QString &copy) const
    {
        const std::shared_ptr<EditWatch> watch = pane->remoteEditTasks().value(QUrl::fromLocalFile(copy));
        return watch && watch->baseline == RemoteEditState::read(QUrl::fromLocalFile(copy));
    }

    std::unique_ptr<PaneViewModel> pane;
};

TEST_F(PaneRemoteEditTest, EachSaveReachesTheServerAndADateOnlySaveToo)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(readTestFile(copy), "notes.txt");
    const std::optional<FileOperationActivity> download = activityTitled(QStringLiteral("Downloading notes.txt…"));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->completionMessage, QStringLiteral("Downloaded notes.txt"));

    pane->setErrorMessage(QStringLiteral("an older failure"));
    const qint64 revision = pane->contentsRevision();
    QElapsedTimer sinceSave;
    sinceSave.start();
    save(copy, "edited on this computer\n");
    ASSERT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "edited on this computer\n"; }));
    // One poll, the settle delay and a small upload on loopback: under two seconds on a quiet
    // machine; the bar leaves room for one that runs many tests at once.
    EXPECT_LT(sinceSave.elapsed(), 6000);
    ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision; }));
    EXPECT_EQ(pane->errorMessage(), std::nullopt);

    // The same bytes with a new date are a save as well: the server's file is replaced.
    const ino_t before = inodeOf(serverFile());
    touchAhead(copy, 5);
    ASSERT_TRUE(waitUntil([&] {
        const ino_t now = inodeOf(serverFile());
        return now != 0 && now != before;
    }));
    EXPECT_EQ(readTestFile(serverFile()), "edited on this computer\n");
    EXPECT_EQ(pane->remoteEditTasks().size(), 1);

    // New bytes of the same size, dated in the same second as the last upload, are a save too.
    ASSERT_TRUE(waitUntil([&] { return uploaded(copy); }));
    struct stat last { };
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &last), 0);
    save(copy, "EDITED ON THIS COMPUTER\n");
    const timespec sameSecond = { last.st_mtim.tv_sec, (last.st_mtim.tv_nsec + 500'000'000) % 1'000'000'000 };
    const timespec times[2] = { sameSecond, sameSecond };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "EDITED ON THIS COMPUTER\n"; }));
}

// The editor saves again as the first save's upload ends: the baseline stays behind, and the
// later save follows.
TEST_F(PaneRemoteEditTest, ASaveMadeWhileAnUploadEndsIsSentAfterIt)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    bool savedAgain = false;
    // Runs when the upload is complete on the server, before it takes the file's name.
    manager->setReplaceRenameObserver([&](const QString &, const QString &) {
        if (!std::exchange(savedAgain, true))
            save(copy, "saved again while the first save went up\n");
    });
    save(copy, "saved first\n");
    ASSERT_TRUE(waitUntil([&] { return savedAgain; }));
    EXPECT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "saved again while the first save went up\n"; }));
    EXPECT_FALSE(pane->remoteEditConflictPrompt());
}

// The server's file is replaced while its copy is on the way: the first save asks, as the copy
// holds what was there before.
TEST_F(PaneRemoteEditTest, AChangeOnTheServerDuringTheDownloadIsAskedAboutAtTheFirstSave)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    FaultProxy proxy;
    ASSERT_TRUE(proxy.start(f.port));
    start(f, proxy.port());
    const QByteArray original = patterned(1 << 20);
    changeOnServer(original);
    // The link stalls a quarter of the way into the download.
    proxy.stallAfter(256 * 1024);
    const qsizetype before = recordedCalls(editorID).size();
    pane->open(remoteItem());
    ASSERT_TRUE(waitUntil([&] { return proxy.forwarded() >= 256 * 1024; }));
    const QString replacement = serverFile(QStringLiteral(".notes.txt.new"));
    writeTestFile(replacement, "changed on the server during the download\n");
    giveToUser(replacement, fixtures.passwordUser);
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(serverFile()).constData()), 0);
    proxy.resume();

    ASSERT_TRUE(
        waitUntil([&] { return recordedCalls(editorID).size() > before && !pane->remoteEditTasks().isEmpty(); }));
    const QString copy = recordedCalls(editorID).last().value(0);
    EXPECT_TRUE(readTestFile(copy) == original) << "the copy is not the file as it was";
    save(copy, "edited here\n");
    ASSERT_TRUE(waitUntil([&] { return pane->remoteEditConflictPrompt().has_value(); }));
    EXPECT_EQ(readTestFile(serverFile()), "changed on the server during the download\n");
}

TEST_F(PaneRemoteEditTest, AFailedDownloadOrStartOpensNothingAndWatchesNothing)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    pane->open(remoteItem(), QStringLiteral("corvalent-test-missing.desktop"));
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }));
    EXPECT_EQ(*pane->errorMessage(),
        QStringLiteral("Could not open notes.txt with corvalent-test-missing.desktop: The application "
                       "corvalent-test-missing.desktop is not installed."));
    EXPECT_TRUE(pane->remoteEditTasks().isEmpty());

    pane->setErrorMessage(std::nullopt);
    FileItem missing = remoteItem();
    missing = FileItem::remote(at(QStringLiteral("gone.txt")), QStringLiteral("gone.txt"), false, false, 1,
        QDateTime::currentDateTimeUtc(), 0644);
    pane->open(missing);
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }));
    const std::optional<FileOperationActivity> download = activityTitled(QStringLiteral("Downloading gone.txt…"));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->completionMessage, QStringLiteral("Download failed"));
    EXPECT_EQ(download->failedCount, 1);
    EXPECT_TRUE(pane->remoteEditTasks().isEmpty());
}

TEST_F(PaneRemoteEditTest, AChangeOnTheServerIsNeverOverwrittenWithoutAnAnswer)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    // As the user answers: a button of the pane's window-modal question, or Escape.
    const struct {
        const char *button; // none: Escape
        RemoteEditConflictChoice meaning;
    } answers[] = {
        { "Replace the Server's File", RemoteEditConflictChoice::replaceServerFile },
        { "Upload as a Copy", RemoteEditConflictChoice::uploadBeside },
        { "Keep Edit Here", RemoteEditConflictChoice::keepLocal },
        { nullptr, RemoteEditConflictChoice::keepLocal },
    };
    for (const auto &[button, choice] : answers) {
        SCOPED_TRACE(button ? button : "Escape");
        changeOnServer("the original\n");
        const QString copy = openForEditing();
        ASSERT_FALSE(copy.isEmpty());
        changeOnServer("changed on the server meanwhile\n");
        save(copy, "edited here\n");
        ASSERT_TRUE(waitUntil([&] { return pane->remoteEditConflictPrompt().has_value(); }));
        EXPECT_EQ(pane->remoteEditConflictPrompt()->fileName, QStringLiteral("notes.txt"));
        EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");

        {
            QWidget host;
            host.show();
            PaneConfirmationDialogs dialogs(*pane, &host);
            QMessageBox *question = dialogs.remoteEditConflictDialog();
            ASSERT_TRUE(question);
            EXPECT_EQ(question->windowModality(), Qt::WindowModal);
            EXPECT_EQ(question->text(), QStringLiteral("notes.txt changed on the server"));
            if (button) {
                QAbstractButton *pressed = nullptr;
                for (QAbstractButton *shown : question->buttons())
                    if (shown->text() == QLatin1String(button))
                        pressed = shown;
                ASSERT_TRUE(pressed);
                pressed->click();
            } else {
                QTest::keyClick(question, Qt::Key_Escape);
            }
        }
        EXPECT_FALSE(pane->remoteEditConflictPrompt());
        switch (choice) {
        case RemoteEditConflictChoice::replaceServerFile:
            ASSERT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "edited here\n"; }));
            EXPECT_TRUE(pane->remoteEditTasks().contains(QUrl::fromLocalFile(copy)));
            break;
        case RemoteEditConflictChoice::uploadBeside: {
            const QString beside = serverFile(QStringLiteral("notes 2.txt"));
            ASSERT_TRUE(waitUntil([&] { return readTestFile(beside) == "edited here\n"; }));
            EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");
            // Later saves go to the file the edit now lives in.
            save(copy, "edited again\n");
            ASSERT_TRUE(waitUntil([&] { return readTestFile(beside) == "edited again\n"; }));
            EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");
            break;
        }
        case RemoteEditConflictChoice::keepLocal:
            ASSERT_TRUE(waitUntil([&] { return !pane->remoteEditTasks().contains(QUrl::fromLocalFile(copy)); }));
            EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");
            EXPECT_EQ(readTestFile(copy), "edited here\n");
            break;
        }
    }
}

TEST_F(PaneRemoteEditTest, WithoutItsPaneAWatchReportsAConflictOnceAsAFailedActivity)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    pane.reset();
    changeOnServer("changed on the server meanwhile\n");
    save(copy, "edited here\n");
    const QString message = QStringLiteral("notes.txt changed on the server; the edited copy was not uploaded.");
    const auto reported = [&] {
        const QList<FileOperationActivity> &activities = ProgressCenter::shared().activities();
        return std::count_if(activities.cbegin(), activities.cend(),
            [&](const FileOperationActivity &activity) { return activity.completionMessage == message; });
    };
    ASSERT_TRUE(waitUntil([&] { return reported() == 1; }));
    EXPECT_EQ(activityTitled(QStringLiteral("Saving notes.txt to the server…"))->failedCount, 1);
    EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");
    EXPECT_EQ(readTestFile(copy), "edited here\n");
}

TEST_F(PaneRemoteEditTest, AQuestionLeftOpenWhenThePaneGoesKeepsTheEditAndSaysSoOnce)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    changeOnServer("changed on the server meanwhile\n");
    save(copy, "edited here\n");
    ASSERT_TRUE(waitUntil([&] { return pane->remoteEditConflictPrompt().has_value(); }));
    pane.reset();
    const QString message = QStringLiteral("notes.txt changed on the server; the edited copy was not uploaded.");
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<FileOperationActivity> activity
            = activityTitled(QStringLiteral("Saving notes.txt to the server…"));
        return activity && activity->completionMessage == message;
    }));
    EXPECT_EQ(readTestFile(serverFile()), "changed on the server meanwhile\n");
    EXPECT_EQ(readTestFile(copy), "edited here\n");
}

TEST_F(PaneRemoteEditTest, AStoppedServerFailsTheSaveUntilTheNextUploadSucceeds)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    SFTPTimeLimits limits;
    limits.keepAliveInterval = std::chrono::milliseconds(1000);
    limits.keepAliveProbe = std::chrono::milliseconds(1000);
    start(f, server.port(), limits);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());

    server.pauseConnections();
    save(copy, "saved while the server was stopped\n");
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }, 30000));
    EXPECT_TRUE(pane->errorMessage()->startsWith(QStringLiteral("Remote save failed for notes.txt: ")))
        << pane->errorMessage()->toStdString();
    // The retry connects anew and clears the line once the file is on the server.
    ASSERT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "saved while the server was stopped\n"; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return !pane->errorMessage().has_value(); }));
    server.resumeConnections();
}

TEST_F(PaneRemoteEditTest, ADeletedCopyEndsTheWatchAtTheTenthUnreadablePoll)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    // A save lines the removal up with the polls: the next poll comes one interval after the
    // upload, so the tenth unreadable one is ten intervals after the removal, give or take the
    // few milliseconds of an upload's last steps and the lateness of ten polls on a busy machine.
    save(copy, "saved once\n");
    ASSERT_TRUE(waitUntil([&] { return readTestFile(serverFile()) == "saved once\n"; }, 20000));
    QElapsedTimer sinceRemoval;
    sinceRemoval.start();
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(waitUntil([&] { return pane->remoteEditTasks().isEmpty(); }, 20000));
    EXPECT_GE(sinceRemoval.elapsed(), 9500) << "not at the ninth";
    EXPECT_LT(sinceRemoval.elapsed(), 12500) << "not polls later";
    EXPECT_EQ(readTestFile(serverFile()), "saved once\n");
}

TEST_F(PaneRemoteEditTest, LeavingTheServerEndsTheWatchesAndNamesUnsavedCopies)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    pane->navigate(at(""));
    ASSERT_TRUE(waitUntil([&] { return !pane->items().isEmpty(); }));
    const QString copy = openForEditing();
    ASSERT_FALSE(copy.isEmpty());
    save(copy, "saved just before the disconnect\n");
    pane->returnToLocalFiles();
    EXPECT_TRUE(pane->remoteEditTasks().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }));
    EXPECT_EQ(*pane->errorMessage(), QStringLiteral("These edited files were not saved to the server: notes.txt"));
    EXPECT_EQ(readTestFile(serverFile()), "notes.txt");
}

// A watch outlives its pane but not the connection manager it saves through: when the manager
// goes, the watch ends at once, whatever it was waiting for, sends nothing and reports nothing.
TEST_F(PaneRemoteEditTest, AWatchEndsQuietlyWithItsConnectionManager)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // A private server, whose connections a check can be stalled on.
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    enum class Step { polling, checkingTheServer, askingTheUser };
    const struct {
        Step step;
        bool paneGoesFirst; // as the fixture's own end has it
    } cases[] = {
        { Step::polling, false },
        { Step::polling, true },
        { Step::checkingTheServer, false },
        { Step::checkingTheServer, true },
        { Step::askingTheUser, false },
    };
    for (const auto &[step, paneGoesFirst] : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(step) << (paneGoesFirst ? ", pane gone first" : ""));
        start(f, server.port());
        const QString copy = openForEditing();
        ASSERT_FALSE(copy.isEmpty());
        const std::weak_ptr<EditWatch> watch = pane->remoteEditTasks().value(QUrl::fromLocalFile(copy));
        QByteArray onServer = "notes.txt";
        switch (step) {
        case Step::polling:
            break;
        case Step::checkingTheServer:
            server.pauseConnections();
            save(copy, "edited here\n");
            // The watch has asked the stopped server for the file's state.
            ASSERT_TRUE(waitUntil([&] { return server.unreadBytesOfNewestConnection() > 0; }));
            break;
        case Step::askingTheUser:
            onServer = "changed on the server meanwhile\n";
            changeOnServer(onServer);
            save(copy, "edited here\n");
            ASSERT_TRUE(waitUntil([&] { return pane->remoteEditConflictPrompt().has_value(); }));
            break;
        }
        ProgressCenter::shared().clearFinishedActivities();
        if (paneGoesFirst)
            pane.reset();
        manager.reset();
        ASSERT_TRUE(waitUntil([&] { return watch.expired(); }, 15000));
        if (pane) {
            EXPECT_TRUE(pane->remoteEditTasks().isEmpty());
            EXPECT_FALSE(pane->remoteEditConflictPrompt());
            EXPECT_EQ(pane->errorMessage(), std::nullopt);
        }
        EXPECT_FALSE(activityTitled(QStringLiteral("Saving notes.txt to the server…")));
        server.resumeConnections();
        EXPECT_EQ(readTestFile(serverFile()), onServer);
    }
}

// The same for an open: a copy downloaded while the manager went is opened but never watched,
// and the pane says so.
TEST_F(PaneRemoteEditTest, ACopyWhoseConnectionManagerWentWhileItOpenedIsNotWatched)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    ProgressCenter::shared().clearFinishedActivities();
    // Once the copy is down, the manager goes while its application starts.
    QObject context;
    QObject::connect(&ProgressCenter::shared(), &ProgressCenter::changed, &context, [&] {
        const std::optional<FileOperationActivity> download = activityTitled(QStringLiteral("Downloading notes.txt…"));
        if (download && download->completionMessage == QStringLiteral("Downloaded notes.txt"))
            QMetaObject::invokeMethod(
                &context, [&] { manager.reset(); }, Qt::QueuedConnection);
    });
    const qsizetype before = recordedCalls(editorID).size();
    pane->open(remoteItem());
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }, 15000));
    EXPECT_EQ(*pane->errorMessage(), QStringLiteral("The downloaded file could not be monitored for remote editing."));
    EXPECT_TRUE(pane->remoteEditTasks().isEmpty());
    EXPECT_FALSE(manager);
    ASSERT_TRUE(waitUntil([&] { return recordedCalls(editorID).size() > before; }));
}

} // namespace

namespace {

// The terminal's ssh command, run for real against the loopback server: the remote shell starts
// in a folder whose name holds a quote and a space.
TEST_F(PaneRemoteEditTest, TheSSHTerminalCommandOpensAShellInTheFolder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const std::unique_ptr<QTemporaryDir> home = readableFolder(f.keyUserHome);
    const QString folder = home->path() + QStringLiteral("/it's here");
    ASSERT_TRUE(QDir().mkpath(folder));
    giveToUser(home->path(), f.keyUser);

    TempTree tree;
    const QString log = tree.path(QStringLiteral("terminal.log"));
    const QString terminal = tree.path(QStringLiteral("terminal"));
    TestApplications::writeRecorder(terminal, log);
    Settings::open().setValue(QLatin1String(TerminalLauncher::settingKey), terminal);
    PaneViewModel pane;
    QUrl location;
    location.setScheme(QStringLiteral("sftp"));
    location.setUserName(f.keyUser);
    location.setHost(f.host);
    location.setPort(f.port);
    location.setPath(folder, QUrl::DecodedMode);
    pane.openSSHInTerminal(location);
    ASSERT_TRUE(waitUntil([&] { return TestApplications::readCalls(log).size() == 1; }));
    const QStringList arguments = TestApplications::readCalls(log).first();
    ASSERT_EQ(arguments.value(0), QStringLiteral("-e"));
    ASSERT_EQ(arguments.value(1), QStringLiteral("ssh"));

    // The test's own client settings go in front of the command the terminal got.
    const QString knownHosts = tree.writeFile(QStringLiteral("known_hosts"),
        QStringLiteral("[%1]:%2 ").arg(f.host).arg(f.port).toUtf8() + readTestFile(f.hostKeyPublicFile));
    const QString askPass = tree.path(QStringLiteral("askpass"));
    writeTestFile(askPass, QStringLiteral("#!/bin/sh\nprintf '%s\\n' %1\n").arg(shellQuote(f.keyPassphrase)).toUtf8());
    QFile::setPermissions(askPass, QFile::ReadOwner | QFile::ExeOwner);
    QProcess ssh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_ASKPASS"), askPass);
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    ssh.setProcessEnvironment(environment);
    ssh.start(QStringLiteral("/usr/bin/ssh"),
        QStringList { QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
            QStringLiteral("UserKnownHostsFile=") + knownHosts, QStringLiteral("-o"),
            QStringLiteral("GlobalKnownHostsFile=/dev/null"), QStringLiteral("-o"),
            QStringLiteral("StrictHostKeyChecking=yes"), QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"),
            QStringLiteral("-i"), f.keyFile }
            + arguments.mid(2));
    ssh.write("pwd\nexit\n");
    ssh.closeWriteChannel();
    ASSERT_TRUE(ssh.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(ssh.readAllStandardOutput()).split(QLatin1Char('\n')).contains(folder))
        << ssh.readAllStandardError().toStdString();
}

} // namespace

TEST_F(PaneRemoteEditTest, EditsInAServerArchiveSayOnceThatTheyStayInTheLocalCopy)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    TempTree source;
    source.writeFile(QStringLiteral("a.txt"), "first a");
    ASSERT_EQ(
        runTool(QStringLiteral("/usr/bin/zip"),
            { QStringLiteral("-q"), serverFile(QStringLiteral("notes.zip")), QStringLiteral("a.txt") }, source.path()),
        0);
    giveToUser(serverFile(QStringLiteral("notes.zip")), fixtures.passwordUser);
    const QByteArray onServer = readTestFile(serverFile(QStringLiteral("notes.zip")));

    pane->open(remoteItem(QStringLiteral("notes.zip")));
    ASSERT_TRUE(waitUntil([&] { return pane->isArchiveWorkspace() && pane->items().size() == 1; }, 20000));
    const QString edited = pane->currentURL().toLocalFile() + QStringLiteral("/a.txt");
    const qsizetype before = recordedCalls(editorID).size();
    pane->open(FileItem::local(edited));
    ASSERT_TRUE(waitUntil([&] { return recordedCalls(editorID).size() > before; }));
    ASSERT_TRUE(waitUntil([&] { return ArchiveEditWatch::isWatching(QUrl::fromLocalFile(edited)); }));

    const QString note
        = QStringLiteral("Changes to notes.zip are saved in its local copy only; the file on the server is unchanged.");
    save(edited, "edited a");
    ASSERT_TRUE(waitUntil([&] { return pane->errorMessage().has_value(); }, 15000));
    EXPECT_EQ(pane->errorMessage(), note);
    EXPECT_EQ(readTestFile(serverFile(QStringLiteral("notes.zip"))), onServer);

    // Said once: a later save leaves the line as the user left it.
    pane->setErrorMessage(std::nullopt);
    const ArchiveEditSession session = pane->archiveEditSessions().begin().value();
    const QByteArray copyBefore = readTestFile(session.archiveURL.toLocalFile());
    save(edited, "edited a again");
    ASSERT_TRUE(waitUntil([&] { return readTestFile(session.archiveURL.toLocalFile()) != copyBefore; }, 15000));
    QTest::qWait(300);
    EXPECT_FALSE(pane->errorMessage().has_value());
    EXPECT_EQ(readTestFile(serverFile(QStringLiteral("notes.zip"))), onServer);
}
