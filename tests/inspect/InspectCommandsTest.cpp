/*
 * Drives the inspection tools from a real main window: each test writes files into a temporary
 * tree, navigates panes to them, waits for the listings, fills the pane menus and triggers their
 * entries. What comes back is read from the sheet found among the window's children, from its
 * model and from the pane's selection. Listings, loads, comparisons and applies finish later than
 * the call that starts them, so the tests wait for a visible result before they check or go on.
 * The helpers find menu entries by their exact title, so a renamed entry fails here.
 */
#include "app/CorvalentMainWindow.h"
#include "inspect/ChecksumToolModel.h"
#include "inspect/ChecksumToolView.h"
#include "inspect/FileCompareView.h"
#include "inspect/HexEditorView.h"
#include "pane/ExplorerTab.h"
#include "pane/PaneViewModel.h"
#include "pane/TabsModel.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"

#include "support/MainWindowShell.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Takes the first action with exactly this title, or null when there is none. Callers check for
// null or combine the result with a guard where an entry could be absent.
QAction *menuEntry(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

// The item menu of a real window's pane, as a user opens it on the items.
TEST(InspectCommands, TheItemMenuOffersTheToolsForLocalRegularFilesAndOpensTheirSheets)
{
    MainWindowShell shell;
    ASSERT_EQ(QApplication::activeWindow(), &shell.window);
    CorvalentMainWindow &window = shell.window;
    TempTree &tree = shell.tree;
    const QString a = tree.writeFile(QStringLiteral("work/a.txt"), "abc");
    const QString b = tree.writeFile(QStringLiteral("work/b.txt"), "abcd");
    const QString link = tree.makeLink(QStringLiteral("work/link.txt"), a);
    const QString folder = tree.makeFolder(QStringLiteral("work/folder"));
    PaneViewModel &pane = shell.pane();
    pane.navigate(fileURL(tree.path(QStringLiteral("work"))));
    // The four entries are a.txt, b.txt, link.txt and the folder. The targets below refer to
    // listed items, so nothing is opened before they have arrived.
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 4; }));
    FilePaneView *view = nullptr;
    // The window can hold several pane views, so the right one is told by the address of its view
    // model, not by its place among the children.
    for (FilePaneView *each : window.findChildren<FilePaneView *>()) {
        if (&each->vm() == &pane)
            view = each;
    }
    ASSERT_TRUE(view);

    const QString checksums = QStringLiteral("Calculate Checksums…");
    const QString hex = QStringLiteral("Open in Hex Editor…");
    // Checksums need at least one regular file among the targets, while the hex editor needs
    // exactly one target that is a regular file. So a file plus a folder enables the first and not
    // the second. The link counts as no file even though it points to a.txt.
    const struct {
        const char *what;
        QSet<QUrl> targets;
        bool checksumsEnabled;
        bool hexEnabled;
    } cases[] = {
        { "two files", { fileURL(a), fileURL(b) }, true, false },
        { "one file", { fileURL(a) }, true, true },
        { "a link to a file", { fileURL(link) }, false, false },
        { "a folder", { fileURL(folder) }, false, false },
        { "a file and a folder", { fileURL(a), fileURL(folder) }, true, false },
        { "the empty area", {}, false, false },
    };
    QMenu menu;
    for (const auto &each : cases) {
        // One menu is filled again for each case, so the actions are looked up anew after each
        // fill and none is kept from the round before.
        PaneMenus::fillItemMenu(menu, *view, each.targets);
        QAction *quickLook = menuEntry(menu, QStringLiteral("Quick Look"));
        ASSERT_TRUE(quickLook && menuEntry(menu, checksums) && menuEntry(menu, hex));
        const QList<QAction *> actions = menu.actions();
        // The order is fixed relative to Quick Look: if that is at index 3, checksums must be at 4
        // and the hex editor at 5.
        EXPECT_EQ(actions.indexOf(menuEntry(menu, checksums)), actions.indexOf(quickLook) + 1);
        EXPECT_EQ(actions.indexOf(menuEntry(menu, hex)), actions.indexOf(quickLook) + 2);
        EXPECT_EQ(menuEntry(menu, checksums)->isEnabled(), each.checksumsEnabled) << each.what;
        EXPECT_EQ(menuEntry(menu, hex)->isEnabled(), each.hexEnabled) << each.what;
    }

    // The checksum sheet takes the local regular files among the targets, in listing order.
    PaneMenus::fillItemMenu(menu, *view, { fileURL(b), fileURL(a), fileURL(folder), fileURL(link) });
    menuEntry(menu, checksums)->trigger();
    ChecksumToolView *checksumSheet = nullptr;
    // The assignment inside the condition keeps the pointer that ended the wait, so the sheet
    // needs no second lookup.
    ASSERT_TRUE(waitUntil([&] { return (checksumSheet = window.findChild<ChecksumToolView *>()); }));
    EXPECT_EQ(checksumSheet->windowModality(), Qt::WindowModal);
    // The targets are an unordered set of four. The link and the folder drop out, and a.txt comes
    // before b.txt although b.txt was named first.
    EXPECT_EQ(checksumSheet->model()->urls(), QList<QUrl>({ fileURL(a), fileURL(b) }));
    // The selection takes over all four targets, including the two that the sheet leaves out.
    EXPECT_EQ(pane.selection(), QSet<QUrl>({ fileURL(b), fileURL(a), fileURL(folder), fileURL(link) }));
    checksumSheet->reject();
    // Rejecting must remove the sheet from the window, not just hide it, because findChild also
    // finds hidden children.
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<ChecksumToolView *>(); }));

    PaneMenus::fillItemMenu(menu, *view, { fileURL(b) });
    menuEntry(menu, hex)->trigger();
    HexEditorView *hexSheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hexSheet = window.findChild<HexEditorView *>()); }));
    // The sheet exists before its bytes do, so the data is read only once the load has been
    // reported.
    ASSERT_TRUE(waitUntil([&] { return hexSheet->model().didLoad(); }));
    EXPECT_EQ(hexSheet->model().data(), QByteArray("abcd"));
    EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(b) });
    hexSheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<HexEditorView *>(); }));
}

// File compare takes one file from each pane of a tab that shows both, the left pane's first,
// from the item menu of either pane and from the Utilities menu.
TEST(InspectCommands, FileCompareTakesOneFileFromEachPaneLeftFirst)
{
    MainWindowShell shell;
    CorvalentMainWindow &window = shell.window;
    TempTree &tree = shell.tree;
    const QString a = tree.writeFile(QStringLiteral("left/a.txt"), "left\n");
    const QString link = tree.makeLink(QStringLiteral("left/link.txt"), a);
    const QString folder = tree.makeFolder(QStringLiteral("left/folder"));
    const QString b = tree.writeFile(QStringLiteral("right/b.txt"), "right\n");
    const QString c = tree.writeFile(QStringLiteral("right/c.txt"), "c\n");
    ExplorerTab *tab = shell.tabs().selectedTab();
    ASSERT_TRUE(tab);
    tab->setDualPane(true);
    PaneViewModel &left = *tab->leftPane();
    PaneViewModel &right = *tab->rightPane();
    left.navigate(fileURL(tree.path(QStringLiteral("left"))));
    right.navigate(fileURL(tree.path(QStringLiteral("right"))));
    // The left folder lists a.txt, link.txt and the folder, the right one b.txt and c.txt.
    ASSERT_TRUE(waitUntil([&] { return left.items().size() == 3 && right.items().size() == 2; }));
    const auto viewOf = [&](PaneViewModel &pane) -> FilePaneView * {
        for (FilePaneView *each : window.findChildren<FilePaneView *>()) {
            if (&each->vm() == &pane)
                return each;
        }
        return nullptr;
    };
    FilePaneView *leftView = viewOf(left);
    FilePaneView *rightView = viewOf(right);
    ASSERT_TRUE(leftView && rightView);

    const QString withOther = QStringLiteral("Compare with Other Pane…");
    const QString selected = QStringLiteral("Compare Selected Files…");
    QMenu menu;
    QMenu utilities;
    // Fills the shared menu for one target and leaves it filled, so a caller can trigger the entry
    // afterwards. The inner expectation matters for the negative checks: a missing entry also
    // returns false, and without it would pass as a disabled one.
    const auto itemEntryEnabled = [&](FilePaneView &view, const QString &target) {
        PaneMenus::fillItemMenu(menu, view, { fileURL(target) });
        QAction *entry = menuEntry(menu, withOther);
        EXPECT_TRUE(entry);
        return entry && entry->isEnabled();
    };
    // This menu gets no targets, so the answer depends on what is selected in the two panes.
    const auto utilitiesEntryEnabled = [&](FilePaneView &view) {
        PaneMenus::fillUtilitiesMenu(utilities, view);
        QAction *entry = menuEntry(utilities, selected);
        EXPECT_TRUE(entry);
        return entry && entry->isEnabled();
    };

    // The item menu pairs its own target with the other pane's selection, so both panes need one
    // before the first check.
    right.setSelection({ fileURL(b) });
    left.setSelection({ fileURL(a) });
    EXPECT_TRUE(itemEntryEnabled(*leftView, a));
    EXPECT_TRUE(utilitiesEntryEnabled(*leftView));
    EXPECT_TRUE(utilitiesEntryEnabled(*rightView));
    // A link or a folder on either side, or two files on one, leave nothing to compare.
    EXPECT_FALSE(itemEntryEnabled(*leftView, link));
    EXPECT_FALSE(itemEntryEnabled(*leftView, folder));
    // Filled directly because the helper takes a single target. The left pane still has a.txt
    // selected, so the two files on the right are what disables the entry.
    PaneMenus::fillItemMenu(menu, *rightView, { fileURL(b), fileURL(c) });
    EXPECT_FALSE(menuEntry(menu, withOther)->isEnabled());
    // Now the fault-free target b.txt has only a link to pair with on the other side, which
    // disables both menus.
    left.setSelection({ fileURL(link) });
    EXPECT_FALSE(itemEntryEnabled(*rightView, b));
    EXPECT_FALSE(utilitiesEntryEnabled(*rightView));

    // From the right pane's menu on c, the left pane's a still comes first.
    left.setSelection({ fileURL(a) });
    // The right pane still has b.txt selected, so this shows that the menu's target c.txt is
    // compared and not the earlier selection. The check also fills the menu that is triggered
    // next.
    ASSERT_TRUE(itemEntryEnabled(*rightView, c));
    menuEntry(menu, withOther)->trigger();
    FileCompareView *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<FileCompareView *>()); }));
    EXPECT_EQ(sheet->model().leftItem().url(), fileURL(a));
    EXPECT_EQ(sheet->model().rightItem().url(), fileURL(c));
    // Triggering the entry moved the right selection from b.txt to c.txt. The request from the
    // Utilities menu below relies on that to compare the same pair.
    EXPECT_EQ(right.selection(), QSet<QUrl> { fileURL(c) });
    ASSERT_TRUE(waitUntil([&] { return sheet->model().result().has_value(); }));

    // A new request replaces the sheet.
    QPointer<FileCompareView> first(sheet);
    PaneMenus::fillUtilitiesMenu(utilities, *leftView);
    menuEntry(utilities, selected)->trigger();
    // The QPointer turns null when the first sheet is destroyed. Waiting for that keeps the next
    // lookup from returning the old sheet, to which the raw pointer still refers.
    ASSERT_TRUE(waitUntil([&] { return !first; }));
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<FileCompareView *>()); }));
    EXPECT_EQ(sheet->model().leftItem().url(), fileURL(a));
    EXPECT_EQ(sheet->model().rightItem().url(), fileURL(c));
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<FileCompareView *>(); }));

    // A tab showing one pane has no other pane to compare with.
    tab->setDualPane(false);
    EXPECT_FALSE(itemEntryEnabled(*leftView, a));
    EXPECT_FALSE(utilitiesEntryEnabled(*leftView));
}

// An apply changes a file (and leaves a hidden backup) in a folder that panes may show: each of
// them lists it again and keeps its selection, also when the sheet closed before the apply ended.
TEST(InspectCommands, AnApplyListsAgainEveryPaneShowingTheFolderItWroteIn)
{
    MainWindowShell shell;
    CorvalentMainWindow &window = shell.window;
    TempTree &tree = shell.tree;
    // The lengths differ on purpose, 12 bytes against 3, so that the size in a listing tells
    // whether b.txt was listed before or after the apply.
    const QString a = tree.writeFile(QStringLiteral("left/a.txt"), "new contents");
    const QString b = tree.writeFile(QStringLiteral("right/b.txt"), "old");
    TabsModel &tabs = shell.tabs();
    // The first tab is kept and a second one becomes the selected tab, so that a pane outside the
    // selected tab can show the written folder too.
    ExplorerTab *other = tabs.selectedTab();
    tabs.newTab();
    ExplorerTab *tab = tabs.selectedTab();
    ASSERT_TRUE(other && tab && other != tab);
    tab->setDualPane(true);
    PaneViewModel &left = *tab->leftPane();
    PaneViewModel &right = *tab->rightPane();
    PaneViewModel &elsewhere = *other->leftPane();
    left.navigate(fileURL(tree.path(QStringLiteral("left"))));
    right.navigate(fileURL(tree.path(QStringLiteral("right"))));
    elsewhere.navigate(fileURL(tree.path(QStringLiteral("right"))));
    // Reads the size from the pane's listing and not from the disk, so a new value proves that the
    // pane listed its folder again. It gives -1 while b.txt is not listed.
    const auto sizeOfB = [&](const PaneViewModel &pane) -> qint64 {
        for (const FileItem &item : pane.items()) {
            if (item.url() == fileURL(b))
                return item.size;
        }
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return sizeOfB(right) == 3 && sizeOfB(elsewhere) == 3 && left.items().size() == 1; }));
    right.setSelection({ fileURL(b) });
    left.setSelection({ fileURL(a) });

    // The window may have built the pane views anew since the last time.
    const auto openComparedSheet = [&]() -> FileCompareView * {
        FilePaneView *leftView = nullptr;
        for (FilePaneView *each : window.findChildren<FilePaneView *>()) {
            if (&each->vm() == &left)
                leftView = each;
        }
        // ASSERT macros need a function that returns void, so this lambda uses expectations with
        // its own guards and returns null for the caller to assert on.
        EXPECT_TRUE(leftView);
        if (!leftView)
            return nullptr;
        QMenu utilities;
        PaneMenus::fillUtilitiesMenu(utilities, *leftView);
        QAction *entry = menuEntry(utilities, QStringLiteral("Compare Selected Files…"));
        EXPECT_TRUE(entry && entry->isEnabled());
        if (entry)
            entry->trigger();
        FileCompareView *sheet = nullptr;
        // A result alone is not enough: the sheet must also have stopped comparing before an apply
        // is started on it.
        EXPECT_TRUE(waitUntil([&] {
            sheet = window.findChild<FileCompareView *>();
            return sheet && sheet->model().result() && !sheet->model().isComparing();
        }));
        return sheet;
    };
    FileCompareView *sheet = openComparedSheet();
    ASSERT_TRUE(sheet);
    // The left contents replace the right file, so b.txt goes from 3 to 12 bytes in both panes
    // that show its folder.
    sheet->model().apply(true);
    ASSERT_TRUE(waitUntil([&] { return sizeOfB(right) == 12 && sizeOfB(elsewhere) == 12; }));
    EXPECT_EQ(right.selection(), QSet<QUrl> { fileURL(b) });
    // This first round closes the sheet only when it is idle. The second round closes it while the
    // apply is under way.
    ASSERT_TRUE(waitUntil([&] { return !sheet->model().isComparing(); }));
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<FileCompareView *>(); }));

    // Large enough that the sheet and its model are gone before the copies and syncs end.
    const QByteArray large(8 * 1024 * 1024, 'L');
    tree.writeFile(QStringLiteral("left/a.txt"), large);
    // The selections made at the start still stand, as the first apply kept them, so the same two
    // files are compared again.
    sheet = openComparedSheet();
    ASSERT_TRUE(sheet);
    sheet->model().apply(true);
    // No event is processed between the apply and the close. The sheet pointer is not used after
    // this, and the outcome is read from the panes alone: 8388608 bytes in both.
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return sizeOfB(right) == large.size() && sizeOfB(elsewhere) == large.size(); }));
    EXPECT_EQ(right.selection(), QSet<QUrl> { fileURL(b) });
}
