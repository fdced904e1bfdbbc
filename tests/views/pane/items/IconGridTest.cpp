/*
 * Sends mouse, key, menu and drag events to the icon grid of a shown pane view and checks what
 * they did to the selection, the clipboard and the files on disk. The fixture switches the left
 * pane to icons and waits for valid tiles, because its helpers find an item's row by name and aim
 * at the centre of that tile. The selection is read from the pane and the anchor from the view,
 * since the two can differ. File operations may end after the drop event has returned, so the
 * tests wait for their results. The last test asks the grid's delegate directly how it breaks
 * names into lines.
 */
#include "views/pane/items/PaneIconGrid.h"

#include "views/pane/FilePaneView.h"
#include "views/pane/PaneMenus.h"
#include "views/pane/bars/PaneStatusBar.h"
#include "views/pane/items/FileListModel.h"
#include "views/pane/items/IconGridDelegate.h"
#include "views/pane/items/PaneListView.h"

#include "views/pane/PaneViewFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The left pane in icon mode on "target": the folder "inbox" and five files, listed as
// inbox, a.txt ... e.txt (folders first).
struct GridShell : TabsFixture {
    GridShell()
    {
        tree.makeFolder(QStringLiteral("target/inbox"));
        for (const QString &name : fileNames)
            tree.writeFile(QStringLiteral("target/") + name, name.toUtf8());
        EXPECT_TRUE(showFolder(left(), tree.path(QStringLiteral("target")), 6));
        view = new FilePaneView(left(), true, true, false, false, {}, &window, &tabs);
        window.resize(900, 600);
        window.show();
        left().setViewMode(ViewMode::icons);
        // Row 5 is e.txt, the last of the six, so no test starts before the end of the listing has
        // a tile to aim at. grid() is tested first because the rest of the condition goes through
        // it.
        EXPECT_TRUE(waitUntil([&] { return grid() && grid()->isVisible() && tile(5).isValid(); }));
    }

    // Asked of the view on each call instead of being stored, so the helpers use whatever grid the
    // view has at that moment.
    PaneIconGrid *grid() const { return view->iconGrid(); }
    QWidget *viewport() const { return grid()->viewport(); }
    QRect tile(int row) const { return grid()->tileRect(row); }
    QUrl url(const QString &name) const { return fileURL(tree.path(QStringLiteral("target/") + name)); }
    QSet<QUrl> urls(std::initializer_list<const char *> names) const
    {
        QSet<QUrl> set;
        for (const char *name : names)
            set.insert(url(QLatin1String(name)));
        return set;
    }
    // Gives the row in the grid's model, which is also the tile number. An unknown name gives -1,
    // for which there is no tile, so click and drop need a name that is listed.
    int row(const QString &name) const
    {
        for (int row = 0; row < grid()->listModel().rowCount(); ++row) {
            if (grid()->listModel().item(row).name == name)
                return row;
        }
        return -1;
    }
    void click(const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, tile(row(name)).center());
    }
    // Keys go to the grid and mouse events to its viewport, as in any Qt scroll area: the outer
    // widget has the focus, the viewport gets the mouse.
    void key(Qt::Key key) { QTest::keyClick(grid(), key); }
    // Drops `data` on the tile of `name` (the empty area when `name` is empty).
    bool drop(QMimeData &data, const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint point
            = name.isEmpty() ? QPoint(viewport()->width() - 5, viewport()->height() - 5) : tile(row(name)).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Enter, move and drop follow each other as in a real drag, since an item view may settle
        // its target before the drop arrives. Only the answer to the drop itself is returned.
        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &move);
        QDropEvent dropped(QPointF(point), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &dropped);
        return dropped.isAccepted();
    }

    const QStringList fileNames { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" };
    QWidget window;
    FilePaneView *view;
};

// The caller owns the result. A drop event sent by hand does not take the data over, so the tests
// keep it in a unique_ptr.
QMimeData *filesData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

TEST(IconGrid, TheViewModeChoosesThePresentationAndTheBarsSwitchIt)
{
    GridShell shell;
    EXPECT_EQ(shell.view->currentPresentation(), shell.grid());
    EXPECT_TRUE(shell.grid()->isVisible());
    EXPECT_FALSE(shell.view->listView()->isVisible());
    // Tiles in listing order, left to right, in one row here.
    EXPECT_LT(shell.tile(0).right(), shell.tile(1).left());
    EXPECT_EQ(shell.tile(0).top(), shell.tile(1).top());
    EXPECT_EQ(shell.tile(0).size(), QSize(PaneIconGrid::tileWidth, PaneIconGrid::tileHeight));

    shell.view->statusBar()->listButton()->click();
    EXPECT_EQ(shell.left().viewMode(), ViewMode::list);
    EXPECT_EQ(shell.view->currentPresentation(), shell.view->listView());
    EXPECT_TRUE(shell.view->listView()->isVisible());
    // The grid is hidden but still there: shell.grid() goes on returning it while the list is
    // shown.
    EXPECT_FALSE(shell.grid()->isVisible());
    shell.view->statusBar()->iconButton()->click();
    EXPECT_EQ(shell.view->currentPresentation(), shell.grid());

    // The More menu's View picker: checked on Icons; List switches back.
    QMenu more;
    PaneMenus::fillMoreMenu(more, *shell.view);
    QMenu *picker = nullptr;
    for (QAction *action : more.actions()) {
        if (action->text() == QStringLiteral("View"))
            picker = action->menu();
    }
    ASSERT_NE(picker, nullptr);
    // Gathers every checked entry instead of asking Icons alone, so a second checked mode fails
    // the comparison too.
    QStringList checked;
    for (QAction *action : picker->actions()) {
        if (action->isChecked())
            checked << action->text();
    }
    EXPECT_EQ(checked, QStringList { QStringLiteral("Icons") });
    // Relies on List being the picker's first entry.
    picker->actions().first()->trigger();
    EXPECT_EQ(shell.view->currentPresentation(), shell.view->listView());
}

TEST(IconGrid, ClicksFollowTheSelectionRule)
{
    GridShell shell;
    PaneViewModel &pane = shell.left();
    shell.click(QStringLiteral("b.txt"));
    EXPECT_EQ(pane.selection(), shell.urls({ "b.txt" }));

    // Ctrl toggles and moves the anchor; Shift then takes the range from it, replacing the rest.
    shell.click(QStringLiteral("e.txt"), Qt::ControlModifier);
    EXPECT_EQ(pane.selection(), shell.urls({ "b.txt", "e.txt" }));
    // b.txt leaves the selection and still becomes the anchor. The Shift click below therefore
    // starts from an unselected item: b.txt to d.txt gives b, c and d, and e.txt drops out.
    shell.click(QStringLiteral("b.txt"), Qt::ControlModifier);
    EXPECT_EQ(pane.selection(), shell.urls({ "e.txt" }));
    EXPECT_EQ(shell.view->selectionAnchor(), shell.url(QStringLiteral("b.txt")));
    shell.click(QStringLiteral("d.txt"), Qt::ShiftModifier);
    EXPECT_EQ(pane.selection(), shell.urls({ "b.txt", "c.txt", "d.txt" }));
    // Backwards from the same anchor, replacing the range before.
    shell.click(QStringLiteral("a.txt"), Qt::ShiftModifier);
    // Had the Shift click on d.txt moved the anchor there, this range would run from a.txt to
    // d.txt.
    EXPECT_EQ(pane.selection(), shell.urls({ "a.txt", "b.txt" }));
    EXPECT_EQ(shell.view->selectionAnchor(), shell.url(QStringLiteral("b.txt")));

    // Ctrl and Shift together act as Ctrl.
    shell.click(QStringLiteral("e.txt"), Qt::ControlModifier | Qt::ShiftModifier);
    // As a Shift click this would give b.txt to e.txt; as a Ctrl click it adds e.txt to a.txt and
    // b.txt.
    EXPECT_EQ(pane.selection(), shell.urls({ "a.txt", "b.txt", "e.txt" }));

    // The tiles show the pane's selection, also one the pane sets itself.
    pane.setSelection(shell.urls({ "c.txt" }));
    // All six rows are looked at, so a tile that still shows a selection from the clicks above is
    // caught as well as a missing c.txt.
    for (int row = 0; row < 6; ++row) {
        const FileItem &item = shell.grid()->listModel().item(row);
        EXPECT_EQ(shell.grid()->isShownSelected(item), item.name == QStringLiteral("c.txt")) << item.name.toStdString();
    }
}

TEST(IconGrid, ArrowKeysStepOneItemInListingOrderFromTheAnchor)
{
    GridShell shell;
    PaneViewModel &pane = shell.left();
    shell.grid()->setFocus();
    // No anchor yet (a selection made elsewhere sets none): the first item.
    pane.setSelection(shell.urls({ "c.txt" }));
    shell.key(Qt::Key_Right);
    // If the selected c.txt counted as the anchor, Right would lead to d.txt.
    EXPECT_EQ(pane.selection(), QSet<QUrl> { shell.url(QStringLiteral("inbox")) });
    // Down is the next item, not the tile below; up the previous one.
    shell.key(Qt::Key_Down);
    // The tiles lie in one row, so there is none below inbox; only a step through the listing
    // reaches a.txt.
    EXPECT_EQ(pane.selection(), shell.urls({ "a.txt" }));
    shell.key(Qt::Key_Down);
    shell.key(Qt::Key_Up);
    EXPECT_EQ(pane.selection(), shell.urls({ "a.txt" }));
    // The ends hold.
    shell.key(Qt::Key_Left);
    // The key before has already reached inbox. This one has nowhere to go and must neither wrap
    // round to e.txt nor clear the selection.
    shell.key(Qt::Key_Up);
    EXPECT_EQ(pane.selection(), QSet<QUrl> { shell.url(QStringLiteral("inbox")) });
    // Puts the anchor on the last item, so both keys below push against the far end.
    shell.click(QStringLiteral("e.txt"));
    shell.key(Qt::Key_Right);
    shell.key(Qt::Key_Down);
    EXPECT_EQ(pane.selection(), shell.urls({ "e.txt" }));
    // A selection made by the pane leaves the anchor: the arrows move from e.txt.
    pane.selectAll();
    shell.key(Qt::Key_Left);
    EXPECT_EQ(pane.selection(), shell.urls({ "d.txt" }));
}

TEST(IconGrid, AContextClickKeepsTheSelectionAndItsMenuActsOnTheRightItems)
{
    GridShell shell;
    PaneViewModel &pane = shell.left();
    pane.setSelection(shell.urls({ "a.txt", "b.txt" }));
    // Returns the paths "Copy Path" of the menu on `name` copies.
    const auto copiedPathsFromMenuOn = [&](const QString &name) {
        const QPoint point = shell.tile(shell.row(name)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, shell.viewport()->mapToGlobal(point));
        // Returns with the menu already up, so its actions can be read and triggered right away.
        QApplication::sendEvent(shell.viewport(), &event);
        QMenu *menu = nullptr;
        // Looks for a visible menu, because one closed by an earlier call may still be a child of
        // the view.
        for (QMenu *shown : shell.view->findChildren<QMenu *>()) {
            if (shown->isVisible())
                menu = shown;
        }
        // The lambda returns a value and googletest's ASSERT macros cannot be used in such a
        // function, hence EXPECT here and the null checks that follow.
        EXPECT_NE(menu, nullptr);
        QAction *copyPath = nullptr;
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            if (action->text() == QStringLiteral("Copy Path"))
                copyPath = action;
        }
        EXPECT_NE(copyPath, nullptr);
        // The menu changed nothing yet.
        EXPECT_EQ(pane.selection(), shell.urls({ "a.txt", "b.txt" }));
        if (copyPath)
            copyPath->trigger();
        if (menu)
            menu->close();
        // The copied text holds one path per line, so the split gives one entry for each item the
        // menu acted on.
        return QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    };
    EXPECT_EQ(copiedPathsFromMenuOn(QStringLiteral("b.txt")),
        (QStringList { shell.tree.path("target/a.txt"), shell.tree.path("target/b.txt") }));
    // Set again because the lambda expects exactly these two files before it triggers the action,
    // whatever the first copy left selected.
    pane.setSelection(shell.urls({ "a.txt", "b.txt" }));
    // d.txt lies outside the selection, so the menu acts on it alone; b.txt was part of it, so the
    // menu there took both selected files.
    EXPECT_EQ(copiedPathsFromMenuOn(QStringLiteral("d.txt")), QStringList { shell.tree.path("target/d.txt") });
}

TEST(IconGrid, DraggingOneOfFiveSelectedTilesMovesOnlyThatItem)
{
    GridShell shell;
    PaneViewModel &pane = shell.left();
    QList<QUrl> offered;
    std::unique_ptr<QMimeData> dragged;
    // Takes the place of the real drag, which would hold up the test until the user let go. It
    // notes the offered files and takes over the data, which the drop further down uses again.
    shell.grid()->setDragRunner([&](QWidget *, QMimeData *data) {
        offered = data->urls();
        dragged.reset(data);
    });
    pane.setSelection(shell.urls({ "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" }));
    const QPoint start = shell.tile(shell.row(QStringLiteral("c.txt"))).center();
    QTest::mousePress(shell.viewport(), Qt::LeftButton, {}, start);
    // A move event has no button of its own, so the held left button goes into the second button
    // argument. The 30 pixels exceed Qt's default distance of 10 for starting a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 0)), shell.viewport()->mapToGlobal(start),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shell.viewport(), &move);
    QTest::mouseRelease(shell.viewport(), Qt::LeftButton, {}, start + QPoint(30, 0));
    ASSERT_EQ(offered, QList<QUrl> { shell.url(QStringLiteral("c.txt")) });
    // The press on a selected tile must not cut the selection down to c.txt, although the drag
    // offers that file alone.
    EXPECT_EQ(pane.selection().size(), 5);

    // Dropped on the folder tile, only c.txt moves into it.
    ASSERT_TRUE(shell.drop(*dragged, QStringLiteral("inbox")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(shell.tree.path("target/inbox/c.txt")); }));
    // Both folders are compared in full, so any other selected file that went along with c.txt
    // would show up.
    EXPECT_EQ(entryNames(shell.tree.path("target/inbox")), QStringList { QStringLiteral("c.txt") });
    EXPECT_EQ(entryNames(shell.tree.path("target")), (QStringList { "a.txt", "b.txt", "d.txt", "e.txt", "inbox" }));
}

TEST(IconGrid, DropsOnAFileTileGoToTheFolderAndOnAFolderTileIntoItCopiedWithCtrl)
{
    GridShell shell;
    shell.tree.writeFile(QStringLiteral("source/one.txt"), "1");
    shell.tree.writeFile(QStringLiteral("source/two.txt"), "2");
    const QUrl one = fileURL(shell.tree.path("source/one.txt"));
    const QUrl two = fileURL(shell.tree.path("source/two.txt"));

    std::unique_ptr<QMimeData> data(filesData({ one }));
    ASSERT_TRUE(shell.drop(*data, QStringLiteral("b.txt")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(shell.tree.path("target/one.txt")); }));
    // The drop offers both copy and move; with no key held it moves, so the source is gone.
    EXPECT_FALSE(QFile::exists(shell.tree.path("source/one.txt")));

    data.reset(filesData({ two }));
    // The same two actions are offered as before. Ctrl alone makes this a copy, and the folder
    // tile makes inbox the destination instead of the pane's folder.
    ASSERT_TRUE(shell.drop(*data, QStringLiteral("inbox"), Qt::ControlModifier));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(shell.tree.path("target/inbox/two.txt")); }));
    EXPECT_TRUE(QFile::exists(shell.tree.path("source/two.txt")));

    // Anything but files is refused.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    EXPECT_FALSE(shell.drop(text, QStringLiteral("inbox")));
}

TEST(IconGrid, DropsOnTheInsetAroundTheTilesGoToThePanesFolder)
{
    GridShell shell;
    shell.tree.writeFile(QStringLiteral("source/one.txt"), "1");
    std::unique_ptr<QMimeData> data(filesData({ fileURL(shell.tree.path("source/one.txt")) }));
    // Above the first row, outside the viewport: the grid itself takes the drag.
    PaneIconGrid *grid = shell.grid();
    // A point in the grid's own coordinates, not the viewport's. At y 2 it must lie above the
    // viewport's top edge, which the next line makes sure of, or the test would try the wrong
    // area.
    const QPoint inset(shell.viewport()->geometry().left() + 20, 2);
    ASSERT_LT(inset.y(), shell.viewport()->geometry().top());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The fixture's drop() sends to the viewport, so the three events are built here for the grid.
    // Each is checked, since in a real drag Qt delivers no drop where the enter or move was
    // refused.
    QDragEnterEvent enter(inset, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(inset, actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent dropped(QPointF(inset), actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(shell.tree.path("target/one.txt")); }));
    EXPECT_FALSE(QFile::exists(shell.tree.path("source/one.txt")));
}

TEST(IconGrid, DoubleClickingAFolderTileOpensIt)
{
    GridShell shell;
    // Worked out once before the clicks, so both land on the same spot whatever the first one
    // changes.
    const QPoint point = shell.tile(shell.row(QStringLiteral("inbox"))).center();
    QTest::mouseClick(shell.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(shell.viewport(), Qt::LeftButton, {}, point);
    EXPECT_TRUE(waitUntil([&] { return shell.left().currentURL() == shell.url(QStringLiteral("inbox")); }));
}

TEST(IconGrid, NamesShowInAtMostTwoLinesInTheCaptionFontOfTheMoment)
{
    GridShell shell;
    // Holds only while the grid's delegate is an IconGridDelegate; for another type the cast gives
    // null.
    const auto &delegate = *qobject_cast<IconGridDelegate *>(shell.grid()->itemDelegate());
    const QString longName = QStringLiteral("a rather long file name that wraps onto two lines and more.txt");
    QFont small = shell.grid()->font();
    small.setPointSizeF(9);
    // A copy of `small`, so the two fonts differ in size alone and the delegate has to tell them
    // apart by that.
    QFont large = small;
    large.setPointSizeF(20);

    // Each case asked twice: the second answer comes from what the first one kept.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(delegate.nameLines(QStringLiteral("a.txt"), small), QStringList { QStringLiteral("a.txt") });
        // Plain text whatever it looks like; a line break shows as a space.
        EXPECT_EQ(delegate.nameLines(QStringLiteral("<b>x</b>"), small), QStringList { QStringLiteral("<b>x</b>") });
        EXPECT_EQ(delegate.nameLines(QStringLiteral("two\nparts"), small), QStringList { QStringLiteral("two parts") });

        const QStringList smallLines = delegate.nameLines(longName, small);
        // Asserted because the lines below index both entries.
        ASSERT_EQ(smallLines.size(), 2);
        EXPECT_TRUE(longName.startsWith(smallLines[0]));
        // 0x2026 is the ellipsis: the name does not fit in two lines, so the second one ends cut
        // off.
        EXPECT_TRUE(smallLines[1].endsWith(QChar(0x2026)));
        // A larger font gives shorter lines: nothing laid out for the other font is reused.
        const QStringList largeLines = delegate.nameLines(longName, large);
        ASSERT_EQ(largeLines.size(), 2);
        // Counts characters: fewer of the same name fit on a line at 20 points than at 9. Both
        // fonts are asked in each pass, so the second pass also checks that the kept answers do
        // not mix.
        EXPECT_LT(largeLines[0].size(), smallLines[0].size());
        EXPECT_TRUE(largeLines[1].endsWith(QChar(0x2026)));
    }
    // A second line that fits keeps its whole text.
    EXPECT_EQ(delegate.nameLines(QStringLiteral("holiday photos 2024 summer.txt"), small).join(QString()).remove(' '),
        QStringLiteral("holidayphotos2024summer.txt"));
}
