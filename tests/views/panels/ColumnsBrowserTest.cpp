/*
 * Drives the column browser with mouse, drag and menu events over real files in a temporary tree,
 * then reads the outcome from the browser, its pane and the disk. A shared fixture shows the
 * browser and finds rows by name, and the tests click, rest, drag or drop at the points it
 * returns. Listings, the hover card and file moves arrive after the event that asks for them, so
 * they are polled for. A row's position can be asked for only once its column lists it.
 */
#include "views/pane/items/ColumnsBrowser.h"

#include "app/AppearanceSettings.h"
#include "app/ColorPalette.h"
#include "pane/ColumnsBrowserModel.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/ColumnListView.h"
#include "views/pane/previews/FolderHoverPreviewCard.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A browser over a pane in `folder`, shown, its first column listed.
struct ShownBrowser {
    // The folder needs at least one entry, or the wait at the end runs out and fails. The checks
    // are EXPECT ones because ASSERT macros return from the function, which a constructor does not
    // allow; after a failure the test body therefore still runs.
    explicit ShownBrowser(const QString &folder, ColumnsBrowser::MenuBuilder menu = {})
        : pane([&] {
            PaneSessionSnapshot snapshot;
            snapshot.path = folder;
            return snapshot;
        }())
        , browser(
              pane, menu ? std::move(menu) : [](QMenu &, const QSet<QUrl> &) {}, nullptr, nullptr, &settings)
    {
        browser.resize(900, 500);
        browser.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&browser));
        // The pane's items and the column's rows are filled separately, and a row can be found
        // only when both are there.
        EXPECT_TRUE(
            waitUntil([this] { return !pane.items().isEmpty() && browser.columnView(0)->model()->rowCount() > 0; }));
    }

    // Waits until the column at `level` shows its list with the row named `name`; its centre.
    QPoint rowCentre(int level, const QString &name)
    {
        int row = -1;
        const bool shown = waitUntil([&] {
            // Fetched anew on each poll, as the view is null until the column has opened.
            ColumnListView *view = browser.columnView(level);
            if (!view)
                return false;
            for (int i = 0; i < view->items().size(); ++i) {
                if (view->items()[i].name == name)
                    row = i;
            }
            return row >= 0;
        });
        EXPECT_TRUE(shown) << name.toStdString() << " at " << level;
        return shown ? browser.columnView(level)->rowRect(row).center() : QPoint();
    }

    void click(int level, const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        // This has to come before the next line: its wait is what makes sure that the column at
        // this level exists.
        const QPoint at = rowCentre(level, name);
        QTest::mouseClick(browser.columnView(level)->viewport(), Qt::LeftButton, modifiers, at);
    }

    // The browser is given the settings and the pane, so it is declared last: members are
    // destroyed in reverse order, and it goes before what it uses.
    AppearanceSettings settings;
    PaneViewModel pane;
    ColumnsBrowser browser;
};

} // namespace

TEST(ColumnsBrowser, ClickedFoldersOpenPaintedColumnsAndADoubleClickNavigates)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a/b/c/deep.txt"));
    tree.writeFile(QStringLiteral("a/a.txt"));
    tree.writeFile(QStringLiteral("top.txt"));
    ShownBrowser shown(tree.path());
    ColumnsBrowser &browser = shown.browser;
    EXPECT_EQ(browser.columnCount(), 1);

    shown.click(0, QStringLiteral("a"));
    shown.click(1, QStringLiteral("b"));
    shown.click(2, QStringLiteral("c"));
    // Used here only for its wait, so that the columns are counted after the fourth one has its
    // list.
    shown.rowCentre(3, QStringLiteral("deep.txt"));
    EXPECT_EQ(browser.columnCount(), 4);
    // Three folders are open, yet only the one clicked last is selected.
    EXPECT_EQ(shown.pane.selection(), QSet<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("a/b/c"))) });

    // The open folder's row is filled with the accent; a plain row is not.
    ColumnListView *first = browser.columnView(0);
    const QImage image = first->viewport()->grab().toImage();
    const QPoint open = shown.rowCentre(0, QStringLiteral("a"));
    const QPoint plain = shown.rowCentre(0, QStringLiteral("top.txt"));
    // The grabbed image is measured in device pixels and the row points in logical ones. At a
    // ratio of 2, the point (100, 30) is read from pixel (200, 60).
    const qreal ratio = image.devicePixelRatio();
    const QColor openPixel = image.pixelColor(QPoint(first->viewport()->width() / 2, open.y()) * ratio);
    const QColor plainPixel = image.pixelColor(QPoint(first->viewport()->width() / 2, plain.y()) * ratio);
    EXPECT_NE(openPixel, plainPixel);
    // Expects an accent with more blue than green; a palette with an accent of another hue would
    // need a different check.
    EXPECT_GT(openPixel.blue(), openPixel.green());

    // A click in the first column closes the others.
    shown.click(0, QStringLiteral("top.txt"));
    EXPECT_EQ(browser.columnCount(), 1);

    shown.click(0, QStringLiteral("a"));
    const QPoint b = shown.rowCentre(1, QStringLiteral("b"));
    QTest::mouseDClick(browser.columnView(1)->viewport(), Qt::LeftButton, {}, b);
    ASSERT_TRUE(
        waitUntil([&] { return shown.pane.currentURL() == QUrl::fromLocalFile(tree.path(QStringLiteral("a/b"))); }));
    // Navigating makes "a/b" the root, so the columns start again from one, which lists "c".
    EXPECT_EQ(browser.columnCount(), 1);
    shown.rowCentre(0, QStringLiteral("c"));
}

TEST(ColumnsBrowser, AColumnThatCannotBeReadShowsTheReasonInItsPlace)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("gone"));
    tree.writeFile(QStringLiteral("file.txt"));
    ShownBrowser shown(tree.path());
    // The point is taken while the folder still exists, and the click below uses it directly: the
    // fixture's own click would wait for a row that may have left the list.
    const QPoint gone = shown.rowCentre(0, QStringLiteral("gone"));
    ASSERT_TRUE(QDir().rmdir(tree.path(QStringLiteral("gone"))));
    QTest::mouseClick(shown.browser.columnView(0)->viewport(), Qt::LeftButton, {}, gone);
    ASSERT_TRUE(waitUntil([&] { return !shown.browser.columnMessage(1).isEmpty(); }));
    EXPECT_TRUE(shown.browser.columnMessage(1).startsWith(QStringLiteral("The folder ")));
    EXPECT_TRUE(shown.browser.columnMessage(1).contains(QStringLiteral("could not be read")));
    // The message replaces the list, so this level has text but no view.
    EXPECT_EQ(shown.browser.columnView(1), nullptr);
}

TEST(ColumnsBrowser, RestingOnAFolderRowShowsItsCardAtOnceThenItsFirstEntries)
{
    TempTree tree;
    // Nine entries are one more than the card lists, which brings up its closing line: the
    // folder's name + 8 entries + "More items…" = 10 lines.
    for (int i = 1; i <= 9; ++i)
        tree.writeFile(QStringLiteral("nine/entry%1.txt").arg(i));
    tree.writeFile(QStringLiteral("file.txt"));
    ShownBrowser shown(tree.path());
    FolderHoverPreviewCard &card = shown.browser.hoverCard();
    ColumnListView *column = shown.browser.columnView(0);

    QTest::mouseMove(column->viewport(), shown.rowCentre(0, QStringLiteral("nine")));
    ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }));
    EXPECT_EQ(card.lines(), QStringList({ "nine", "Loading folder preview…" }));
    // Resting the pointer must not take the activation away from the browser's window.
    EXPECT_FALSE(card.isActiveWindow());
    // Beside the row, at its trailing edge.
    const QRect row = column->rowRect(column->rowOf(tree.path(QStringLiteral("nine"))));
    // QRect::topRight() is the last pixel inside the row, hence the 1: a row 200 wide starting at
    // 0 ends at 199, and the card begins at 200.
    EXPECT_EQ(card.x(), column->viewport()->mapToGlobal(row.topRight()).x() + 1);

    ASSERT_TRUE(waitUntil([&] { return card.lines().size() == 10; }));
    EXPECT_EQ(card.lines().last(), QStringLiteral("More items…"));
    EXPECT_EQ(card.lines().mid(1, 8).size(), 8);

    // Off the folder row: the card goes.
    QTest::mouseMove(column->viewport(), shown.rowCentre(0, QStringLiteral("file.txt")));
    EXPECT_TRUE(waitUntil([&] { return !card.isVisible(); }));

    // Previews switched off: resting on the folder shows nothing.
    shown.settings.setValue(AppearanceSettings::Key::FolderHoverPreviewsEnabled, false);
    QTest::mouseMove(column->viewport(), shown.rowCentre(0, QStringLiteral("nine")));
    EXPECT_FALSE(shown.browser.model().hoverPreview().presentedFolder());
    EXPECT_FALSE(card.isVisible());

    // Back on, the card shows again; the browser going away takes it with it.
    shown.settings.setValue(AppearanceSettings::Key::FolderHoverPreviewsEnabled, true);
    // The pointer is still on the folder row, so it leaves first and the next move enters that row
    // anew.
    QTest::mouseMove(column->viewport(), shown.rowCentre(0, QStringLiteral("file.txt")));
    QTest::mouseMove(column->viewport(), shown.rowCentre(0, QStringLiteral("nine")));
    ASSERT_TRUE(waitUntil([&] { return card.isVisible(); }));
    shown.browser.hide();
    EXPECT_FALSE(card.isVisible());
}

TEST(ColumnsBrowser, DropsOnAFileRowOfADeeperColumnGoIntoThatColumnsFolder)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a/b/file.txt"));
    tree.writeFile(QStringLiteral("source/moved.txt"), "m");
    ShownBrowser shown(tree.path());
    shown.click(0, QStringLiteral("a"));
    shown.click(1, QStringLiteral("b"));
    // A file cannot take a drop, so the point on its row has to stand for the folder its column
    // lists, here "a/b".
    const QPoint fileRow = shown.rowCentre(2, QStringLiteral("file.txt"));

    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(tree.path(QStringLiteral("source/moved.txt"))) });
    QWidget *viewport = shown.browser.columnView(2)->viewport();
    // The enter event goes first, as in a real drag, where a widget that has not accepted it gets
    // no drop.
    QDragEnterEvent enter(fileRow, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(fileRow), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("a/b/moved.txt")); }));
    // With both actions offered and no modifier held, the drop moves the file instead of copying
    // it.
    EXPECT_FALSE(tree.exists(QStringLiteral("source/moved.txt")));
    // The root is the pane's own folder, where the file would land if the column's level were
    // ignored.
    EXPECT_FALSE(tree.exists(QStringLiteral("moved.txt")));
}

TEST(ColumnsBrowser, DraggingOneOfSeveralSelectedRowsOffersOnlyItsURL)
{
    TempTree tree;
    for (const char *name : { "one.txt", "two.txt", "three.txt" })
        tree.writeFile(QString::fromUtf8(name));
    ShownBrowser shown(tree.path());
    QList<QList<QUrl>> dragged;
    // Takes the place of the real drag, which would run its own event loop until a drop. The
    // runner is handed the MIME data and has to delete it.
    shown.browser.setDragRunner([&dragged](QWidget *, QMimeData *data) {
        dragged << data->urls();
        delete data;
    });
    shown.click(0, QStringLiteral("one.txt"));
    // Control adds the row to the selection, where a plain click would replace it.
    shown.click(0, QStringLiteral("two.txt"), Qt::ControlModifier);
    shown.click(0, QStringLiteral("three.txt"), Qt::ControlModifier);
    ASSERT_EQ(shown.pane.selection().size(), 3);

    QWidget *viewport = shown.browser.columnView(0)->viewport();
    const QPoint from = shown.rowCentre(0, QStringLiteral("two.txt"));
    // Goes past the platform's drag distance, since a shorter move still counts as a click: with a
    // distance of 10 the pointer travels 20.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 10, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A move changes no button, so the first is NoButton; the second says that the left one is
    // held, which sets a drag apart from hovering.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged[0], QList<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("two.txt"))) });
    // Pressing a selected row without a modifier and dragging it leaves all three rows selected,
    // even though one URL was offered.
    EXPECT_EQ(shown.pane.selection().size(), 3);
}

TEST(ColumnsBrowser, TheContextMenuOfARowAppliesToTheSelectionItBelongsTo)
{
    TempTree tree;
    for (const char *name : { "one.txt", "two.txt", "three.txt" })
        tree.writeFile(QString::fromUtf8(name));
    QList<QSet<QUrl>> asked;
    // The builder adds no entries and just records the targets it is asked about, once for each
    // menu.
    ShownBrowser shown(tree.path(), [&asked](QMenu &, const QSet<QUrl> &targets) { asked << targets; });
    shown.click(0, QStringLiteral("one.txt"));
    shown.click(0, QStringLiteral("two.txt"), Qt::ControlModifier);
    const auto rightClick = [&](const QString &name) {
        const QPoint at = shown.rowCentre(0, name);
        QWidget *viewport = shown.browser.columnView(0)->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &event);
    };
    rightClick(QStringLiteral("two.txt"));
    rightClick(QStringLiteral("three.txt"));
    ASSERT_EQ(asked.size(), 2);
    const QUrl one = QUrl::fromLocalFile(tree.path(QStringLiteral("one.txt")));
    const QUrl two = QUrl::fromLocalFile(tree.path(QStringLiteral("two.txt")));
    // "two.txt" is part of the selection, so its menu covers both selected rows. "three.txt" lies
    // outside it, so its menu covers that row alone.
    EXPECT_EQ(asked[0], (QSet<QUrl> { one, two }));
    EXPECT_EQ(asked[1], QSet<QUrl> { QUrl::fromLocalFile(tree.path(QStringLiteral("three.txt"))) });
    // Both right clicks returned with their menus built, so the menus do not block; they are
    // children of the browser and are closed before it is destroyed.
    for (QMenu *menu : shown.browser.findChildren<QMenu *>())
        menu->close();
}
