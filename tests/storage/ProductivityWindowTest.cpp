/*
 * Drives the folder comparison, the duplicate finder, the saved workspaces, the window that holds
 * all three and the command that opens it through their widgets, then checks what they show and
 * what lands on disk. Scans, comparisons and copies finish asynchronously, so a test starts one,
 * waits for the model's busy flag to fall and reads the pane only after that. The first tests put
 * a model and a pane straight over temporary folders, the next ones use the tools window, and the
 * last go through the main window and look for the result in its file panes. Small helpers turn
 * widgets into string lists, so one comparison covers both content and order.
 */
#include "storage/ProductivityToolsWindow.h"

#include "app/ColorPalette.h"
#include "commands/Commands.h"
#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "platform/Settings.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/DuplicateFinderPane.h"
#include "storage/FolderCompareModel.h"
#include "storage/FolderComparePane.h"
#include "storage/FolderCompareRows.h"
#include "storage/StorageViewParts.h"
#include "storage/WorkspacePane.h"
#include "storage/WorkspaceStore.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"

#include "storage/StorageTestSupport.h"
#include "support/FileDialogDriver.h"
#include "support/MainWindowShell.h"
#include "support/PaintedText.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"
#include "support/UnprivilegedUser.h"
#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Sets the modification time of `path` to `seconds` since 1970.
QStringList countTexts(const FolderComparePane &pane)
{
    QStringList counts;
    // The order is fixed by index: 0 counts what is only on the left, since it drops to 0 once
    // that file is copied over, and 3 counts the identical files.
    for (int index = 0; index < 4; ++index)
        counts << pane.count(index)->text();
    return counts;
}

// Each listed row as its delegate paints it: the status's title, then the path.
QStringList rowTexts(const FolderComparePane &pane)
{
    QStringList lines;
    // Goes by the rows the pane lists at the moment, so identical files appear here only while the
    // toggle shows them.
    for (int row = 0; row < pane.rows()->rowCount(); ++row)
        lines << paintedTexts(*pane.list(), pane.rows()->index(row)).join(QStringLiteral(" · "));
    return lines;
}

QStringList sectionTitles(const QTreeWidget &tree)
{
    QStringList titles;
    // Top-level items are the group headers; the files are their children and are left out.
    for (int index = 0; index < tree.topLevelItemCount(); ++index)
        titles << tree.topLevelItem(index)->text(0);
    return titles;
}

// The texts of the labels shown in `widget`, in their order in the widget tree.
QStringList shownLabels(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        // isVisible() is also false when a parent is hidden, so labels of an empty state that is
        // put away drop out. The widget must have been shown first, or the list comes back empty.
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QList<QMessageBox *> shownAlerts()
{
    QList<QMessageBox *> boxes;
    // Searches all widgets rather than just a window's own alert, so a second box left open
    // elsewhere is found too. A box that is closed but not yet deleted does not count.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

} // namespace

TEST(FolderComparePane, FreshThenCountsRowsAndTheIdenticalToggle)
{
    CompareTrees trees;
    // The right folder is given with a trailing slash, which must not reach its card: the path
    // expected below is the plain one.
    FolderCompareModel model(fileURL(trees.left), fileURL(trees.right + QStringLiteral("/")));
    FolderComparePane pane(model);
    // The width matters later: with a 16 pixel inset, painted text has to end by 1000 - 16 = 984.
    pane.resize(1000, 600);
    pane.show();
    EXPECT_EQ(pane.folderCard(true)->path(), trees.left);
    EXPECT_EQ(pane.folderCard(false)->path(), trees.right);
    EXPECT_EQ(countTexts(pane), (QStringList { "0", "0", "0", "0" }));
    EXPECT_FALSE(pane.copyButton(true)->isEnabled());
    EXPECT_FALSE(pane.copyButton(false)->isEnabled());
    EXPECT_TRUE(pane.showsEmptyState());
    EXPECT_FALSE(model.isComparing());

    pane.compareButton()->click();
    // Read without waiting in between, so the busy text and the disabled button must be set within
    // the click itself.
    EXPECT_EQ(pane.compareButton()->text(), QStringLiteral("Comparing…"));
    EXPECT_FALSE(pane.compareButton()->isEnabled());
    // The empty state goes when the comparison starts, not when its first result arrives.
    EXPECT_FALSE(pane.showsEmptyState());
    ASSERT_TRUE(waitUntil([&] { return !model.isComparing(); }));
    EXPECT_EQ(pane.compareButton()->text(), QStringLiteral("Compare"));
    EXPECT_TRUE(pane.compareButton()->isEnabled());
    // The trees hold one file of each kind: a-same, b-changed, c-left and d-right. The identical
    // one is counted although the list does not show it yet.
    EXPECT_EQ(countTexts(pane), (QStringList { "1", "1", "1", "1" }));
    const QColor same = pane.count(3)->palette().color(QPalette::WindowText);
    // Only the hue is compared, because the shade may differ from the palette's green to stay
    // readable. The tolerance of 0.02 is a fraction of the whole colour circle, about 7 degrees.
    EXPECT_NEAR(same.hslHueF(), ColorPalette::green.hslHueF(), 0.02);
    // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size.
    EXPECT_GE(contrastRatio(same, pane.palette().color(QPalette::Window)), 4.5);
    EXPECT_EQ(rowTexts(pane),
        (QStringList { "Different · b-changed.txt", "Only on left · c-left.txt", "Only on right · d-right.txt" }));
    // No wait follows, so the toggle has to filter results already held instead of comparing
    // again. The identical file then sorts in by name, ahead of b-changed.txt.
    pane.identicalToggle()->click();
    EXPECT_TRUE(model.showsIdentical());
    EXPECT_EQ(rowTexts(pane).first(), QStringLiteral("Identical · a-same.txt"));
    EXPECT_EQ(pane.rows()->index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("a-same.txt — Identical"));
    EXPECT_EQ(CompareStatuses::color(CompareStatus::identical), ColorPalette::green);
    EXPECT_EQ(pane.list()->model()->rowCount(), 4);
    // The status titles end where the buttons above them do, not at the window's edge.
    for (const PaintedRun &run : paintedContent(*pane.list()->viewport()).runs)
        EXPECT_LE(run.area.right(), pane.width() - 16) << run.text.toStdString();
    // The toggle changes what is listed, not what is counted.
    EXPECT_EQ(countTexts(pane), (QStringList { "1", "1", "1", "1" }));

    // Copying to the right takes the left-only file; the list then comes from a new comparison.
    EXPECT_EQ(pane.copyButton(true)->text(), QStringLiteral("Copy missing to Right"));
    EXPECT_EQ(pane.copyButton(false)->text(), QStringLiteral("Copy missing to Left"));
    EXPECT_TRUE(pane.copyButton(true)->isEnabled());
    EXPECT_TRUE(pane.copyButton(false)->isEnabled());
    pane.copyButton(true)->click();
    // Both actions are off while the copy runs, so neither a second copy nor a comparison can be
    // started from the buttons in the middle of it.
    EXPECT_FALSE(pane.copyButton(true)->isEnabled());
    EXPECT_FALSE(pane.compareButton()->isEnabled());
    // A copy that succeeds leads into a new comparison. Waiting for the end of the copy alone
    // could read the counts of the old one.
    ASSERT_TRUE(waitUntil([&] { return !model.isSyncing() && !model.isComparing(); }, 20000));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    EXPECT_EQ(trees.tree.read(QStringLiteral("right/c-left.txt")), QByteArray("left"));
    // c-left.txt now exists on both sides with the same content, so it moves from the first count
    // (1 to 0) to the last (1 to 2). The other two files are untouched.
    EXPECT_EQ(countTexts(pane), (QStringList { "0", "1", "1", "2" }));
    // With nothing only on the left, copying to the right is off even with items only on the right.
    EXPECT_FALSE(pane.copyButton(true)->isEnabled());
    EXPECT_TRUE(pane.copyButton(false)->isEnabled());
}

TEST(FolderComparePane, AChosenFolderShowsAndEmptiesTheList)
{
    CompareTrees trees;
    FolderCompareModel model(fileURL(trees.left), fileURL(trees.right));
    FolderComparePane pane(model);
    pane.show();
    const QString chosen = trees.tree.makeFolder(QStringLiteral("chosen"));
    // Started on the model and not with the button, so the pane has to follow the model's state
    // whoever changes it.
    model.startComparison();
    ASSERT_TRUE(waitUntil([&] { return !model.isComparing(); }));
    ASSERT_FALSE(pane.showsEmptyState());
    pane.folderCard(false)->click();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(&pane);
    ASSERT_TRUE(dialog);
    // The dialog opens at the folder this side has now, which lets the user move on from there.
    EXPECT_EQ(dialog->directory().absolutePath(), trees.right);
    FileDialogDriver::typeAndReturn(*dialog, chosen);
    EXPECT_EQ(pane.folderCard(false)->path(), trees.tree.path(QStringLiteral("chosen")));
    EXPECT_EQ(model.rightURL(), fileURL(trees.tree.path(QStringLiteral("chosen"))));
    // The old results described another pair of folders, so a new choice drops them and puts the
    // counts back to zero. It does not start a comparison by itself.
    EXPECT_TRUE(pane.showsEmptyState());
    EXPECT_EQ(countTexts(pane), (QStringList { "0", "0", "0", "0" }));

    // A server folder shows its path on the server alone.
    FolderCompareModel remote(QUrl(QStringLiteral("sftp://tester@127.0.0.1:2222/srv/site")), fileURL(trees.left));
    FolderComparePane remotePane(remote);
    // User, host and port of the URL are left off the card. Only the path is read here, so no
    // comparison is started.
    EXPECT_EQ(remotePane.folderCard(true)->path(), QStringLiteral("/srv/site"));
}

TEST(DuplicateFinderPane, GroupsLargestSavingFirstAndAFileRevealed)
{
    TempTree tree;
    // Three equal files, one of them in a subfolder, so the scan has to go below the chosen folder
    // to find the full group.
    for (const char *name : { "one.bin", "two.bin", "sub/three.bin" })
        tree.writeFile(QLatin1String(name), QByteArray(1000, 'a'));
    for (const char *name : { "big/B.dat", "big/a.dat" })
        tree.writeFile(QLatin1String(name), QByteArray(3000, 'b'));
    // Same size as the first three files but other content. It must stay out of their group, which
    // shows that size alone does not make a duplicate.
    tree.writeFile(QStringLiteral("other.bin"), QByteArray(1000, 'z'));
    DuplicateFinderModel model(fileURL(tree.path()));
    // Declared before the pane because the callback holds a reference to it, so it outlives the
    // pane.
    QList<QUrl> revealed;
    DuplicateFinderPane pane(model, [&](const QUrl &file) { revealed << file; });
    pane.resize(1000, 600);
    pane.show();
    EXPECT_EQ(pane.folderPath()->text(), tree.path());
    EXPECT_TRUE(pane.showsEmptyState());
    EXPECT_TRUE(shownLabels(pane).contains(QStringLiteral("No Duplicate Scan Yet")));
    EXPECT_EQ(pane.groupSummary()->text(), QStringLiteral("0 duplicate groups · 0 files"));
    EXPECT_EQ(pane.reclaimable()->text(), QStringLiteral("0 bytes reclaimable"));
    EXPECT_EQ(pane.scanButton()->text(), QStringLiteral("Find Duplicates"));

    pane.scanButton()->click();
    EXPECT_EQ(pane.scanButton()->text(), QStringLiteral("Scanning…"));
    EXPECT_FALSE(pane.scanButton()->isEnabled());
    // Another folder can still be chosen while a scan runs; only starting a second scan of the
    // same one is blocked.
    EXPECT_TRUE(pane.chooseButton()->isEnabled());
    EXPECT_FALSE(pane.showsEmptyState());
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }, 20000));
    EXPECT_EQ(pane.groupSummary()->text(), QStringLiteral("2 duplicate groups · 5 files"));
    // One copy of each group is kept: 2 x 1000 bytes from the three small files plus 1 x 3000 from
    // the two large ones make 5000, shown as 5 kB in steps of 1000.
    EXPECT_EQ(pane.reclaimable()->text(), QStringLiteral("5 kB reclaimable"));
    const QColor reclaimable = pane.reclaimable()->palette().color(QPalette::WindowText);
    // As with the green count above, the hue has to match while the shade may give way to
    // contrast.
    EXPECT_NEAR(reclaimable.hslHueF(), ColorPalette::amber.hslHueF(), 0.02);
    EXPECT_GE(contrastRatio(reclaimable, pane.palette().color(QPalette::Window)), 4.5);
    // Ordered by what a group would free, not by its number of files: 3000 bytes for the pair
    // comes before 2000 for the three.
    EXPECT_EQ(sectionTitles(*pane.results()),
        (QStringList { "2 identical files · 3 kB each", "3 identical files · 1 kB each" }));
    QTreeWidgetItem *first = pane.results()->topLevelItem(0);
    ASSERT_EQ(first->childCount(), 2);
    // B.dat comes before a.dat, so the order of paths is case-sensitive, with capitals first.
    EXPECT_EQ(first->child(0)->text(0), tree.path(QStringLiteral("big/B.dat")));
    EXPECT_EQ(first->child(1)->text(0), tree.path(QStringLiteral("big/a.dat")));
    EXPECT_EQ(first->child(0)->text(1), QStringLiteral("Reveal"));

    // A click on a file's row reveals it; one on a section header does nothing.
    const QRect header = pane.results()->visualItemRect(first);
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the tree widget around it.
    QTest::mouseClick(pane.results()->viewport(), Qt::LeftButton, {}, header.center());
    const QRect row = pane.results()->visualItemRect(first->child(1));
    QTest::mouseClick(pane.results()->viewport(), Qt::LeftButton, {}, row.center());
    // Comparing the whole list covers both clicks: a header that revealed something would leave an
    // extra entry in front of this one.
    EXPECT_EQ(revealed, QList<QUrl> { fileURL(tree.path(QStringLiteral("big/a.dat"))) });

    // The groups stand apart, and the paths and their "Reveal" links keep the summary's inset.
    const QRect second = pane.results()->visualItemRect(pane.results()->topLevelItem(1));
    // The gap between groups is part of the later header's own height, at least 10 pixels more
    // than the first one has.
    EXPECT_GE(second.height(), header.height() + 10);
    const PaintedContent drawn = paintedContent(*pane.results()->viewport());
    int reveals = 0;
    for (const PaintedRun &run : drawn.runs) {
        EXPECT_GE(run.area.left(), 16) << run.text.toStdString();
        EXPECT_LE(run.area.right(), pane.width() - 16) << run.text.toStdString();
        // The comparison adds 1 for each matching run. Five links are expected, one for each of
        // the 2 + 3 files and none for the headers, so the groups must be expanded for all to be
        // painted.
        reveals += run.text == QStringLiteral("Reveal");
    }
    EXPECT_EQ(reveals, 5);

    // One group of two reads in the singular where it is one.
    QFile::remove(tree.path(QStringLiteral("one.bin")));
    // Only two.bin is left with that content, and a file without a partner is no group. The pair
    // in "big" is all that remains.
    QFile::remove(tree.path(QStringLiteral("sub/three.bin")));
    pane.scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }, 20000));
    EXPECT_EQ(pane.groupSummary()->text(), QStringLiteral("1 duplicate group · 2 files"));
    EXPECT_EQ(sectionTitles(*pane.results()), (QStringList { "2 identical files · 3 kB each" }));

    // A chosen folder is scanned at once; finding nothing shows the empty state again.
    const QString plain = tree.makeFolder(QStringLiteral("plain"));
    tree.writeFile(QStringLiteral("plain/only.txt"), "only");
    pane.chooseButton()->click();
    QFileDialog *dialog = FileDialogDriver::waitForDialog(&pane);
    ASSERT_TRUE(dialog);
    FileDialogDriver::typeAndReturn(*dialog, plain);
    // The dialog's answer alone starts the scan; the scan button has not been pressed.
    EXPECT_TRUE(model.isScanning());
    EXPECT_EQ(model.folderURL(), fileURL(plain));
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }, 20000));
    EXPECT_TRUE(pane.showsEmptyState());
    const QStringList noneFound = shownLabels(pane);
    // A finished scan without a result has its own wording, different from that of a folder not
    // scanned yet. The texts found are added to the failure message.
    EXPECT_TRUE(noneFound.contains(QStringLiteral("No Duplicates Found"))) << noneFound.join(" | ").toStdString();
    EXPECT_TRUE(noneFound.contains(QStringLiteral("No two files in this folder have the same content.")));
    EXPECT_FALSE(noneFound.contains(QStringLiteral("No Duplicate Scan Yet")));
    EXPECT_EQ(pane.groupSummary()->text(), QStringLiteral("0 duplicate groups · 0 files"));
    // The groups of the folder scanned before must be gone as well, not just hidden behind the
    // empty state.
    EXPECT_EQ(pane.results()->topLevelItemCount(), 0);

    // A scan that fails has found nothing out: the folder is as if never scanned.
    model.setFolderURL(fileURL(tree.path(QStringLiteral("gone"))));
    // The folder does not exist, so the scan ends with an error. The busy flag still has to fall,
    // or the wait below would run out.
    pane.scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isScanning(); }, 20000));
    ASSERT_TRUE(model.errorMessage());
    // Saying that no duplicates were found would be a false claim here, as nothing was read.
    EXPECT_TRUE(shownLabels(pane).contains(QStringLiteral("No Duplicate Scan Yet")));
    EXPECT_FALSE(shownLabels(pane).contains(QStringLiteral("No Duplicates Found")));
}

namespace {

struct WorkspacePaneShell : TabsFixture {
    WorkspacePaneShell()
    {
        // Saved workspaces live in the settings and outlast a test, so they are removed before a
        // store is built. The shell must therefore be created before the WorkspaceStore, as the
        // tests do.
        Settings::open().remove(QStringLiteral("savedWorkspaces.v1"));
        // The last argument is the number of items the folder should list, 0 for a new one. EXPECT
        // is used because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_TRUE(showFolder(left(), tree.makeFolder(QStringLiteral("photos")), 0));
        EXPECT_TRUE(showFolder(right(), tree.makeFolder(QStringLiteral("backup")), 0));
    }
};

QStringList rowNames(const WorkspacePane &pane)
{
    QStringList names;
    // Each row is reached from its open button, whose parent also holds the label with the object
    // name "name". findChild() returns null if that name changes, and the call on it would crash.
    for (QPushButton *open : pane.openButtons())
        names << open->parentWidget()->findChild<QLabel *>(QStringLiteral("name"))->text();
    return names;
}

} // namespace

TEST(WorkspacePane, SavesOpensAndDeletesTheSelectedTabsLayout)
{
    WorkspacePaneShell shell;
    WorkspaceStore store(shell.tabs);
    WorkspacePane pane(store);
    pane.show();
    EXPECT_TRUE(pane.showsEmptyState());
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    // Blanks and a tab do not make a name, so saving stays off.
    QTest::keyClicks(pane.nameField(), QStringLiteral(" \t "));
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    pane.nameField()->clear();
    // The spaces around the name are cut off when it is saved: the row below reads "Photos".
    QTest::keyClicks(pane.nameField(), QStringLiteral("  Photos  "));
    ASSERT_TRUE(pane.saveButton()->isEnabled());
    pane.saveButton()->click();
    // Saving empties the field, which in turn switches the button off again, so a second click
    // cannot save the same name twice.
    EXPECT_EQ(pane.nameField()->text(), QString());
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    EXPECT_FALSE(pane.showsEmptyState());
    EXPECT_EQ(rowNames(pane), QStringList { QStringLiteral("Photos") });
    const auto *folders
        = pane.openButtons().first()->parentWidget()->findChild<ElidedLabel *>(QStringLiteral("folders"));
    // The row gives the left folder, then the right one. The label's text is expected to hold both
    // paths in full.
    EXPECT_EQ(folders->text(),
        shell.tree.path(QStringLiteral("photos")) + QStringLiteral("  →  ")
            + shell.tree.path(QStringLiteral("backup")));

    // A single-pane tab on other folders, saved by Return under a second name, goes to the top.
    shell.tab().setDualPane(false);
    ASSERT_TRUE(showFolder(shell.left(), shell.tree.makeFolder(QStringLiteral("music")), 0));
    QTest::keyClicks(pane.nameField(), QStringLiteral("Music"));
    QTest::keyClick(pane.nameField(), Qt::Key_Return);
    // The newest entry comes first, so "Photos" moves to index 1. The clicks below depend on that.
    EXPECT_EQ(rowNames(pane), (QStringList { "Music", "Photos" }));

    // Opening brings back both folders and two panes; the list stays.
    pane.openButtons().at(1)->click();
    // The tab was switched to a single pane above, so the second pane has to come back with the
    // workspace. The folder is waited for, as it may load later.
    EXPECT_TRUE(shell.tab().dualPane());
    ASSERT_TRUE(
        waitUntil([&] { return shell.left().currentURL() == fileURL(shell.tree.path(QStringLiteral("photos"))); }));
    EXPECT_EQ(shell.right().currentURL(), fileURL(shell.tree.path(QStringLiteral("backup"))));
    EXPECT_EQ(rowNames(pane), (QStringList { "Music", "Photos" }));

    // Deleting asks nothing and lasts.
    pane.deleteButtons().first()->click();
    // The first button belongs to "Music", the top row, so "Photos" must be the one left.
    EXPECT_EQ(rowNames(pane), QStringList { QStringLiteral("Photos") });
    pane.deleteButtons().first()->click();
    EXPECT_TRUE(pane.showsEmptyState());
    // A second store reads the settings afresh. It would still find the entries if deleting had
    // changed only the list in memory.
    WorkspaceStore reread(shell.tabs);
    EXPECT_TRUE(reread.workspaces().isEmpty());
}

TEST(ProductivityToolsWindow, StartsOnCompareKeepsATypedNameAndRunsNothing)
{
    WorkspacePaneShell shell;
    WorkspaceStore store(shell.tabs);
    const QUrl folder = fileURL(shell.tree.path(QStringLiteral("photos")));
    {
        // The inner scope destroys this window before the next one is made, so anything the second
        // one shows would have to come from saved state.
        ProductivityToolsWindow window(folder, folder, nullptr, store);
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Productivity Tools"));
        EXPECT_EQ(window.tool(), ProductivityToolsWindow::Tool::compare);
        EXPECT_TRUE(window.toolButton(ProductivityToolsWindow::Tool::compare)->isChecked());
        // The "&" shows as written, not as a key's mark.
        EXPECT_EQ(window.toolButton(ProductivityToolsWindow::Tool::compare)->text(), QStringLiteral("Compare && Sync"));
        EXPECT_EQ(window.sizeHint(), QSize(1050, 720));
        EXPECT_EQ(window.minimumSize(), QSize(900, 620));
        // Opening the window only fills in the folders; comparing and scanning wait for a click.
        EXPECT_FALSE(window.comparison().isComparing());
        EXPECT_FALSE(window.duplicates().isScanning());
        EXPECT_EQ(window.duplicates().folderURL(), folder);

        window.toolButton(ProductivityToolsWindow::Tool::workspaces)->click();
        EXPECT_TRUE(window.workspacePane()->isVisible());
        QTest::keyClicks(window.workspacePane()->nameField(), QStringLiteral("Half typed"));
        window.toolButton(ProductivityToolsWindow::Tool::duplicates)->click();
        EXPECT_TRUE(window.duplicatePane()->isVisible());
        EXPECT_FALSE(window.workspacePane()->isVisible());
        window.toolButton(ProductivityToolsWindow::Tool::workspaces)->click();
        // Switching tools hides a pane but keeps it, so the half typed name is still there.
        EXPECT_EQ(window.workspacePane()->nameField()->text(), QStringLiteral("Half typed"));
    }
    ProductivityToolsWindow reopened(folder, folder, nullptr, store);
    EXPECT_EQ(reopened.tool(), ProductivityToolsWindow::Tool::compare);
    // The typed name belonged to the first window and is not stored, and the new window starts on
    // the compare tool again.
    EXPECT_EQ(reopened.workspacePane()->nameField()->text(), QString());
}

TEST(ProductivityToolsWindow, OneAlertForBothModelsShowsTheCompareMessageAndOkClearsBoth)
{
    TempTree tree;
    const QUrl folder = fileURL(tree.makeFolder(QStringLiteral("same")));
    TabsFixture tabs;
    WorkspaceStore store(tabs.tabs);
    // Both sides get the same folder, which makes a comparison fail with its own message later in
    // the test.
    ProductivityToolsWindow window(folder, folder, nullptr, store);
    window.show();
    // This folder does not exist, so the scan gives the duplicate finder an error first, while the
    // comparison has none.
    window.duplicates().setFolderURL(fileURL(tree.path(QStringLiteral("gone"))));
    window.duplicates().startScan();
    ASSERT_TRUE(waitUntil([&] { return window.duplicates().errorMessage().has_value(); }));
    ASSERT_TRUE(window.alert());
    EXPECT_EQ(window.alert()->windowTitle(), QStringLiteral("Productivity Tools"));
    const QString duplicateMessage = *window.duplicates().errorMessage();
    EXPECT_EQ(window.alert()->informativeText(), duplicateMessage);

    // Both set: the compare message shows.
    window.comparePane()->compareButton()->click();
    // Read straight after the click: a comparison of a folder with itself is refused at once, and
    // the alert changes its text to the compare message although the older error is still set.
    EXPECT_EQ(window.alert()->informativeText(), QStringLiteral("Choose two different folders to compare."));
    buttonTitled(window.alert(), QStringLiteral("OK"))->click();
    // OK has to clear both errors. If the duplicate finder's stayed, there would still be a
    // message to show after the compare one.
    ASSERT_TRUE(waitUntil([&] { return !window.alert(); }));
    EXPECT_FALSE(window.comparison().errorMessage());
    EXPECT_FALSE(window.duplicates().errorMessage());
    EXPECT_TRUE(shownAlerts().isEmpty());
}

// A copy the target folder refuses ends in the alert with the reason; the list is not compared
// again as if the copy had gone, and nothing arrives.
TEST(ProductivityToolsWindow, ACopyTheTargetRefusesShowsTheAlertAndKeepsTheList)
{
    // Root may write to a folder whatever its mode says, so the refusal below works only for an
    // ordinary user.
    runAsUnprivilegedUser([] {
        CompareTrees trees;
        TabsFixture tabs;
        WorkspaceStore store(tabs.tabs);
        TempTree appFolder;
        // The progress centre takes the undo centre, the journal takes the progress centre, and
        // the window gets all of them. Declared in this order, they are destroyed in reverse, with
        // the window first.
        UndoCenter undo;
        ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
        OperationRecovery journal { appFolder.path(), progress };
        ProductivityToolsWindow window(
            fileURL(trees.left), fileURL(trees.right), nullptr, store, nullptr, { &journal, &progress, &undo, {} });
        window.show();
        FolderComparePane &pane = *window.comparePane();
        pane.compareButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !window.comparison().isComparing(); }, 20000));
        // Kept so that the list after the failed copy can be compared with the one before it.
        const QStringList before = rowTexts(pane);
        ASSERT_EQ(before,
            (QStringList { "Different · b-changed.txt", "Only on left · c-left.txt", "Only on right · d-right.txt" }));

        // Mode 0555 takes away writing but leaves reading and entering, so the right folder can
        // still be listed while creating c-left.txt in it fails.
        ASSERT_EQ(::chmod(QFile::encodeName(trees.right).constData(), 0555), 0);
        pane.copyButton(true)->click();
        // The result is stored instead of asserted, because a failed ASSERT would return before
        // the mode is put back, and the temporary folder could then not be emptied.
        const bool alerted = waitUntil([&] { return window.alert() != nullptr; }, 20000);
        ::chmod(QFile::encodeName(trees.right).constData(), 0755);
        ASSERT_TRUE(alerted);
        // The alert may appear before the copy has wound up, so the end of the copy is awaited on
        // its own.
        ASSERT_TRUE(waitUntil([&] { return !window.comparison().isSyncing(); }));
        EXPECT_EQ(window.alert()->informativeText(), QStringLiteral("c-left.txt: Permission denied"));
        // A new comparison follows only a copy that worked. Here the earlier rows and counts stay.
        EXPECT_FALSE(window.comparison().isComparing());
        EXPECT_EQ(rowTexts(pane), before);
        EXPECT_EQ(countTexts(pane), (QStringList { "1", "1", "1", "1" }));
        // The file is still missing on the right, so the copy can be tried again.
        EXPECT_TRUE(pane.copyButton(true)->isEnabled());
        EXPECT_FALSE(trees.tree.exists(QStringLiteral("right/c-left.txt")));
    });
}

TEST(ProductivityToolsWindow, EscapeClosesItFromAnyTool)
{
    TempTree tree;
    const QUrl folder = fileURL(tree.path());
    QWidget parent;
    parent.show();
    for (const auto tool : { ProductivityToolsWindow::Tool::compare, ProductivityToolsWindow::Tool::duplicates,
             ProductivityToolsWindow::Tool::workspaces }) {
        // The guarded pointer turns null when the window is destroyed, so it shows that Escape
        // deletes the window and does not merely hide it.
        QPointer<ProductivityToolsWindow> window = ProductivityToolsWindow::present(&parent, folder, folder, nullptr);
        window->toolButton(tool)->click();
        QTest::keyClick(window.data(), Qt::Key_Escape);
        // Deletion can come later than the key press, so it is awaited. The value of the tool is
        // printed to tell the three passes apart.
        EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << int(tool);
    }
}

namespace {

// The real main window, each test in a new tab of its own with "one" and "two" in its panes.
struct ProductivityShell : MainWindowShell {
    ProductivityShell()
    {
        // Two files with equal content, one in a subfolder, give the duplicate tests exactly one
        // group. As "two" is empty, both entries of "one" also count as missing there for the copy
        // test.
        tree.writeFile(QStringLiteral("one/copy.txt"), "twin");
        tree.writeFile(QStringLiteral("one/sub/twin.txt"), "twin");
        tree.makeFolder(QStringLiteral("two"));
        // "one" lists two entries, copy.txt and sub; twin.txt lies a level deeper and is not
        // counted.
        EXPECT_TRUE(showFolder(*tab().leftPane(), tree.path(QStringLiteral("one")), 2));
        EXPECT_TRUE(showFolder(*tab().rightPane(), tree.path(QStringLiteral("two")), 0));
        // The left pane is made active, so the window's duplicate finder is expected to start on
        // "one".
        tab().setActivePane(0);
    }

    // Looked up again on each call, so it turns null once the window is closed. Tests wait on
    // that.
    ProductivityToolsWindow *tool() const { return lastOpened<ProductivityToolsWindow>(); }
    QAction *utilitiesEntry(QMenu &menu) const
    {
        PaneMenus::fillUtilitiesMenu(menu, paneView(*tab().leftPane()));
        for (QAction *action : menu.actions()) {
            // Found by its exact text, ellipsis included; without such an entry the result is
            // null, which callers assert on first.
            if (action->text() == QStringLiteral("Compare, Sync && More…"))
                return action;
        }
        return nullptr;
    }
    QUrl folder(const char *name) const { return fileURL(tree.path(QLatin1String(name))); }
};

} // namespace

TEST(ProductivityCommand, OpensOnBothPanesFoldersOrOnOneFolderTwice)
{
    ProductivityShell shell;
    QMenu utilities;
    QAction *entry = shell.utilitiesEntry(utilities);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    ASSERT_TRUE(shell.tool());
    EXPECT_EQ(shell.tool()->comparison().leftURL(), shell.folder("one"));
    EXPECT_EQ(shell.tool()->comparison().rightURL(), shell.folder("two"));
    // The duplicate finder takes one folder only, that of the active left pane.
    EXPECT_EQ(shell.tool()->duplicates().folderURL(), shell.folder("one"));
    EXPECT_EQ(shell.tool()->tool(), ProductivityToolsWindow::Tool::compare);
    shell.tool()->closeButton()->click();
    // The first window must be gone before the command runs again, or the next lookup could return
    // it.
    ASSERT_TRUE(waitUntil([&] { return !shell.tool(); }));

    shell.tab().setDualPane(false);
    // With a single pane there is no second folder, so "one" is used for both sides. This time the
    // command runs directly and not through the menu.
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    ASSERT_TRUE(shell.tool());
    EXPECT_EQ(shell.tool()->comparison().leftURL(), shell.folder("one"));
    EXPECT_EQ(shell.tool()->comparison().rightURL(), shell.folder("one"));
}

TEST(ProductivityCommand, ARevealedDuplicateIsShownSelectedInItsFolder)
{
    ProductivityShell shell;
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    ASSERT_TRUE(shell.tool());
    shell.tool()->toolButton(ProductivityToolsWindow::Tool::duplicates)->click();
    shell.tool()->duplicatePane()->scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shell.tool()->duplicates().isScanning(); }, 20000));
    QTreeWidget *results = shell.tool()->duplicatePane()->results();
    ASSERT_EQ(results->topLevelItemCount(), 1);
    // Files are in path order, so one/copy.txt is child 0 and one/sub/twin.txt is child 1. The
    // next check confirms it before the click.
    QTreeWidgetItem *twin = results->topLevelItem(0)->child(1);
    ASSERT_EQ(twin->text(0), shell.tree.path(QStringLiteral("one/sub/twin.txt")));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(twin).center());
    PaneViewModel &pane = *shell.tab().leftPane();
    // The pane has to go to one/sub and load it before it can select the file, so the selection is
    // awaited and the folder is checked after it.
    ASSERT_TRUE(waitUntil([&] { return pane.selection().size() == 1; }, 20000));
    EXPECT_EQ(pane.currentURL(), shell.folder("one/sub"));
    EXPECT_EQ(itemNames(pane.selectedItems()), QStringList { QStringLiteral("twin.txt") });
}

// What a copy of missing items adds shows at once in the pane showing the folder it went to.
TEST(ProductivityCommand, CopiedItemsShowInThePaneOfTheTargetFolder)
{
    ProductivityShell shell;
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    ASSERT_TRUE(shell.tool());
    FolderCompareModel &model = shell.tool()->comparison();
    FolderComparePane &pane = *shell.tool()->comparePane();
    pane.compareButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isComparing(); }, 20000));
    ASSERT_EQ(pane.copyButton(true)->text(), QStringLiteral("Copy missing to Right"));
    pane.copyButton(true)->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isSyncing() && !model.isComparing(); }, 20000));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    PaneViewModel &target = *shell.tab().rightPane();
    // The folder comes before the file in the pane's order. It is there at all because a missing
    // folder is copied like a missing file.
    const auto listsTheCopies = [&] { return itemNames(target.items()) == QStringList { "sub", "copy.txt" }; };
    // The pane lists the new items some time after the copy, without the test asking for a reload.
    // On failure, the names it does show are printed.
    EXPECT_TRUE(waitUntil(listsTheCopies)) << itemNames(target.items()).join(QLatin1Char(' ')).toStdString();
    // The pane still shows "two"; the items came to it, it did not go elsewhere.
    EXPECT_EQ(target.currentURL(), shell.folder("two"));
}

namespace {

// Every file of every group, in the list's order.
QStringList duplicatePaths(const DuplicateFinderPane &pane)
{
    QStringList paths;
    // Flattens the tree into one list, so the borders between groups are lost.
    for (int group = 0; group < pane.results()->topLevelItemCount(); ++group) {
        for (int file = 0; file < pane.results()->topLevelItem(group)->childCount(); ++file)
            paths << pane.results()->topLevelItem(group)->child(file)->text(0);
    }
    return paths;
}

} // namespace

TEST(ProductivityCommand, DuplicatesScansTheFolderChosenInTheDialogAtOnce)
{
    using namespace FileDialogDriver;
    ProductivityShell shell;
    // "Dups" lies beside "one", so it can be reached in the dialog by going up a single level.
    // single.txt has no equal and must not turn up in the results.
    shell.tree.writeFile(QStringLiteral("Dups/first.txt"), "equal");
    shell.tree.writeFile(QStringLiteral("Dups/second.txt"), "equal");
    shell.tree.writeFile(QStringLiteral("Dups/single.txt"), "single");
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    ASSERT_TRUE(shell.tool());
    ProductivityToolsWindow &tool = *shell.tool();
    tool.toolButton(ProductivityToolsWindow::Tool::duplicates)->click();
    DuplicateFinderPane &pane = *tool.duplicatePane();
    ASSERT_EQ(pane.folderPath()->text(), shell.tree.path(QStringLiteral("one")));

    pane.chooseButton()->click();
    QFileDialog *dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder to search for duplicates"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("one")));
    cancelButton(*dialog)->click();
    EXPECT_EQ(pane.folderPath()->text(), shell.tree.path(QStringLiteral("one")));
    // Cancelling leaves the folder as it was and starts no scan.
    EXPECT_FALSE(tool.duplicates().isScanning());

    // Up from "one", "Dups" picked in the list and confirmed: shown and scanned at once.
    pane.chooseButton()->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    goUp(*dialog);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("Dups")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(pane.folderPath()->text(), shell.tree.path(QStringLiteral("Dups")));
    // Checked before any wait, so the scan must start as the dialog is accepted.
    EXPECT_TRUE(tool.duplicates().isScanning());
    ASSERT_TRUE(waitUntil([&] { return !tool.duplicates().isScanning(); }, 20000));
    const QStringList inDups { shell.tree.path(QStringLiteral("Dups/first.txt")),
        shell.tree.path(QStringLiteral("Dups/second.txt")) };
    EXPECT_EQ(duplicatePaths(pane), inDups);
    // Find Duplicates scans the chosen folder too.
    pane.scanButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !tool.duplicates().isScanning(); }, 20000));
    EXPECT_EQ(duplicatePaths(pane), inDups);

    // A typed path and Return.
    pane.chooseButton()->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    // The dialog now opens at the folder chosen last, not at the one the window was opened on.
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("Dups")));
    typeAndReturn(*dialog, shell.tree.path(QStringLiteral("one")));
    EXPECT_EQ(pane.folderPath()->text(), shell.tree.path(QStringLiteral("one")));
    ASSERT_TRUE(waitUntil([&] { return !tool.duplicates().isScanning(); }, 20000));
    // The results of "Dups" are replaced completely by the single group found in "one".
    EXPECT_EQ(duplicatePaths(pane),
        (QStringList {
            shell.tree.path(QStringLiteral("one/copy.txt")), shell.tree.path(QStringLiteral("one/sub/twin.txt")) }));
}

// Each card asks for its own side; a choice starts no comparison.
TEST(ProductivityCommand, CompareTakesEachSidesFolderFromTheDialog)
{
    using namespace FileDialogDriver;
    ProductivityShell shell;
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    ASSERT_TRUE(shell.tool());
    ProductivityToolsWindow &tool = *shell.tool();
    FolderComparePane &pane = *tool.comparePane();

    pane.folderCard(true)->click();
    QFileDialog *dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a folder to compare"));
    EXPECT_EQ(acceptButton(*dialog)->text(), QStringLiteral("Choose"));
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("one")));
    typeAndReturn(*dialog, shell.tree.path(QStringLiteral("two")));
    EXPECT_EQ(pane.folderCard(true)->path(), shell.tree.path(QStringLiteral("two")));
    EXPECT_EQ(tool.comparison().leftURL(), shell.folder("two"));
    // Only the left side was changed, and both now name the same folder. Choosing that is allowed;
    // the refusal comes when a comparison is started.
    EXPECT_EQ(tool.comparison().rightURL(), shell.folder("two"));

    pane.folderCard(false)->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), shell.tree.path(QStringLiteral("two")));
    cancelButton(*dialog)->click();
    // Cancelling keeps this side's folder.
    EXPECT_EQ(tool.comparison().rightURL(), shell.folder("two"));

    pane.folderCard(false)->click();
    dialog = waitForDialog(&tool);
    ASSERT_TRUE(dialog);
    goUp(*dialog);
    ASSERT_TRUE(clickEntry(*dialog, QStringLiteral("one")));
    acceptButton(*dialog)->click();
    EXPECT_EQ(pane.folderCard(false)->path(), shell.tree.path(QStringLiteral("one")));
    EXPECT_EQ(tool.comparison().rightURL(), shell.folder("one"));
    // The right card's choice must not touch the left side, which keeps the folder picked first.
    EXPECT_EQ(tool.comparison().leftURL(), shell.folder("two"));
    EXPECT_FALSE(tool.comparison().isComparing());
}

TEST(ProductivityCommand, ServerFoldersHaveNoUtilities)
{
    ProductivityShell shell;
    // A closed loopback port: a server folder without a server.
    shell.tab().leftPane()->navigate(QUrl(QStringLiteral("sftp://tester@127.0.0.1:1/srv")));
    // Read right after navigating, so the pane counts as remote by its URL, without any
    // connection.
    ASSERT_TRUE(shell.tab().leftPane()->isRemoteLocation());
    QMenu utilities;
    QAction *entry = shell.utilitiesEntry(utilities);
    ASSERT_TRUE(entry);
    // The entry stays in the menu but is greyed out.
    EXPECT_FALSE(entry->isEnabled());
    Commands::run(CommandID::productivityTools, shell.paneView(*shell.tab().leftPane()).commandContext());
    // Running the command directly goes round the disabled menu entry, so the command itself has
    // to refuse a server folder and open no window.
    EXPECT_FALSE(shell.tool());
}
