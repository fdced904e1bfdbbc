#include "storage/StorageUtilitiesWindow.h"

#include "app/ColorPalette.h"
#include "commands/Commands.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "storage/ArchiveEntryRows.h"
#include "storage/ArchiveInspectorModel.h"
#include "storage/ArchiveInspectorPane.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageAnalyzerPane.h"
#include "storage/StorageViewParts.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/bars/CommandButton.h"
#include "views/pane/bars/PaneCommandBar.h"

#include "storage/StorageTestSupport.h"
#include "support/ArchiveFixtures.h"
#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "support/PaintedText.h"
#include "support/TestApplications.h"
#include "support/TestSupport.h"
#include "support/ToolTipText.h"
#include "support/UnprivilegedUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

bool unzipRunsOn(const QString &path)
{
    return runTool(QStringLiteral("pgrep"), { QStringLiteral("-f"), QStringLiteral("unzip -l ") + path }) == 0;
}

QAbstractButton *buttonTitled(const QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

} // namespace

TEST(StorageAnalyzerPane, ProgressThenEmptyAfterACancelThenResultsKeptUnderARescan)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("docs/deep/report.pdf"), QByteArray(9000, 'r'));
    tree.writeFile(QStringLiteral("notes.txt"), "notes");
    StorageAnalyzerModel model(fileURL(tree.path()));
    StorageAnalyzerPane pane(model, {});
    pane.resize(1000, 700);
    pane.show();
    EXPECT_EQ(pane.folderTitle()->text(), QFileInfo(tree.path()).fileName());

    model.startScan();
    EXPECT_EQ(pane.content(), StorageAnalyzerPane::Content::progress);
    EXPECT_EQ(pane.scanButton()->text(), QStringLiteral("Cancel"));
    pane.cancelScanButton()->click();
    EXPECT_EQ(pane.content(), StorageAnalyzerPane::Content::empty);
    EXPECT_EQ(pane.scanButton()->text(), QStringLiteral("Scan"));

    pane.scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    EXPECT_EQ(pane.content(), StorageAnalyzerPane::Content::results);
    EXPECT_EQ(pane.card(2)->value(), QStringLiteral("2"));
    EXPECT_EQ(pane.card(3)->value(), QStringLiteral("2"));
    // Nothing unreadable: a green check, not a warning.
    EXPECT_EQ(pane.card(4)->value(), QStringLiteral("0"));
    EXPECT_EQ(pane.card(4)->symbolColor(), ColorPalette::green);
    EXPECT_EQ(pane.card(4)->symbolName(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(pane.volumeSection()->isVisibleTo(&pane));
    EXPECT_TRUE(pane.volumeText()->text().contains(QStringLiteral(" used · ")));
    QStringList relative;
    for (StorageItemRow *row : pane.rows(StorageAnalyzerPane::ResultView::folders))
        relative << row->findChild<QLabel *>(QStringLiteral("relativePath"))->text();
    EXPECT_EQ(relative, (QStringList { QStringLiteral("docs"), QStringLiteral("docs/deep") }));
    EXPECT_EQ(pane.rows(StorageAnalyzerPane::ResultView::files).size(), 2);
    EXPECT_EQ(pane.rows(StorageAnalyzerPane::ResultView::overview).size(), 4);

    // A rescan keeps the cards, with the busy corner, until its result replaces them.
    pane.setResultView(StorageAnalyzerPane::ResultView::files);
    model.startScan();
    EXPECT_EQ(pane.content(), StorageAnalyzerPane::Content::results);
    EXPECT_TRUE(pane.cornerIndicator()->isVisibleTo(&pane));
    EXPECT_EQ(pane.card(2)->value(), QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    EXPECT_FALSE(pane.cornerIndicator()->isVisibleTo(&pane));
    EXPECT_EQ(pane.resultView(), StorageAnalyzerPane::ResultView::files);

    // The toggles write the options and start nothing.
    pane.hiddenToggle()->click();
    pane.volumeToggle()->click();
    EXPECT_FALSE(model.includeHiddenFiles());
    EXPECT_FALSE(model.stayOnCurrentVolume());
    EXPECT_FALSE(model.isScanning());
}

TEST(StorageAnalyzerPane, UnreadableTurnsOrangeAndAVolumeWithoutTotalShowsNoUsage)
{
    if (!QFileInfo(QStringLiteral("/sys/kernel/mm")).isDir())
        GTEST_SKIP() << "no sysfs";
    // sysfs reports no blocks at all.
    StorageAnalyzerModel model(fileURL(QStringLiteral("/sys/kernel/mm")));
    StorageAnalyzerPane pane(model, {});
    model.startScan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->volumeTotalBytes, 0);
    EXPECT_FALSE(pane.volumeSection()->isVisibleTo(&pane));

    runAsUnprivilegedUser([] {
        TempTree tree;
        tree.makeFolder(QStringLiteral("locked"));
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0);
        StorageAnalyzerModel locked(fileURL(tree.path()));
        StorageAnalyzerPane lockedPane(locked, {});
        locked.startScan();
        ASSERT_TRUE(waitUntil([&] { return !locked.isScanning(); }));
        EXPECT_EQ(lockedPane.card(4)->value(), QStringLiteral("1"));
        EXPECT_EQ(lockedPane.card(4)->symbolColor(), ColorPalette::amber);
        EXPECT_EQ(lockedPane.card(4)->symbolName(), QStringLiteral("exclamationmark.triangle.fill"));
        ::chmod(QFile::encodeName(tree.path(QStringLiteral("locked"))).constData(), 0755);
    });
}

// A folder of files alone has no folders to list: the overview's card says so instead of standing
// empty.
TEST(StorageAnalyzerPane, AnEmptyLargestFoldersCardSaysWhy)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("notes.txt"), "notes");
    StorageAnalyzerModel model(fileURL(tree.path()));
    StorageAnalyzerPane pane(model, {});
    pane.resize(1000, 700);
    pane.show();
    model.startScan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning() && model.result(); }));
    const auto shownNotes = [&] {
        QStringList notes;
        for (const QLabel *note : pane.findChildren<QLabel *>(QStringLiteral("emptyNote"))) {
            if (note->isVisible())
                notes << note->text();
        }
        return notes;
    };
    // A widget put into a shown layout is shown from the event loop.
    EXPECT_TRUE(waitUntil([&] { return !shownNotes().isEmpty(); }));
    EXPECT_EQ(shownNotes(), QStringList { QStringLiteral("No folders inside the scanned folder.") });

    tree.writeFile(QStringLiteral("docs/report.txt"), "report");
    model.startScan();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }));
    EXPECT_TRUE(pane.findChildren<QLabel *>(QStringLiteral("emptyNote")).isEmpty());
}

TEST(StorageItemRow, RelativePathsAndTheActionsOfARow)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        { "/Library/Caches", "/", "Library/Caches" },
        { "/home/me/a/b", "/home/me", "a/b" },
        { "/home/meadow/x", "/home/me", "/home/meadow/x" },
        { "/home/me", "/home/me", "/home/me" },
    };
    for (const auto &[item, root, expected] : cases) {
        EXPECT_EQ(StorageItemRow::relativePath(fileURL(QLatin1String(item)), fileURL(QLatin1String(root))),
            QLatin1String(expected));
    }

    QStringList calls;
    const StorageItemActions actions {
        [&](const QUrl &url) { calls << QStringLiteral("reveal ") + url.toLocalFile(); },
        [&](const QUrl &url) { calls << QStringLiteral("folder ") + url.toLocalFile(); },
        [&](const QUrl &url) { calls << QStringLiteral("open ") + url.toLocalFile(); },
    };
    StorageItemRow file(
        { fileURL(QStringLiteral("/data/a.sh")), 10, 4096, false }, fileURL(QStringLiteral("/data")), 4096, actions);
    StorageItemRow folder(
        { fileURL(QStringLiteral("/data/sub")), 10, 4096, true }, fileURL(QStringLiteral("/data")), 4096, actions);
    QTest::mouseDClick(&file, Qt::LeftButton);
    QTest::mouseDClick(&folder, Qt::LeftButton);
    file.open();
    folder.open();
    folder.showInFileManager();
    EXPECT_EQ(calls,
        (QStringList {
            "reveal /data/a.sh", "folder /data/sub", "open /data/a.sh", "folder /data/sub", "reveal /data/sub" }));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    folder.copyPath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/data/sub"));

    // A name from the disk reads as written, never as markup.
    const QString marked = QStringLiteral("/data/<b>bold</b> <img src=\"x.png\">");
    const StorageItemRow named({ fileURL(marked), 10, 4096, true }, fileURL(QStringLiteral("/data")), 4096, actions);
    EXPECT_EQ(toolTipAsRead(named.toolTip()), marked);
}

TEST(ArchiveInspectorPane, EmptyStateThenAnUnsafeEntryMarkedAndTheFilterCount)
{
    TempTree tree;
    ArchiveInspectorModel empty;
    ArchiveInspectorPane nothing(empty);
    EXPECT_EQ(nothing.archiveTitle()->text(), QStringLiteral("No archive selected"));
    EXPECT_EQ(nothing.archivePath()->text(), QStringLiteral("Choose an archive to list and verify its contents."));
    EXPECT_EQ(nothing.checkButton()->text(), QStringLiteral("Check Archive"));
    EXPECT_FALSE(nothing.checkButton()->isEnabled());
    EXPECT_EQ(nothing.content(), ArchiveInspectorPane::Content::empty);

    const QString archive = zipWith(tree, QStringLiteral("site.zip"),
        { { "index.html", CraftedEntry::Type::file, "<html>" }, { "../evil.sh", CraftedEntry::Type::file, "rm" },
            { "img/", CraftedEntry::Type::dir }, { "img/logo.png", CraftedEntry::Type::file, "png" } });
    ArchiveInspectorModel model(fileURL(archive));
    ArchiveInspectorPane pane(model);
    pane.resize(1000, 600);
    pane.show();
    EXPECT_EQ(pane.archiveTitle()->text(), QStringLiteral("site.zip"));
    model.inspect();
    EXPECT_EQ(pane.content(), ArchiveInspectorPane::Content::progress);
    EXPECT_EQ(pane.checkButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    EXPECT_EQ(pane.content(), ArchiveInspectorPane::Content::result);
    EXPECT_EQ(pane.verdictTitle()->text(), QStringLiteral("Archive Valid"));
    EXPECT_EQ(pane.card(0)->value(), QStringLiteral("4"));
    EXPECT_EQ(pane.card(2)->value(), QStringLiteral("1"));
    EXPECT_EQ(pane.card(2)->symbolColor(), ColorPalette::rose);
    EXPECT_TRUE(pane.warning()->isVisibleTo(&pane));

    ArchiveEntryRows &rows = *pane.rows();
    ASSERT_EQ(rows.rowCount(), 4);
    const QModelIndex unsafe = rows.index(1, ArchiveEntryRows::warning);
    EXPECT_EQ(rows.data(unsafe, Qt::DisplayRole).toString(), QStringLiteral("Unsafe path"));
    EXPECT_EQ(rows.data(unsafe, Qt::BackgroundRole).value<QColor>().rgb(), ColorPalette::rose.rgb());
    EXPECT_FALSE(rows.data(rows.index(0, ArchiveEntryRows::warning), Qt::BackgroundRole).isValid());
    EXPECT_EQ(rows.data(rows.index(0, ArchiveEntryRows::warning), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(rows.data(rows.index(2, ArchiveEntryRows::size), Qt::DisplayRole).toString(), QStringLiteral("—"));
    // The sizes in the secondary colour, clear of the window's edge as the filter above them.
    int sizes = 0;
    for (const PaintedRun &run : paintedContent(*pane.list()->viewport()).runs) {
        if (run.text == QStringLiteral("—") || run.text.endsWith(QStringLiteral("bytes"))) {
            ++sizes;
            EXPECT_EQ(run.colour, pane.palette().color(QPalette::PlaceholderText)) << run.text.toStdString();
            EXPECT_LE(run.area.right(), pane.width() - 16) << run.text.toStdString();
        }
    }
    EXPECT_EQ(sizes, 4);

    EXPECT_EQ(pane.shownCount()->text(), QStringLiteral("4 shown"));
    EXPECT_FALSE(pane.clearFilterButton()->isVisibleTo(&pane));
    QTest::keyClicks(pane.filterField(), QStringLiteral("  "));
    EXPECT_EQ(pane.shownCount()->text(), QStringLiteral("4 shown"));
    EXPECT_TRUE(pane.clearFilterButton()->isVisibleTo(&pane));
    QTest::keyClicks(pane.filterField(), QStringLiteral("IMG"));
    EXPECT_EQ(pane.shownCount()->text(), QStringLiteral("2 shown"));
    EXPECT_EQ(pane.card(0)->value(), QStringLiteral("4"));
    pane.clearFilterButton()->click();
    EXPECT_EQ(pane.filterField()->text(), QString());
    EXPECT_EQ(pane.shownCount()->text(), QStringLiteral("4 shown"));
}

// A tar's members and their total read the sizes bsdtar lists, where they once all read "0 bytes".
TEST(ArchiveInspectorPane, ATarShowsTheSizesOfItsMembersAndTheirTotal)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/notes.txt"), "notes");
    tree.writeFile(QStringLiteral("src/photos/a.jpg"), QByteArray(48000, 'a'));
    const QString archive = tree.path(QStringLiteral("photos.tar"));
    ASSERT_EQ(runTool(QStringLiteral("tar"),
                  { QStringLiteral("-cf"), archive, QStringLiteral("notes.txt"), QStringLiteral("photos") },
                  tree.path(QStringLiteral("src"))),
        0);
    ArchiveInspectorModel model(fileURL(archive));
    ArchiveInspectorPane pane(model);
    pane.resize(1000, 600);
    pane.show();
    model.inspect();
    ASSERT_TRUE(waitUntil([&] { return !model.isInspecting(); }));
    ASSERT_EQ(pane.content(), ArchiveInspectorPane::Content::result);
    EXPECT_EQ(pane.verdictTitle()->text(), QStringLiteral("Archive Valid"));
    EXPECT_EQ(pane.card(0)->value(), QStringLiteral("3"));
    EXPECT_EQ(pane.card(1)->value(), QStringLiteral("48 kB"));
    ArchiveEntryRows &rows = *pane.rows();
    QStringList listed;
    for (int row = 0; row < rows.rowCount(); ++row) {
        listed << rows.data(rows.index(row, ArchiveEntryRows::name), Qt::DisplayRole).toString() + QStringLiteral(": ")
                + rows.data(rows.index(row, ArchiveEntryRows::size), Qt::DisplayRole).toString();
    }
    EXPECT_EQ(listed.join(QStringLiteral(", ")).toStdString(), "notes.txt: 5 bytes, photos/: —, photos/a.jpg: 48 kB");
}

TEST(StorageUtilitiesWindow, OpenedOnAnArchiveItInspectsItScansTheFolderAndGrows)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("files/a.txt"), "a");
    const QString archive
        = zipWith(tree, QStringLiteral("files/bundle.zip"), { { "x.txt", CraftedEntry::Type::file, "x" } });
    StorageUtilitiesWindow window(fileURL(tree.path(QStringLiteral("files"))), fileURL(archive), nullptr);
    EXPECT_EQ(window.mode(), StorageUtilitiesWindow::Mode::archive);
    EXPECT_TRUE(window.modeButton(StorageUtilitiesWindow::Mode::archive)->isChecked());
    EXPECT_EQ(window.idealHeight(), 460);
    EXPECT_FALSE(window.storageModel().isScanning());
    window.show();
    EXPECT_TRUE(window.archiveModel().isInspecting());
    EXPECT_TRUE(window.storageModel().isScanning());
    ASSERT_TRUE(
        waitUntil([&] { return !window.archiveModel().isInspecting() && !window.storageModel().isScanning(); }));
    EXPECT_EQ(window.idealHeight(), 680);
    EXPECT_EQ(window.height(), 680);
    window.modeButton(StorageUtilitiesWindow::Mode::storage)->click();
    EXPECT_EQ(window.storagePane()->content(), StorageAnalyzerPane::Content::results);
    EXPECT_EQ(window.idealHeight(), 720);

    // Opened on a folder: the archive inspector waits for an archive.
    StorageUtilitiesWindow folderOnly(fileURL(tree.path(QStringLiteral("files"))), {}, nullptr);
    EXPECT_EQ(folderOnly.mode(), StorageUtilitiesWindow::Mode::storage);
    folderOnly.show();
    EXPECT_TRUE(folderOnly.storageModel().isScanning());
    folderOnly.modeButton(StorageUtilitiesWindow::Mode::archive)->click();
    EXPECT_EQ(folderOnly.archivePane()->content(), ArchiveInspectorPane::Content::empty);
    EXPECT_FALSE(folderOnly.archiveModel().isInspecting());
    ASSERT_TRUE(waitUntil([&] { return !folderOnly.storageModel().isScanning(); }));
}

TEST(StorageUtilitiesWindow, OneAlertForBothModelsAndOkClearsBoth)
{
    TempTree tree;
    const QString fake = tree.writeFile(QStringLiteral("fake.zip"), "not a zip\n");
    StorageUtilitiesWindow window(fileURL(tree.path(QStringLiteral("gone"))), fileURL(fake), nullptr);
    window.show();
    ASSERT_TRUE(waitUntil([&] {
        return !window.storageModel().errorMessage().isEmpty() && !window.archiveModel().errorMessage().isEmpty();
    }));
    ASSERT_TRUE(window.alert());
    EXPECT_EQ(window.alert()->windowTitle(), QStringLiteral("Storage Utilities"));
    EXPECT_EQ(
        window.alert()->informativeText(), QStringLiteral("The folder could not be opened because it does not exist."));
    buttonTitled(window.alert(), QStringLiteral("OK"))->click();
    ASSERT_TRUE(waitUntil([&] { return !window.alert(); }));
    EXPECT_TRUE(window.storageModel().errorMessage().isEmpty());
    EXPECT_TRUE(window.archiveModel().errorMessage().isEmpty());
    EXPECT_TRUE(visibleBoxes().isEmpty());

    // The archive's own failure alone, in the app's words.
    window.archiveModel().inspect();
    ASSERT_TRUE(waitUntil([&] { return window.alert() != nullptr; }));
    EXPECT_EQ(window.alert()->informativeText(),
        QStringLiteral("Archive Inspector cannot read “fake.zip”: it is not an archive, or not of a kind it knows."));
    buttonTitled(window.alert(), QStringLiteral("OK"))->click();
    ASSERT_TRUE(waitUntil([&] { return !window.alert(); }));
}

TEST(StorageUtilitiesWindow, EscapeClosesItAndEndsARunningTest)
{
    TempTree tree;
    const QString pipe = tree.path(QStringLiteral("stalled.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QWidget parent;
    parent.show();
    QPointer<StorageUtilitiesWindow> window
        = StorageUtilitiesWindow::present(&parent, fileURL(tree.path()), fileURL(pipe), nullptr);
    ASSERT_TRUE(waitUntil([&] { return unzipRunsOn(pipe); }));
    QTest::keyClick(window.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(waitUntil([&] { return !unzipRunsOn(pipe); }));
}

// Opened over a window at the bottom of the screen, and grown as it inspects and switches tools,
// it stays inside the screen's available area, its frame included: it is wider than this screen
// allows, so only its left edge is asked of it across.
TEST(StorageUtilitiesWindow, ItOpensAndGrowsInsideTheAvailableArea)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("files/a.txt"), "a");
    const QString archive
        = zipWith(tree, QStringLiteral("files/bundle.zip"), { { "x.txt", CraftedEntry::Type::file, "x" } });
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.setGeometry(available.left() + 100, available.bottom() - 300, 500, 260);
    parent.show();
    const auto inside = [&](const QWidget &window) {
        const QRect frame = window.frameGeometry();
        return frame.top() >= available.top() && frame.bottom() <= available.bottom()
            && frame.left() >= available.left();
    };
    QPointer<StorageUtilitiesWindow> window = StorageUtilitiesWindow::present(
        &parent, fileURL(tree.path(QStringLiteral("files"))), fileURL(archive), nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(inside(*window)) << window->frameGeometry().y() << "+" << window->frameGeometry().height();
    ASSERT_TRUE(waitUntil([&] { return window->height() == 680; }));
    EXPECT_TRUE(inside(*window)) << window->frameGeometry().y() << "+" << window->frameGeometry().height();
    window->modeButton(StorageUtilitiesWindow::Mode::storage)->click();
    EXPECT_EQ(window->height(), 720);
    EXPECT_TRUE(inside(*window)) << window->frameGeometry().y() << "+" << window->frameGeometry().height();
    window->close();
}

namespace {

// The real main window with its panes, each test in a new tab of its own.
struct StorageWindowShell : MainWindowShell {
    StorageWindowShell()
    {
        tree.writeFile(QStringLiteral("work/sub/inner.bin"), QByteArray(5000, 'i'));
        tree.writeFile(QStringLiteral("work/Backup.ZIP"), {});
        tree.writeFile(QStringLiteral("work/other.zip"), {});
        tree.makeFolder(QStringLiteral("work/folder.zip"));
        tree.writeFile(QStringLiteral("work/run.sh"), "echo hello\n");
        pane().navigate(fileURL(tree.path(QStringLiteral("work"))));
        EXPECT_TRUE(waitUntil([&] { return pane().items().size() == 5; }));
    }

    QUrl work(const char *name) const { return fileURL(tree.path(QStringLiteral("work/") + QLatin1String(name))); }
    StorageUtilitiesWindow *tool() const { return lastOpened<StorageUtilitiesWindow>(); }
};

QAction *entry(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(StorageCommands, AnalyzeScansTheSelectedFolderAndInspectTakesOneArchiveFile)
{
    StorageWindowShell shell;
    QMenu utilities;
    shell.pane().setSelection({ shell.work("sub") });
    PaneMenus::fillUtilitiesMenu(utilities, shell.paneView());
    QAction *analyze = entry(utilities, QStringLiteral("Analyze Folder Space…"));
    ASSERT_TRUE(analyze);
    EXPECT_FALSE(entry(utilities, QStringLiteral("Inspect Selected Archive…"))->isEnabled());
    analyze->trigger();
    ASSERT_TRUE(shell.tool());
    EXPECT_EQ(shell.tool()->storageModel().folderURL(), shell.work("sub"));
    ASSERT_TRUE(waitUntil([&] { return shell.tool()->storageModel().result().has_value(); }));
    EXPECT_EQ(shell.tool()->storageModel().result()->logicalBytes, 5000);
    shell.tool()->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shell.tool(); }));

    const std::pair<QSet<QUrl>, bool> selections[] = {
        { { shell.work("Backup.ZIP") }, true },
        { { shell.work("Backup.ZIP"), shell.work("other.zip") }, false },
        { { shell.work("folder.zip") }, false },
    };
    for (const auto &[selection, enabled] : selections) {
        shell.pane().setSelection(selection);
        PaneMenus::fillUtilitiesMenu(utilities, shell.paneView());
        EXPECT_EQ(entry(utilities, QStringLiteral("Inspect Selected Archive…"))->isEnabled(), enabled)
            << selection.size();
    }
    shell.pane().setSelection({ shell.work("Backup.ZIP") });
    PaneMenus::fillUtilitiesMenu(utilities, shell.paneView());
    entry(utilities, QStringLiteral("Inspect Selected Archive…"))->trigger();
    ASSERT_TRUE(shell.tool());
    EXPECT_EQ(shell.tool()->mode(), StorageUtilitiesWindow::Mode::archive);
    EXPECT_EQ(shell.tool()->archiveModel().archiveURL(), shell.work("Backup.ZIP"));
    EXPECT_EQ(shell.tool()->storageModel().folderURL(), fileURL(shell.tree.path(QStringLiteral("work"))));
}

TEST(StorageCommands, TheContextMenuOffersBothOnLocalFoldersOnly)
{
    StorageWindowShell shell;
    QMenu menu;
    PaneMenus::fillItemMenu(menu, shell.paneView(), { shell.work("Backup.ZIP") });
    ASSERT_TRUE(entry(menu, QStringLiteral("Analyze Folder Space…")));
    ASSERT_TRUE(entry(menu, QStringLiteral("Inspect Archive Contents…")));
    EXPECT_TRUE(entry(menu, QStringLiteral("Inspect Archive Contents…"))->isEnabled());
    PaneMenus::fillItemMenu(menu, shell.paneView(), { shell.work("folder.zip") });
    EXPECT_FALSE(entry(menu, QStringLiteral("Inspect Archive Contents…"))->isEnabled());

    // A closed loopback port: a server folder without a server.
    shell.pane().navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    ASSERT_TRUE(shell.pane().isRemoteLocation());
    PaneMenus::fillItemMenu(menu, shell.paneView(), {});
    EXPECT_FALSE(entry(menu, QStringLiteral("Analyze Folder Space…")));
    EXPECT_FALSE(entry(menu, QStringLiteral("Inspect Archive Contents…")));
}

TEST(StorageCommands, OpeningAFlaggedScriptFromTheScanAsksFirst)
{
    TestApplications::install();
    StorageWindowShell shell;
    ASSERT_TRUE(markDownloaded(shell.work("run.sh").toLocalFile()));
    shell.pane().setSelection({});
    Commands::run(CommandID::analyzeFolderSpace, shell.paneView().commandContext());
    ASSERT_TRUE(shell.tool());
    ASSERT_TRUE(waitUntil([&] { return shell.tool()->storageModel().result().has_value(); }));
    StorageItemRow *script = nullptr;
    for (StorageItemRow *row : shell.tool()->storagePane()->rows(StorageAnalyzerPane::ResultView::files)) {
        if (row->item().url == shell.work("run.sh"))
            script = row;
    }
    ASSERT_TRUE(script);
    script->open();
    ASSERT_TRUE(waitUntil([] { return !visibleBoxes().isEmpty(); }));
    QMessageBox *alert = visibleBoxes().first();
    EXPECT_EQ(alert->text(), QStringLiteral("Open potentially risky file?"));
    buttonTitled(alert, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(TestApplications::recordedCalls(TestApplications::viewerID).isEmpty());
}

TEST(StorageCommands, ChooseFolderAnalyzesTheFolderPickedInTheDialog)
{
    using namespace FileDialogDriver;
    StorageWindowShell shell;
    shell.pane().setSelection({ shell.work("sub") });
    Commands::run(CommandID::analyzeFolderSpace, shell.paneView().commandContext());
    ASSERT_TRUE(shell.tool());
    StorageUtilitiesWindow &tool = *shell.tool();
    StorageAnalyzerPane &pane = *tool.storagePane();
    ASSERT_TRUE(waitUntil([&] { return tool.storageModel().result().has_value(); }));

    pane.chooseButton()->click();
    QFileDialog *dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder to analyze"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Analyze"));
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("work/sub")));
    cancelButton(*dialog)->click();
    EXPECT_EQ(pane.folderTitle()->text(), QStringLiteral("sub"));
    EXPECT_FALSE(tool.storageModel().isScanning());

    pane.chooseButton()->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    typeAndReturn(*dialog, shell.tree.path(QStringLiteral("work")));
    EXPECT_EQ(pane.folderTitle()->text(), QStringLiteral("work"));
    EXPECT_TRUE(tool.storageModel().isScanning());
    ASSERT_TRUE(waitUntil([&] { return !tool.storageModel().isScanning(); }));
    EXPECT_EQ(tool.storageModel().result()->logicalBytes, 5000 + 11);

    pane.chooseButton()->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("work")));
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("sub")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(pane.folderTitle()->text(), QStringLiteral("sub"));
    ASSERT_TRUE(waitUntil([&] { return !tool.storageModel().isScanning(); }));
    EXPECT_EQ(tool.storageModel().result()->logicalBytes, 5000);
}

TEST(StorageUtilitiesWindow, ChooseArchiveInspectsTheFilePickedInTheDialog)
{
    using namespace FileDialogDriver;
    TempTree tree;
    tree.makeFolder(QStringLiteral("files"));
    const QString bundle = zipWith(tree, QStringLiteral("files/bundle.zip"),
        { { "x.txt", CraftedEntry::Type::file, "x" }, { "y.txt", CraftedEntry::Type::file, "y" } });
    zipWith(tree, QStringLiteral("files/other.zip"), { { "z.txt", CraftedEntry::Type::file, "z" } });
    StorageUtilitiesWindow window(fileURL(tree.path(QStringLiteral("files"))), {}, nullptr);
    window.show();
    window.modeButton(StorageUtilitiesWindow::Mode::archive)->click();
    ArchiveInspectorPane &pane = *window.archivePane();
    ASSERT_TRUE(waitUntil([&] { return !window.storageModel().isScanning(); }));

    pane.chooseButton()->click();
    QFileDialog *dialog = waitForDialog(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose an archive"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Inspect"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    cancelButton(*dialog)->click();
    EXPECT_EQ(pane.archiveTitle()->text(), QStringLiteral("No archive selected"));
    EXPECT_FALSE(window.archiveModel().isInspecting());

    pane.chooseButton()->click();
    dialog = waitForDialog(&window);
    ASSERT_TRUE(dialog);
    typeAndReturn(*dialog, bundle);
    EXPECT_EQ(pane.archiveTitle()->text(), QStringLiteral("bundle.zip"));
    ASSERT_TRUE(waitUntil([&] { return !window.archiveModel().isInspecting(); }));
    EXPECT_EQ(pane.verdictTitle()->text(), QStringLiteral("Archive Valid"));
    EXPECT_EQ(pane.card(0)->value(), QStringLiteral("2"));

    // The dialog opens in the folder of the archive shown.
    pane.chooseButton()->click();
    dialog = waitForDialog(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), tree.path(QStringLiteral("files")));
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("other.zip")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(pane.archiveTitle()->text(), QStringLiteral("other.zip"));
    ASSERT_TRUE(waitUntil([&] { return !window.archiveModel().isInspecting(); }));
    EXPECT_EQ(pane.card(0)->value(), QStringLiteral("1"));
}
