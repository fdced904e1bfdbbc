/*
 * Drives the window's SFTP sheets (folder sync, permissions, upload) as a user would, by clicking
 * buttons, triggering menu entries and typing, then checks the widgets, their models and the drawn
 * pixels. The fixture builds a fresh window before each test and destroys it afterwards. Tests
 * that need a server first call showServerFolder, which lays out files, connects and waits for the
 * pane to list them. Tests that look only at a sheet's own behaviour build it from made-up remote
 * items or URLs and open no connection. Sheets, comparisons and transfers finish asynchronously,
 * so results are polled with waitUntil before they are checked.
 */
#include "app/CorvalentMainWindow.h"
#include "app/ThemeManager.h"
#include "commands/Commands.h"
#include "core/FileOperationQueue.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "remote/RemoteTestSupport.h"
#include "sftp_tools/SFTPFolderSyncModel.h"
#include "sftp_tools/SFTPFolderSyncSheet.h"
#include "sftp_tools/SFTPPermissionsModel.h"
#include "sftp_tools/SFTPPermissionsSheet.h"
#include "sftp_tools/SFTPUploadSheet.h"
#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "support/PaintedText.h"
#include "support/ThemeSwitch.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"
#include "views/window/CommandPaletteView.h"
#include "views/window/ContentView.h"
#include "views/window/WindowSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <optional>

namespace {

// An entry's text as shown: menus take "&&" for a plain "&".
QString shownText(const QAction *action)
{
    // An action text of "Compare && Sync Folder…" comes back as "Compare & Sync Folder…". A single
    // "&" that marks a shortcut letter is left in place and would show up in a comparison.
    return QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Separators become "-", so one list comparison checks the wording, the order and the grouping of
// a menu together.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : shownText(action));
    return texts;
}

// Matches the whole shown text, including the "…" character, and returns the first hit, or null
// when no entry has that text.
QAction *menuAction(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (shownText(action) == text)
            return action;
    return nullptr;
}

// The real main window with the tools' sheets registered, a pane on a server folder of its own.
class SFTPToolsWindowTest : public RemoteFolderTest {
protected:
    void SetUp() override
    {
        // Registered before the window exists and withdrawn only after it is gone, so the
        // presenter covers the window's whole life.
        SFTPFolderSyncSheet::registerWithWindow();
        shell.emplace();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // window that did not become active.
        ASSERT_EQ(QApplication::activeWindow(), &shell->window);
    }
    void TearDown() override
    {
        shell.reset();
        // The registration is not owned by the window, so destroying the shell does not undo it;
        // without this line it would carry over into later tests of the same process.
        WindowSheets::clearPresenter(WindowSheet::sftpSync);
    }

    // Paths in files are relative to the server folder. The count is the number of entries the
    // pane must list before the test goes on, so it has to match what lies in the folder at that
    // moment.
    void showServerFolder(const SFTPFixtures &f, const QStringList &files, int count)
    {
        fixtures = f;
        folder = writableFolder(f.passwordUserHome, f.passwordUser);
        root = folder->path();
        request = passwordRequest(f);
        // Folders come first, files second. Each file holds its own relative path as contents,
        // which the later checks for "Same" and for a finished download build on.
        layOut({}, files);
        SFTPConnectionManager &shared = SFTPConnectionManager::shared();
        // Connected before the connection is started, so a host key prompt raised on the way is
        // accepted at once and does not leave awaitTask waiting for an answer.
        QObject::connect(&shared, &SFTPConnectionManager::hostKeyPromptRequested, &shared,
            [&shared](const HostKeyTrustPrompt &prompt) { shared.answerHostKeyPrompt(prompt.id, true); });
        awaitTask(shared.connect(request));
        pane().navigate(at(""));
        // Navigation returns before the server has answered, so the item count tells when the
        // listing has arrived.
        ASSERT_TRUE(waitUntil([&] { return pane().items().size() == count; }));
    }

    // Reads through the optional, so it may be called only between SetUp and TearDown.
    PaneViewModel &pane() const { return shell->pane(); }

    // Searches by model each time instead of keeping a pointer. A view counts only if it shows the
    // current pane and has a command bar; null means there is none.
    FilePaneView *view() const
    {
        for (FilePaneView *candidate : shell->window.findChildren<FilePaneView *>())
            if (&candidate->vm() == &pane() && candidate->commandBar())
                return candidate;
        return nullptr;
    }

    // Polls until a sheet of the given type is a visible child of the window. The predicate stores
    // each lookup in the local pointer, so the last one is what gets returned, null included.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; callers
    // therefore assert on the result.
    template<typename Sheet> Sheet *openSheet() const
    {
        Sheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (sheet = shell->window.findChild<Sheet *>()) && sheet->isVisible(); }));
        return sheet;
    }

    // An optional lets SetUp and TearDown decide when the window is built and destroyed, rather
    // than tying it to the fixture object's own life.
    std::optional<MainWindowShell> shell;
};

} // namespace

// Starts on a local pane, where the tools must be out of reach, then moves to a server folder and
// tries each way in: bar, menus, command and palette.
TEST_F(SFTPToolsWindowTest, TheBarAndMenusOfAServerFolderReachBothTools)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    FilePaneView *localView = view();
    ASSERT_TRUE(localView);
    // isVisibleTo asks whether a button would show if the pane view did, so the result depends on
    // the button being hidden itself and not on the window being on screen.
    for (CommandButton *button : { localView->commandBar()->uploadButton(), localView->commandBar()->terminalButton(),
             localView->commandBar()->sftpButton() })
        EXPECT_FALSE(button->isVisibleTo(localView)) << button->text().toStdString();
    // The callback admits each kind it is asked about, so the entry's absence comes from the false
    // in the first argument and not from the filter.
    EXPECT_FALSE(CommandPaletteView::commands(false, [](CommandPaletteCommand::Kind) {
        return true;
    }).contains(CommandPaletteCommand::tool(CommandPaletteCommand::Kind::sftpSync)));

    showServerFolder(f, { "a.txt", "b.txt" }, 2);
    FilePaneView *remoteView = view();
    PaneCommandBar *bar = remoteView->commandBar();
    for (CommandButton *button : { bar->uploadButton(), bar->terminalButton(), bar->sftpButton() })
        EXPECT_TRUE(button->isVisibleTo(remoteView)) << button->text().toStdString();
    EXPECT_EQ(bar->uploadButton()->text(), "Upload");
    EXPECT_EQ(bar->terminalButton()->text(), "Terminal");

    // One menu object is filled again and again. The checks rely on each fill replacing the old
    // entries: menuAction returns the first match, so a disabled "Permissions…" left over from an
    // earlier fill would hide the enabled one.
    QMenu menu;
    PaneMenus::fillSFTPMenu(menu, *remoteView);
    EXPECT_EQ(menuTexts(menu),
        (QStringList { "Upload Files or Folders…", "Compare & Sync Folder…", "-", "Generate PHP Password Hash…",
            "Open SSH Terminal…", "Permissions…" }));
    // Nothing is selected yet, so there is nothing whose permissions could be changed; selecting
    // a.txt below is what enables the entry.
    EXPECT_FALSE(menuAction(menu, "Permissions…")->isEnabled());
    PaneMenus::fillMoreMenu(menu, *remoteView);
    EXPECT_FALSE(menuAction(menu, "Permissions…")->isEnabled());
    pane().setSelection({ at("a.txt") });
    PaneMenus::fillMoreMenu(menu, *remoteView);
    EXPECT_TRUE(menuAction(menu, "Permissions…")->isEnabled());

    // Filled for b.txt while a.txt is still the selection. The sheet opened from this menu must
    // then hold b.txt, which proves the entry acts on the items it was given and not on the pane's
    // selection.
    PaneMenus::fillItemMenu(menu, *remoteView, { at("b.txt") });
    const QStringList items = menuTexts(menu);
    // Only the run of five entries from "Download" on is fixed here; what stands before or after
    // it may change. The assertion keeps a missing "Download", index -1, from reaching mid().
    const qsizetype download = items.indexOf("Download");
    ASSERT_GE(download, 0);
    EXPECT_EQ(items.mid(download, 5),
        (QStringList {
            "Download", "Permissions…", "Open SSH Terminal…", "Upload Files or Folders…", "Compare & Sync Folder…" }));

    // The permissions entry opens its sheet for the menu's items.
    menuAction(menu, "Permissions…")->trigger();
    auto *permissions = openSheet<SFTPPermissionsSheet>();
    ASSERT_TRUE(permissions);
    ASSERT_EQ(permissions->model().items().size(), 1);
    EXPECT_EQ(permissions->model().items().first().name, "b.txt");
    permissions->reject();

    Commands::run(CommandID::sftpFolderSync, { shell->tabs() });
    auto *sync = openSheet<SFTPFolderSyncSheet>();
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->model().remoteFolder(), at(""));
    sync->reject();
    // A closed sheet is deleted later, from the event loop. Waiting until it is gone keeps it from
    // being confused with the one the palette opens next.
    ASSERT_TRUE(waitUntil([&] { return !shell->window.findChild<SFTPFolderSyncSheet *>(); }));

    // The palette lists the sync sheet on a server pane and presents it in the window's slot.
    EXPECT_TRUE(shell->window.content()->sheets().isAvailable(WindowSheet::sftpSync));
    shell->window.content()->runPaletteCommand(CommandPaletteCommand::tool(CommandPaletteCommand::Kind::sftpSync));
    ASSERT_TRUE(waitUntil([&] { return shell->window.content()->sheets().presentedSheet() == WindowSheet::sftpSync; }));
    // The slot's identifier alone does not prove which widget fills it, so the cast checks the
    // real type too.
    EXPECT_TRUE(qobject_cast<SFTPFolderSyncSheet *>(shell->window.content()->sheets().presented()));
    shell->window.content()->sheets().presented()->reject();
}

// Built directly on a model here, without the command, so the test can follow the sheet from its
// empty state through choosing, comparing and queueing.
TEST_F(SFTPToolsWindowTest, TheSyncSheetFollowsItsModelFromChoiceToQueuedRun)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    showServerFolder(f, { "x.txt", "y.txt", "z.txt" }, 3);
    // Placed straight in the home folder because clickEntry later picks it by name from what the
    // chooser lists.
    const QString local = QDir::homePath() + QStringLiteral("/Local Copy");
    ASSERT_TRUE(QDir().mkpath(local));
    auto *sheet = new SFTPFolderSyncSheet(SFTPFolderSyncModel::create(at(""), {}), &shell->window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so the test can go on working the modal sheet.
    sheet->open();
    auto *download = sheet->findChild<QPushButton *>("downloadButton");
    auto *upload = sheet->findChild<QPushButton *>("uploadButton");
    EXPECT_EQ(download->text(), "Download to This Computer");
    EXPECT_EQ(upload->text(), "Upload to SFTP");
    // The pages follow the model: 0 asks for a local folder, 1 shows the compare running, 2 holds
    // the list of entries.
    auto *area = sheet->findChild<QStackedWidget *>();
    EXPECT_EQ(sheet->findChild<QLabel *>("localFolderPath")->text(), "Choose a local folder");
    EXPECT_EQ(sheet->findChild<QLabel *>("emptyTitle")->text(), "Choose a local folder");
    EXPECT_EQ(area->currentIndex(), 0);
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(upload->isEnabled());
    EXPECT_TRUE(sheet->findChild<QLabel *>("verifyText")->text().startsWith("Corvalent temporarily downloads"));
    EXPECT_EQ(sheet->model().conflictChoice(), "replace");
    // Each rule's segment by the word it shows.
    const auto segment = [&](const QString &title) {
        for (QPushButton *button : sheet->findChild<QWidget *>("conflictPicker")->findChildren<QPushButton *>())
            if (button->text() == title)
                return button;
        // Both returns of the lambda must have the same type for it to be deduced; a bare nullptr
        // would not match QPushButton *.
        return static_cast<QPushButton *>(nullptr);
    };
    // "Replace" comes last because it is the starting choice: clicked first it would pass without
    // changing anything. In this order each click has to move the rule, from replace to keepBoth
    // to skip and back to replace.
    for (const auto &[title, rule] : { std::pair<QString, QString> { "Keep both", "keepBoth" },
             std::pair<QString, QString> { "Skip", "skip" }, std::pair<QString, QString> { "Replace", "replace" } }) {
        ASSERT_TRUE(segment(title)) << title.toStdString();
        segment(title)->click();
        EXPECT_EQ(sheet->model().conflictChoice(), rule) << title.toStdString();
        EXPECT_TRUE(segment(title)->isChecked()) << title.toStdString();
    }

    // A cancelled chooser changes nothing; a chosen folder shows the progress, then the list.
    sheet->findChild<QPushButton *>("chooseFolderButton")->click();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose Local Folder to Compare"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The folder is picked before cancelling, so the unchanged label shows that a cancelled
    // dialog's selection is not taken over.
    ASSERT_TRUE(FileDialogDriver::clickEntry(*dialog, QStringLiteral("Local Copy")));
    FileDialogDriver::cancelButton(*dialog)->click();
    EXPECT_EQ(sheet->findChild<QLabel *>("localFolderPath")->text(), "Choose a local folder");
    EXPECT_EQ(area->currentIndex(), 0);
    sheet->findChild<QPushButton *>("chooseFolderButton")->click();
    dialog = FileDialogDriver::waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(FileDialogDriver::clickEntry(*dialog, QStringLiteral("Local Copy")));
    FileDialogDriver::acceptButton(*dialog)->click();
    // Nothing waits between the accept click and these checks, so the model must take the folder
    // and the sheet must switch to the progress page as a direct result of the click.
    EXPECT_EQ(sheet->model().localFolder(), QUrl::fromLocalFile(local));
    EXPECT_EQ(area->currentIndex(), 1);
    EXPECT_EQ(sheet->findChild<QLabel *>("compareStatus")->text(), "Scanning folders…");
    EXPECT_FALSE(download->isEnabled()) << "off during a compare";
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().isComparing(); }, 30000));
    EXPECT_EQ(area->currentIndex(), 2);
    // The three files exist only on the server and the local folder is empty, which gives three
    // rows that can be downloaded and none to upload.
    EXPECT_EQ(sheet->findChild<QTreeWidget *>("syncEntries")->topLevelItemCount(), 3);
    // Enabled without touching the list, so the rows come selected after a compare; clearing the
    // selection below turns the button off again.
    EXPECT_TRUE(download->isEnabled());
    EXPECT_FALSE(upload->isEnabled());

    // Deselecting every row in the list leaves nothing to sync.
    sheet->findChild<QTreeWidget *>("syncEntries")->clearSelection();
    EXPECT_FALSE(download->isEnabled());
    sheet->findChild<QTreeWidget *>("syncEntries")->selectAll();
    EXPECT_TRUE(download->isEnabled());

    FileOperationQueue &queue = FileOperationQueue::shared();
    // A paused queue keeps the sync from starting, so the operation can be counted, read and
    // cancelled before a file moves.
    queue.setPaused(true);
    download->click();
    ASSERT_EQ(queue.operations().size(), 1);
    EXPECT_EQ(queue.operations().first().title, "Sync 3 files to this computer");
    // The button stays off as long as the sheet's own operation is in the queue, which prevents
    // queueing the same sync twice. Cancelling the operation gives it back.
    EXPECT_FALSE(download->isEnabled());
    queue.cancel(queue.operations().first().id);
    EXPECT_TRUE(download->isEnabled());
    // The queue is shared by the whole process, so it has to be running again for tests that
    // transfer files.
    queue.setPaused(false);
    sheet->reject();
}

// The sheet opened by its command: what a download brings shows at once in the other pane, which
// shows the local folder, new subfolder and all.
TEST_F(SFTPToolsWindowTest, ADownloadShowsInThePaneOfTheLocalFolder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    showServerFolder(f, { "x.txt" }, 1);
    // Added after the pane has listed x.txt alone, which is why the count above is 1. The sheet's
    // own compare has to find the subfolder on the server.
    layOut({ "sub" }, { "sub/y.txt" });
    shell->tab().setDualPane(true);
    // Either side may be the one pane() returns, so the other is chosen by comparing addresses.
    PaneViewModel &other = &pane() == shell->tab().leftPane() ? *shell->tab().rightPane() : *shell->tab().leftPane();
    QTemporaryDir local;
    // Read before navigating, so that listedAgain can tell the new listing from the old one. Item
    // counts would not do, since the target folder is empty.
    qint64 revision = other.contentsRevision();
    other.navigate(QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(listedAgain(other, revision));
    ASSERT_EQ(other.currentURL(), QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(other.items().isEmpty());

    Commands::run(CommandID::sftpFolderSync, { shell->tabs() });
    auto *sheet = openSheet<SFTPFolderSyncSheet>();
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton *>("chooseFolderButton")->click();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(sheet);
    ASSERT_TRUE(dialog);
    // The path is typed rather than clicked because a temporary folder need not be in the listing
    // the chooser opens with.
    FileDialogDriver::typeAndReturn(*dialog, local.path());
    EXPECT_EQ(sheet->model().localFolder(), QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().isComparing(); }, 30000));
    auto *download = sheet->findChild<QPushButton *>("downloadButton");
    ASSERT_EQ(download->text(), "Download to This Computer");
    ASSERT_TRUE(download->isEnabled());
    download->click();
    const auto listsTheDownload = [&] { return itemNames(other.items()) == QStringList { "sub", "x.txt" }; };
    EXPECT_TRUE(waitUntil(listsTheDownload, 30000)) << itemNames(other.items()).join(' ').toStdString();
    // Both flags are needed, because the sheet may compare again after a sync. Only once it is
    // idle is the file inside the subfolder read and the temporary folder allowed to go.
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().isSyncing() && !sheet->model().isComparing(); }, 30000));
    EXPECT_EQ(readTestFile(local.filePath("sub/y.txt")), "sub/y.txt");
    sheet->reject();
}

// Guards against a symbol painted in the selection's own colour, which the row's text and model
// would never reveal; only the drawn pixels can.
TEST_F(SFTPToolsWindowTest, ASelectedRowKeepsItsVioletStateSymbolVisible)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    showServerFolder(f, { "there.txt" }, 1);
    QTemporaryDir local;
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. An empty file is enough for a one-sided state.
    ASSERT_TRUE(QFile(local.filePath("here.txt")).open(QIODevice::WriteOnly));
    auto *sheet = new SFTPFolderSyncSheet(SFTPFolderSyncModel::create(at(""), {}), &shell->window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The dark theme draws the selection in the very violet of the two one-side states.
    sheet->setPalette(ThemeManager::darkPalette());
    sheet->open();
    sheet->model().chooseLocalFolder(QUrl::fromLocalFile(local.path()));
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().isComparing(); }, 30000));
    auto *list = sheet->findChild<QTreeWidget *>("syncEntries");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Column 1 holds the state's text. The fixed order, here.txt before there.txt, lets the pixel
    // checks below address the rows by index.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Local only");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "SFTP only");

    // Pixels of the symbol's square at the row's start that stand out from the colour behind it.
    const auto standingOut = [&](QTreeWidgetItem *row, const QColor &behind) {
        const QRect rect = list->visualItemRect(row);
        // Grabs the first 24 pixels of the row from the viewport, whose coordinates visualItemRect
        // uses. The loops run over the image's own size, which is larger than the rectangle on a
        // scaled display.
        const QImage shot = list->viewport()
                                ->grab(QRect(rect.left(), rect.top(), 24, rect.height()))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // Sums the differences of the three channels, from 0 for equal colours to 765 for
                // black on white. A pixel that is 40 off in each channel has a distance of 120 and
                // does not count; at 60 each it has 180 and does. This leaves out faint edge
                // pixels.
                const int distance = qAbs(pixel.red() - behind.red()) + qAbs(pixel.green() - behind.green())
                    + qAbs(pixel.blue() - behind.blue());
                count += distance > 150 ? 1 : 0;
            }
        return count;
    };
    const QPalette colors = list->palette();
    list->clearSelection();
    // Exactly one row is selected, so row 0 is measured against the highlight colour and row 1
    // against the plain background. A symbol in the highlight's colour would leave row 0 with next
    // to no pixels counted.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_GE(standingOut(list->topLevelItem(0), colors.color(QPalette::Highlight)), 20) << "selected";
    EXPECT_GE(standingOut(list->topLevelItem(1), colors.color(QPalette::Base)), 20) << "not selected";
    sheet->reject();
}

TEST_F(SFTPToolsWindowTest, MixedModesStartEmptyAndAPresetEnablesTheGrid)
{
    // Two files whose modes differ, 0644 and 0755, so there is no common mode to show and the
    // sheet has to start out as mixed.
    const QList<FileItem> items {
        FileItem::remote(QUrl("sftp://u@example.org/srv/a.txt"), "a.txt", false, false, 1, {}, 0644),
        FileItem::remote(QUrl("sftp://u@example.org/srv/run.sh"), "run.sh", false, false, 1, {}, 0755),
    };
    SFTPPermissionsSheet sheet(SFTPPermissionsModel::create(items, {}));
    sheet.show();
    auto *field = sheet.findChild<QLineEdit *>("modeField");
    auto *grid = sheet.findChild<QWidget *>("permissionGrid");
    auto *apply = sheet.findChild<QPushButton *>("applyButton");
    auto *preview = sheet.findChild<QLabel *>("modePreview");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->placeholderText(), "Mixed");
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(preview->text(), "Enter 3–4 octal digits");
    EXPECT_EQ(sheet.findChild<QLabel *>("selectedCount")->text(), "2 selected");

    sheet.findChild<QPushButton *>("preset0755")->click();
    EXPECT_EQ(field->text(), "0755");
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(preview->text(), "rwxr-xr-x");
    // 0755 contains 0100, execute for the owner, but not 02, write for others, so one box must be
    // ticked and the other clear.
    EXPECT_TRUE(sheet.bitBox(0100)->isChecked());
    EXPECT_FALSE(sheet.bitBox(02)->isChecked());

    // Typed text is filtered as it comes; a ticked box writes four digits back.
    field->clear();
    // The letters are dropped as they are typed: 6, 4 and 4 stay, a and x do not.
    QTest::keyClicks(field, "64a4x");
    EXPECT_EQ(field->text(), "644");
    // Adds 02 to 0644, which gives 0646, and the three typed digits become four with a leading
    // zero.
    sheet.bitBox(02)->click();
    EXPECT_EQ(field->text(), "0646");
    // The field already holds four digits, so a further one is refused and the mode stays as it
    // was.
    QTest::keyClicks(field, "7");
    EXPECT_EQ(field->text(), "0646");
    // Only files: nothing to recurse into.
    for (QCheckBox *box : sheet.findChildren<QCheckBox *>()) {
        if (box->text() == "Apply recursively to folder contents") {
            EXPECT_FALSE(box->isEnabled());
        }
    }

    // Each box sets the bit its name says, and each preset the mode its text shows.
    const std::pair<QString, quint32> boxes[] = {
        { "Owner Read", 0400 },
        { "Owner Write", 0200 },
        { "Owner Execute", 0100 },
        { "Group Read", 040 },
        { "Group Write", 020 },
        { "Group Execute", 010 },
        { "Others Read", 04 },
        { "Others Write", 02 },
        { "Others Execute", 01 },
    };
    for (const auto &[name, mask] : boxes) {
        // Reset before each click so that the result is the one bit under test. Without it the
        // bits would add up: Owner Read and then Owner Write would give 0600 instead of 0200.
        sheet.model().setModeText("0000");
        QCheckBox *box = nullptr;
        // Looked up by accessible name, which carries both the row and the column, such as "Group
        // Write".
        for (QCheckBox *candidate : sheet.findChildren<QCheckBox *>())
            if (candidate->accessibleName() == name)
                box = candidate;
        ASSERT_TRUE(box) << name.toStdString();
        box->click();
        EXPECT_EQ(sheet.model().parsedMode(), mask) << name.toStdString();
    }
    // A preset's caption has two lines, so the text to match includes the line break.
    for (const auto &[text, mode] : { std::pair<QString, quint32> { "0644\nFile", 0644 },
             std::pair<QString, quint32> { "0755\nFolder/Script", 0755 },
             std::pair<QString, quint32> { "0600\nPrivate", 0600 } }) {
        QPushButton *preset = nullptr;
        for (QPushButton *candidate : sheet.findChildren<QPushButton *>())
            if (candidate->text() == text)
                preset = candidate;
        ASSERT_TRUE(preset) << text.toStdString();
        preset->click();
        EXPECT_EQ(sheet.model().parsedMode(), mode) << text.toStdString();
    }
}

// The sync sheet with a path in every state, the upload sheet with two sources and the permissions
// sheet: every text reads on what is behind it and every symbol at 3:1 in the theme a sheet opens
// in and after a live switch to the other one and back; the prominent Upload title included.
TEST_F(SFTPToolsWindowTest, TheSheetsReadInBothThemes)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    // Here "clash" is a file on the server, while writeLocal below makes it a folder on this side,
    // which produces the type conflict.
    showServerFolder(f, { "same.txt", "changed.txt", "there.txt", "clash" }, 4);
    layOut({ "sub" }, { "sub/inside.txt" });
    QTemporaryDir local;
    const auto writeLocal = [&](const QString &relative, const QByteArray &contents) {
        // Creates the parent folders first, since opening a file for writing does not;
        // "sub/inside.txt" needs "sub" to exist.
        QDir().mkpath(QFileInfo(local.filePath(relative)).path());
        QFile file(local.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    writeLocal("same.txt", "same.txt");
    // The server's copy holds the 11 bytes "changed.txt" and this one 20, so the two differ in
    // size as well as in contents.
    writeLocal("changed.txt", "changed here, longer");
    writeLocal("here.txt", "here");
    writeLocal("sub/inside.txt", "sub/inside.txt");
    writeLocal("clash/a folder here.txt", "x");
    const QList<FileItem> items {
        FileItem::remote(QUrl("sftp://u@example.org/srv/a.txt"), "a.txt", false, false, 1, {}, 0644),
        FileItem::remote(QUrl("sftp://u@example.org/srv/run.sh"), "run.sh", false, false, 1, {}, 0755),
    };
    // The sheets are built anew for each theme, so colours taken at construction are tested as
    // well as those updated by a live switch.
    for (AppTheme theme : { AppTheme::Light, AppTheme::Dark }) {
        switchTheme(theme);
        const std::string opened = "opened in " + AppThemes::rawValue(theme).toStdString();
        auto *sync = new SFTPFolderSyncSheet(SFTPFolderSyncModel::create(at(""), {}), &shell->window);
        sync->setAttribute(Qt::WA_DeleteOnClose);
        sync->open();
        sync->model().chooseLocalFolder(QUrl::fromLocalFile(local.path()));
        ASSERT_TRUE(waitUntil([&] { return !sync->model().isComparing(); }, 30000));
        auto *list = sync->findChild<QTreeWidget *>("syncEntries");
        QStringList states;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            states << list->topLevelItem(i)->text(1);
        // Sorted because the test is about which states occur, not about the order of the rows.
        states.sort();
        // Eight rows: changed.txt is Changed, sub is Folder, here.txt and the file inside clash
        // are Local only, there.txt is SFTP only, same.txt and sub/inside.txt are Same, and clash
        // is the Type conflict.
        EXPECT_EQ(states.join(", ").toStdString(),
            "Changed, Folder, Local only, Local only, SFTP only, Same, Same, Type conflict");
        // Makes sure a selected row is among what is measured, since its text and symbol sit on
        // the highlight colour.
        list->topLevelItem(0)->setSelected(true);
        QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(*sync);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", sync" << describe(shortfalls);
        sync->reject();

        auto *upload = new SFTPUploadSheet(at(""), {}, &shell->window);
        upload->setAttribute(Qt::WA_DeleteOnClose);
        // One file and one folder, so both kinds of source are drawn.
        upload->setSources(
            { QUrl::fromLocalFile(local.filePath("same.txt")), QUrl::fromLocalFile(local.filePath("sub")) });
        upload->open();
        shortfalls = shortfallsAcrossThemeSwitch(*upload);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", upload" << describe(shortfalls);
        upload->reject();

        auto *permissions = new SFTPPermissionsSheet(SFTPPermissionsModel::create(items, {}), &shell->window);
        permissions->setAttribute(Qt::WA_DeleteOnClose);
        permissions->open();
        // With mixed modes the grid and the apply button start disabled. The preset enables them
        // and fills the preview, so they are measured in their working state.
        permissions->findChild<QPushButton *>("preset0755")->click();
        shortfalls = shortfallsAcrossThemeSwitch(*permissions);
        EXPECT_TRUE(shortfalls.isEmpty()) << opened << ", permissions" << describe(shortfalls);
        permissions->reject();
    }
}

// The rule's title stays on one line beside its segments.
TEST_F(SFTPToolsWindowTest, TheConflictRulesTitleFitsOnOneLine)
{
    // The title does not depend on a listing, so a made-up remote URL is enough and no server is
    // needed.
    auto *sheet
        = new SFTPFolderSyncSheet(SFTPFolderSyncModel::create(QUrl("sftp://u@example.org/srv"), {}), &shell->window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    auto *title = sheet->findChild<QLabel *>("conflictPickerTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Existing changed files");
    // One run of text, whole: a wrapped title is drawn as two.
    EXPECT_EQ(paintedTexts(*title), QStringList { "Existing changed files" });
    // Guards the other way to fail: a title on one line but in a label too narrow for it would be
    // cut off.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    sheet->reject();
}

// Two items take the room of two rows, ten are cut at 120 pixels to scroll; the special bits are
// named beside their boxes; the row titles are in the interface's language.
TEST_F(SFTPToolsWindowTest, ThePermissionsSheetsListFitsItsItemsAndEveryBoxIsNamed)
{
    const auto item = [](const QString &name) {
        return FileItem::remote(QUrl("sftp://u@example.org/srv/" + name), name, false, false, 1, {}, 0644);
    };
    SFTPPermissionsSheet two(SFTPPermissionsModel::create({ item("a.txt"), item("b.txt") }, {}));
    two.show();
    auto *list = two.findChild<QTreeWidget *>("permissionItems");
    ASSERT_TRUE(list);
    // The row height is measured rather than assumed, because it varies with font and style; the
    // sheet must be shown first for the layout to be real.
    const int row = list->visualItemRect(list->topLevelItem(0)).height();
    // Brackets the height from both sides. With rows of 20 pixels and a frame of 1, the viewport
    // needs at least 40 and the whole list must stay below 62, so no third row's worth of space is
    // left empty.
    EXPECT_GE(list->viewport()->height(), 2 * row);
    EXPECT_LT(list->height(), 3 * row + 2 * list->frameWidth());
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    QList<FileItem> many;
    for (int i = 0; i < 10; ++i)
        many << item(QStringLiteral("file-%1.txt").arg(i));
    SFTPPermissionsSheet ten(SFTPPermissionsModel::create(many, {}));
    ten.show();
    EXPECT_EQ(ten.findChild<QTreeWidget *>("permissionItems")->height(), 120);

    QStringList named;
    // The three special bits in order: setuid 04000, setgid 02000 and sticky 01000. Reading what
    // the box paints proves the name is visible, not merely set for accessibility.
    for (quint32 bit : { 04000u, 02000u, 01000u })
        named << paintedTexts(*two.bitBox(bit));
    EXPECT_EQ(named, (QStringList { "Setuid", "Setgid", "Sticky" }));

    QTranslator malay;
    ASSERT_TRUE(malay.load(QStringLiteral(":/i18n/corvalent_ms.qm")));
    // Installed only while the third sheet is built, then removed so that later tests see the
    // usual texts. The titles are read afterwards, so they must have been translated during
    // construction.
    QCoreApplication::installTranslator(&malay);
    SFTPPermissionsSheet inMalay(SFTPPermissionsModel::create({ item("a.txt") }, {}));
    QCoreApplication::removeTranslator(&malay);
    QStringList titles;
    for (QLabel *label : inMalay.findChild<QWidget *>("permissionGrid")->findChildren<QLabel *>())
        titles << label->text();
    // The grid has other labels too, so each row title is looked for among them instead of
    // comparing the whole list.
    for (const char *title : { "Pemilik", "Kumpulan", "Lain-lain" })
        EXPECT_TRUE(titles.contains(QLatin1String(title))) << title << ": " << titles.join(", ").toStdString();
}
