/*
 * Drives the server commands through the real main window, its menus, sheets and file dialogs. The
 * fixture tests show a folder of a test server in the pane, trigger a command, and wait for the
 * sheet, dialog or finished activity it leads to before checking the files. That folder is also
 * reachable as the local path `root`, so results are read from disk, not over the connection.
 * showServerFolder therefore has to come before anything that uses `root` or the remote pane. The
 * upload sheet tests need no server: they give the sheet a callback that records what it hands
 * over.
 */
#include "app/CorvalentMainWindow.h"
#include "connections/SFTPRemoteTerminalSheet.h"
#include "connections/SFTPTerminalViewModel.h"
#include "core/ProgressCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/RemoteTestSupport.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/window/ContentView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The real main window, its menus and the shared connection manager, on a server folder of the
// test's own.
class ServerCommandsTest : public RemoteFolderTest {
protected:
    void SetUp() override
    {
        shell.emplace();
        // The menu commands and dialogs work on an active window, and a fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_EQ(QApplication::activeWindow(), &shell->window);
    }

    // Opens the pane on the server folder through the shared manager, as the connect sheet does.
    void showServerFolder(const SFTPFixtures &f, int count)
    {
        fixtures = f;
        folder = writableFolder(f.passwordUserHome, f.passwordUser);
        root = folder->path();
        request = passwordRequest(f);
        SFTPConnectionManager &shared = SFTPConnectionManager::shared();
        // Hooked up before connect(), because the host key question can come while the connection
        // is being made and awaitTask would then wait for an answer nobody gives.
        QObject::connect(&shared, &SFTPConnectionManager::hostKeyPromptRequested, &shared,
            [&shared](const HostKeyTrustPrompt &prompt) { shared.answerHostKeyPrompt(prompt.id, true); });
        // The connection has to stand before the pane navigates, since the pane reaches the server
        // through the same shared manager.
        awaitTask(shared.connect(request));
        pane().navigate(at(""));
        ASSERT_TRUE(waitUntil([&] { return pane().items().size() == count; }));
    }

    PaneViewModel &pane() const { return shell->pane(); }

    // Triggers the menu bar entry with exactly this text. It looks at the entries directly in each
    // top menu, not in submenus, and the last match wins. Each top-level action must have a menu,
    // as it is dereferenced without a check.
    void choose(const QString &text) const
    {
        QAction *chosen = nullptr;
        for (QAction *top : shell->window.menuBar()->actions()) {
            // The menus are never popped up here, so the signal is sent by hand; entries that are
            // filled in or enabled when a menu opens would otherwise be looked at in an old state.
            Q_EMIT top->menu()->aboutToShow();
            for (QAction *action : top->menu()->actions())
                if (action->text() == text)
                    chosen = action;
        }
        ASSERT_TRUE(chosen && chosen->isEnabled()) << text.toStdString();
        chosen->trigger();
    }

    // Waits for a visible Sheet below the main window. A fatal assertion needs a void function, so
    // this one uses EXPECT_TRUE and returns the pointer for the caller to assert on.
    template<typename Sheet> Sheet *openSheet() const
    {
        Sheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = shell->window.findChild<Sheet *>()) && sheet->isVisible(); }));
        return sheet;
    }

    // Waits up to 60 seconds for an activity with this title that has left the running state. A
    // failed or cancelled activity counts as finished too, which is why callers go on to check the
    // files themselves.
    bool finished(const QString &title) const
    {
        return waitUntil(
            [&] {
                const QList<FileOperationActivity> &all = ProgressCenter::shared().activities();
                return std::any_of(all.begin(), all.end(), [&](const FileOperationActivity &a) {
                    return a.title == title && a.state != FileOperationActivityState::running;
                });
            },
            60'000);
    }

    std::optional<MainWindowShell> shell;
};

} // namespace

// Walks through upload, terminal, folder download and ZIP download on one server folder, in that
// order. The later steps use the files laid out at the start, each of which holds its own name as
// its contents.
TEST_F(ServerCommandsTest, TheServerMenuReachesUploadTheTerminalAndDownloads)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    TempTree local;
    // This notes.txt clashes with the one on the server but holds "new", so the two can be told
    // apart by contents. The folder shows that nested files are uploaded with it.
    local.writeFile("notes.txt", "new");
    local.writeFile("more/inner.txt", "inner");
    showServerFolder(f, 0);
    layOut({ "it's" }, { "notes.txt" });
    // The files were written on disk behind the pane's back, so it has to list again to find the
    // folder "it's" and notes.txt, two items.
    pane().reload();
    ASSERT_TRUE(waitUntil([&] { return pane().items().size() == 2; }));

    choose(QStringLiteral("Upload to SFTP…"));
    auto *upload = openSheet<SFTPUploadSheet>();
    ASSERT_TRUE(upload);
    QPushButton *chooseSources = nullptr;
    for (QPushButton *button : upload->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Choose…"))
            chooseSources = button;
    ASSERT_TRUE(chooseSources);
    chooseSources->click();
    QFileDialog *picker = FileDialogDriver::waitForDialog(upload);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Choose Files or Folders to Upload"));
    // A path ending in a slash moves the dialog into that folder; the quoted names typed next are
    // then resolved there and chosen together.
    FileDialogDriver::typeAndReturn(*picker, local.path() + '/');
    FileDialogDriver::typeAndReturn(*picker, QStringLiteral("\"notes.txt\" \"more\""));
    EXPECT_EQ(upload->sources(),
        (QList<QUrl> { QUrl::fromLocalFile(local.path("notes.txt")), QUrl::fromLocalFile(local.path("more")) }));
    EXPECT_EQ(
        upload->findChild<QPushButton *>(QStringLiteral("uploadButton"))->text(), QStringLiteral("Upload 2 Items"));
    upload->findChild<QPushButton *>(QStringLiteral("uploadButton"))->click();
    // The title counts chosen sources, not files: notes.txt and the folder "more" make 2, whatever
    // the folder holds.
    ASSERT_TRUE(finished(QStringLiteral("Uploading 2 items over SFTP…")));
    // The sheet's rule was left at keeping both, so the upload lands beside the server's notes.txt
    // under a numbered name.
    EXPECT_EQ(readTestFile(root + "/notes 2.txt"), QByteArray("new"));
    EXPECT_EQ(readTestFile(root + "/more/inner.txt"), QByteArray("inner"));

    // A folder with an apostrophe in its name is selected, yet the terminal is expected in the
    // folder that holds it.
    pane().setSelection({ at("it's") });
    choose(QStringLiteral("Open SFTP Terminal"));
    auto *terminal = openSheet<SFTPRemoteTerminalSheet>();
    ASSERT_TRUE(terminal);
    auto *command = terminal->findChild<QLineEdit *>(QStringLiteral("terminalCommand"));
    EXPECT_TRUE(waitUntil([&] { return terminal->terminal().isConnected(); }));
    command->setText(QStringLiteral("pwd"));
    // setText() does not emit textEdited, which typing would, so the signal is sent by hand before
    // Return submits the command.
    Q_EMIT command->textEdited(command->text());
    Q_EMIT command->returnPressed();
    // From the main window the terminal opens on the folder the pane shows.
    EXPECT_TRUE(waitUntil([&] {
        // The whole line must equal the path, so the echoed command or a prompt containing the
        // path does not pass for the output of pwd.
        const QList<TerminalLine> &lines = terminal->terminal().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const TerminalLine &l) { return l.text == root; });
    }));
    terminal->reject();
    // Waits for the sheet to be destroyed, not just hidden, as a hidden one would still be found
    // as a child of the window.
    ASSERT_TRUE(waitUntil([&] { return !shell->window.findChild<SFTPRemoteTerminalSheet *>(); }));

    pane().setSelection({ at("notes.txt") });
    choose(QStringLiteral("Download to Folder…"));
    QFileDialog *dialog = FileDialogDriver::waitForDialog(&shell->window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Download Folder"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    TempTree downloads;
    FileDialogDriver::typeAndReturn(*dialog, downloads.path());
    ASSERT_TRUE(finished(QStringLiteral("Downloading 1 item…")));
    // The contents show that this is the server's original file; the uploaded one would read
    // "new".
    EXPECT_EQ(downloads.read("notes.txt"), QByteArray("notes.txt"));

    // The ZIP goes where the save dialog says, under the name it proposes.
    pane().setSelection({ at("notes.txt"), at("it's") });
    choose(QStringLiteral("Download as ZIP…"));
    dialog = FileDialogDriver::waitForDialog(&shell->window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save SFTP Download as ZIP"));
    EXPECT_EQ(dialog->directory().absolutePath(), QDir::homePath());
    EXPECT_EQ(
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("SFTP Download.zip"));
    // Accepted without typing, so the file is saved under the proposed name in the home folder
    // where the dialog opened.
    FileDialogDriver::acceptButton(*dialog)->click();
    const QString zip = QDir::homePath() + QStringLiteral("/SFTP Download.zip");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(zip); }, 60'000));
    const QStringList entries = zipEntries(zip);
    EXPECT_TRUE(entries.contains(QStringLiteral("notes.txt"))) << entries.join(' ').toStdString();
}

TEST(SFTPUploadSheetTest, TheSheetHandsOverItsChoicesOnlyThroughTheUploadButton)
{
    // Stays empty until the callback runs, so the check before the click on the upload button
    // proves that none of the earlier changes handed anything over.
    std::optional<std::tuple<QList<QUrl>, FileConflictPolicy, bool>> handed;
    SFTPUploadSheet sheet(QUrl(QStringLiteral("sftp://u@h/srv/www")),
        [&](const QList<QUrl> &sources, FileConflictPolicy policy, bool extract) {
            handed.emplace(sources, policy, extract);
        });
    sheet.show();
    auto *button = sheet.findChild<QPushButton *>(QStringLiteral("uploadButton"));
    // Collects the texts anew on each call, because they change with the sources. contains() on
    // the list compares whole texts, so "a, b, c" matches a label that names three of the five
    // items and no more.
    const auto labels = [&] {
        QStringList texts;
        for (QLabel *label : sheet.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    };
    EXPECT_EQ(button->text(), QStringLiteral("Upload 0 Items"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(labels().contains(QStringLiteral("No files or folders selected")));
    EXPECT_EQ(sheet.conflictRule(), FileConflictPolicy::keepBoth);

    const QList<QUrl> five { QUrl::fromLocalFile("/d/a"), QUrl::fromLocalFile("/d/b"), QUrl::fromLocalFile("/d/c"),
        QUrl::fromLocalFile("/d/d"), QUrl::fromLocalFile("/d/e") };
    sheet.setSources(five);
    EXPECT_EQ(button->text(), QStringLiteral("Upload 5 Items"));
    EXPECT_TRUE(labels().contains(QStringLiteral("5 items selected")));
    EXPECT_TRUE(labels().contains(QStringLiteral("a, b, c")));
    // A second call replaces the list: five sources become one, and the button switches to the
    // singular.
    sheet.setSources({ five.first() });
    EXPECT_EQ(button->text(), QStringLiteral("Upload 1 Item"));

    for (QRadioButton *option : sheet.findChildren<QRadioButton *>())
        if (option->text() == QStringLiteral("Skip existing"))
            option->click();
    // The box is the extract choice, which arrives as the last value of the tuple.
    sheet.findChild<QCheckBox *>()->setChecked(true);
    EXPECT_FALSE(handed);
    button->click();
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, std::make_tuple(QList<QUrl> { five.first() }, FileConflictPolicy::skip, true));
    EXPECT_FALSE(sheet.isVisible());
}

// Each rule for items that exist on the server reaches the upload as the option it was shown by.
TEST(SFTPUploadSheetTest, EachExistingItemRuleIsHandedOverAsChosen)
{
    const std::pair<const char *, FileConflictPolicy> rules[] = {
        { "Skip existing", FileConflictPolicy::skip },
        { "Replace existing", FileConflictPolicy::replace },
        { "Keep both — rename new upload", FileConflictPolicy::keepBoth },
    };
    TempTree local;
    const QString source = local.writeFile("a.txt", "a");
    // A new sheet for each rule, so that no choice carries over. The titles are UTF-8 because of
    // the dash in one of them, hence fromUtf8 in the comparisons.
    for (const auto &[title, policy] : rules) {
        std::optional<FileConflictPolicy> handed;
        SFTPUploadSheet sheet(QUrl(QStringLiteral("sftp://u@h/srv/www")),
            [&](const QList<QUrl> &, FileConflictPolicy chosen, bool) { handed = chosen; });
        sheet.show();
        sheet.chooseSources();
        QFileDialog *picker = FileDialogDriver::waitForDialog(&sheet);
        ASSERT_TRUE(picker);
        FileDialogDriver::typeAndReturn(*picker, source);
        ASSERT_EQ(
            sheet.findChild<QPushButton *>(QStringLiteral("uploadButton"))->text(), QStringLiteral("Upload 1 Item"));
        // Another option first, so that each one is clicked away from something else.
        for (QRadioButton *option : sheet.findChildren<QRadioButton *>())
            if (option->text() != QString::fromUtf8(title))
                option->click();
        // The last click wins. For the keep-both rule, which a new sheet starts with, the clicks
        // before this one matter: without them the test would pass even if clicking did nothing.
        for (QRadioButton *option : sheet.findChildren<QRadioButton *>())
            if (option->text() == QString::fromUtf8(title))
                option->click();
        sheet.findChild<QPushButton *>(QStringLiteral("uploadButton"))->click();
        // An empty optional never equals a policy, so this also fails if the callback was not
        // called.
        EXPECT_EQ(handed, policy) << title;
    }
}

TEST(SFTPUploadSheetTest, ThePickerGoesToATypedFolderAndChoosesFilesAndFolders)
{
    TempTree local;
    local.writeFile("up/notes.txt", "n");
    local.writeFile("up/a.txt", "a");
    local.writeFile("up/site/index.html", "i");
    SFTPUploadSheet sheet(QUrl(QStringLiteral("sftp://u@h/srv")), [](const QList<QUrl> &, FileConflictPolicy, bool) {});
    sheet.show();
    const auto chosenNames = [&] { return sheet.findChild<QPushButton *>(QStringLiteral("uploadButton"))->text(); };
    const auto openPicker = [&] {
        sheet.chooseSources();
        return FileDialogDriver::waitForDialog(&sheet);
    };
    // Types into the dialog's own name field and presses Return without waiting afterwards, so the
    // checks that follow see what that key press did by itself.
    const auto type = [](QFileDialog *picker, const QString &text) {
        auto *edit = picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    };

    // Return on a typed folder path goes there and chooses nothing.
    QFileDialog *picker = openPicker();
    ASSERT_TRUE(picker);
    // The trailing slash marks the text as a folder to enter; the dialog must stay open for the
    // steps below.
    type(picker, local.path("up") + '/');
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->directory().absolutePath(), local.path("up"));
    EXPECT_EQ(chosenNames(), QStringLiteral("Upload 0 Items"));

    // A missing name gets the dialog's own answer and chooses nothing.
    QTimer::singleShot(0, [] {
        // The notice is modal and runs its own event loop inside the key press, so the closing has
        // to be queued beforehand. The cast matters: without a notice the active modal widget
        // could be the picker, which must not be closed.
        if (QWidget *notice = QApplication::activeModalWidget(); notice && qobject_cast<QMessageBox *>(notice))
            notice->close();
    });
    type(picker, QStringLiteral("missing.txt"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(chosenNames(), QStringLiteral("Upload 0 Items"));

    // Files and a folder named in the folder gone to are chosen together.
    type(picker, QStringLiteral("\"notes.txt\" \"a.txt\" \"site\""));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }));
    // Two files and one folder count as three; index.html inside "site" is not counted separately.
    EXPECT_EQ(chosenNames(), QStringLiteral("Upload 3 Items"));

    // A new choice replaces the list; Cancel keeps it.
    picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(FileDialogDriver::acceptButton(*picker)->text(), QStringLiteral("Choose"));
    type(picker, local.path("up") + '/');
    // Accepting with a folder marked chooses that folder instead of entering it, and the three
    // earlier sources give way to this one.
    ASSERT_TRUE(FileDialogDriver::clickEntry(*picker, QStringLiteral("site")));
    FileDialogDriver::acceptButton(*picker)->click();
    EXPECT_EQ(sheet.sources(), QList<QUrl> { QUrl::fromLocalFile(local.path("up/site")) });
    picker = openPicker();
    ASSERT_TRUE(picker);
    FileDialogDriver::cancelButton(*picker)->click();
    EXPECT_EQ(sheet.sources(), QList<QUrl> { QUrl::fromLocalFile(local.path("up/site")) });
}

namespace {

// Finds an entry by its exact title, depth first through the submenus, and returns the first match
// or null. An entry that opens a submenu is compared before its contents.
QAction *menuEntry(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
        if (action->menu()) {
            if (QAction *inner = menuEntry(*action->menu(), title))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

// Fills the pane's item menu for different targets, checks which entries are enabled, then runs
// three of them. Entries are looked up again after each fill, as pointers from an earlier fill may
// no longer be valid.
TEST_F(ServerCommandsTest, ThePanesMenuRunsTheServerCommandsOnItsTargets)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    showServerFolder(f, 0);
    layOut({ "folder.zip" }, { "notes.txt", "other.txt" });
    QProcess zip;
    zip.setWorkingDirectory(root);
    zip.start(QStringLiteral("/usr/bin/zip"),
        { QStringLiteral("-q"), QStringLiteral("site.zip"), QStringLiteral("other.txt") });
    ASSERT_TRUE(zip.waitForFinished(10'000));
    // The archive was made by the test's own process, so it is handed to the user the server works
    // as.
    giveToUser(root, f.passwordUser);
    pane().reload();
    // Four entries: folder.zip, notes.txt, other.txt and the new site.zip.
    ASSERT_TRUE(waitUntil([&] { return pane().items().size() == 4; }));
    FilePaneView *view = nullptr;
    // The window can hold several pane views; the right one is the view whose model is the very
    // object the test navigated.
    for (FilePaneView *candidate : shell->window.findChildren<FilePaneView *>()) {
        if (&candidate->vm() == &pane())
            view = candidate;
    }
    ASSERT_TRUE(view);
    QMenu menu;
    // An entry with a submenu counts as enabled only if the submenu is enabled too. A missing
    // entry fails by itself, so expecting false cannot pass because of a wrong title.
    const auto enabled = [&](const char *title) {
        QAction *action = menuEntry(menu, QString::fromUtf8(title));
        EXPECT_TRUE(action) << title;
        return action && action->isEnabled() && (!action->menu() || action->menu()->isEnabled());
    };

    // One file: downloaded as it is, never as a ZIP; no archive to extract.
    PaneMenus::fillItemMenu(menu, *view, { at("notes.txt") });
    for (const char *title : { "Download", "Download to Folder…", "Open SSH Terminal…", "Upload Files or Folders…",
             "Open in Terminal", "Show in File Manager" })
        EXPECT_TRUE(enabled(title)) << title;
    EXPECT_FALSE(enabled("Download as ZIP…"));
    EXPECT_FALSE(enabled("Extract Archive on Server"));
    // The checksum tool and the hex editor read local files only.
    EXPECT_FALSE(enabled("Calculate Checksums…"));
    EXPECT_FALSE(enabled("Open in Hex Editor…"));
    // A folder named like an archive is none; the empty area downloads nothing.
    PaneMenus::fillItemMenu(menu, *view, { at("folder.zip") });
    EXPECT_FALSE(enabled("Extract Archive on Server"));
    PaneMenus::fillItemMenu(menu, *view, {});
    EXPECT_FALSE(enabled("Download"));
    EXPECT_TRUE(enabled("Upload Files or Folders…"));
    // The same command that was disabled for one file is enabled for two.
    PaneMenus::fillItemMenu(menu, *view, { at("notes.txt"), at("site.zip") });
    EXPECT_TRUE(enabled("Download as ZIP…"));

    // The entries act on the menu's targets, not on what was selected before.
    pane().setSelection({ at("notes.txt") });
    PaneMenus::fillItemMenu(menu, *view, { at("site.zip") });
    ASSERT_TRUE(enabled("Extract to New Folder"));
    menuEntry(menu, QStringLiteral("Extract to New Folder"))->trigger();
    ASSERT_TRUE(finished(QStringLiteral("Extracting 1 archive on SFTP server…")));
    EXPECT_EQ(readTestFile(root + "/site/other.txt"), QByteArray("other.txt"));
    // Running the entry moved the selection from notes.txt to the menu's target.
    EXPECT_EQ(pane().selection(), QSet<QUrl> { at("site.zip") });

    PaneMenus::fillItemMenu(menu, *view, { at("other.txt") });
    // Made before the dialog opens so that it can be clicked there. mkdir() fails if the folder
    // exists, so this also requires a home folder without one.
    ASSERT_TRUE(QDir::home().mkdir(QStringLiteral("Downloads")));
    menuEntry(menu, QStringLiteral("Download to Folder…"))->trigger();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(&shell->window);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(FileDialogDriver::clickEntry(*dialog, QStringLiteral("Downloads")));
    FileDialogDriver::acceptButton(*dialog)->click();
    ASSERT_TRUE(finished(QStringLiteral("Downloading 1 item…")));
    EXPECT_EQ(readTestFile(QDir::homePath() + QStringLiteral("/Downloads/other.txt")), QByteArray("other.txt"));
    // notes.txt was the first selection of this test; its absence shows that the download followed
    // the menu's target.
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/Downloads/notes.txt")));

    PaneMenus::fillItemMenu(menu, *view, {});
    menuEntry(menu, QStringLiteral("Upload Files or Folders…"))->trigger();
    auto *upload = openSheet<SFTPUploadSheet>();
    ASSERT_TRUE(upload);
    upload->reject();
}
