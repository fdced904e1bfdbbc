#include "views/pane/items/PaneListView.h"

#include "core/FileTagStore.h"
#include "views/pane/items/FileListModel.h"

#include "views/pane/PaneViewFixture.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

QPoint rowCentre(const PaneListView &view, int row)
{
    return view.visualRect(view.model()->index(row, 0)).center();
}

} // namespace

// A pane over a folder of the test's own, and a list view of it shown once the folder is listed.
class PaneListViewTest : public ::testing::Test {
protected:
    // Waits until the pane lists `count` items of the tree, then shows the view `width` wide.
    bool showView(qsizetype count, int width = 600)
    {
        if (!showFolder(pane, tree.path(), count))
            return false;
        view = std::make_unique<PaneListView>(pane, tags);
        view->resize(width, 400);
        view->show();
        return true;
    }

    TempTree tree;
    PaneViewModel pane;
    FileTagStore tags;
    std::unique_ptr<PaneListView> view;
};

TEST_F(PaneListViewTest, SelectionFollowsThePaneAndThePaneFollowsTheTable)
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        tree.writeFile(QString::fromLatin1(name), "x");
    ASSERT_TRUE(showView(4));

    // The pane selects (as an operation does): the table shows it.
    pane.setSelection({ fileURL(tree.path("b.txt")), fileURL(tree.path("d.txt")) });
    EXPECT_EQ(view->selectedURLs(), pane.selection());

    // The user clicks and Ctrl-clicks rows: the pane's selection follows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(*view, 0));
    EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(tree.path("a.txt")) });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 2));
    EXPECT_EQ(pane.selection(), (QSet<QUrl> { fileURL(tree.path("a.txt")), fileURL(tree.path("c.txt")) }));

    // A selected file that disappears leaves both selections; the others stay selected.
    QFile::remove(tree.path("a.txt"));
    pane.reload();
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 3; }));
    EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(tree.path("c.txt")) });
    EXPECT_EQ(view->selectedURLs(), pane.selection());

    // A re-sort keeps the same items selected at their new rows.
    pane.setSortOrder({ SortKey { SortField::name, false } });
    ASSERT_TRUE(waitUntil([&] { return view->model()->index(0, 0).data().toString() == QStringLiteral("d.txt"); }));
    EXPECT_EQ(view->selectedURLs(), pane.selection());
    pane.setSelection({});
    EXPECT_TRUE(view->selectedURLs().isEmpty());
}

// Select all from the list (the Edit menu's slot) and from the pane (the key): one range in the
// table either way, every item in the pane; a Ctrl-click then takes one row out of both.
TEST_F(PaneListViewTest, SelectAllIsOneRangeAndReachesThePane)
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" })
        tree.writeFile(QString::fromLatin1(name), "x");
    ASSERT_TRUE(showView(5));
    QSet<QUrl> all;
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt" })
        all.insert(fileURL(tree.path(QString::fromLatin1(name))));

    view->selectAll();
    EXPECT_EQ(pane.selection(), all);
    EXPECT_EQ(view->selectionModel()->selection().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 5);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 2));
    all.remove(fileURL(tree.path("c.txt")));
    EXPECT_EQ(pane.selection(), all);
    EXPECT_EQ(view->selectedURLs(), all);

    pane.setSelection({});
    pane.selectAll();
    EXPECT_EQ(view->selectionModel()->selection().size(), 1);
    EXPECT_EQ(view->selectedURLs(), pane.selection());
    EXPECT_EQ(pane.selection().size(), 5);
}

TEST_F(PaneListViewTest, DoubleClickWithSeveralSelectedOpensTheFirstInListingOrder)
{
    tree.makeFolder(QStringLiteral("alpha"));
    tree.makeFolder(QStringLiteral("beta"));
    tree.makeFolder(QStringLiteral("gamma"));
    ASSERT_TRUE(showView(3));

    // gamma, then beta with Ctrl: the selection holds both, the listing has beta first. Clicking
    // twice on gamma would make it the only selection, so the view's double-click is raised on it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(*view, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 1));
    ASSERT_EQ(pane.selection().size(), 2);
    Q_EMIT view->doubleClicked(view->model()->index(2, 0));
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(tree.path("beta")); }));

    // Return opens the same way.
    pane.goBack();
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 3; }));
    pane.setSelection({ fileURL(tree.path("gamma")), fileURL(tree.path("alpha")) });
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return pane.currentURL() == fileURL(tree.path("alpha")); }));
}

// A folder just opened has no current row: the first key already goes where it says.
TEST_F(PaneListViewTest, HomeAndEndInAFolderJustOpenedGoToTheFirstAndLastItem)
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        tree.writeFile(QString::fromLatin1(name), "x");
    const struct {
        Qt::Key key;
        const char *selected;
    } cases[] = { { Qt::Key_End, "d.txt" }, { Qt::Key_Home, "a.txt" }, { Qt::Key_Down, "a.txt" } };
    for (const auto &each : cases) {
        ASSERT_TRUE(showView(4));
        ASSERT_FALSE(view->currentIndex().isValid());
        QTest::keyClick(view.get(), each.key);
        EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(tree.path(QString::fromLatin1(each.selected))) })
            << "key " << each.key;
    }
    // Once there, End stays on the last item and Home goes back to the first.
    QTest::keyClick(view.get(), Qt::Key_End);
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(tree.path("d.txt")) });
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(pane.selection(), QSet<QUrl> { fileURL(tree.path("a.txt")) });
}

// A pane narrower than the ideal widths narrows the date, kind and size columns before the size
// column would be cut off at the edge; a wider one gives them back, a width the user dragged too.
TEST_F(PaneListViewTest, ColumnsNarrowToFitBeforeTheSizeColumnIsCutOff)
{
    tree.writeFile(QStringLiteral("a.bin"), QByteArray(2000, 'x'));
    ASSERT_TRUE(showView(1, 800));
    QHeaderView *header = view->header();
    const auto widths = [&] {
        return std::array { header->sectionSize(FileListModel::dateModifiedColumn),
            header->sectionSize(FileListModel::typeColumn), header->sectionSize(FileListModel::sizeColumn) };
    };
    const auto sizeColumnEnd = [&] {
        return header->sectionViewportPosition(FileListModel::sizeColumn)
            + header->sectionSize(FileListModel::sizeColumn);
    };
    const struct {
        int viewportWidth;
        std::array<int, 3> widths;
    } cases[] = {
        { 500, { 150, 90, 80 } }, // ideal, the name column at its minimum
        { 490, { 140, 90, 80 } }, { 470, { 130, 80, 80 } }, { 445, { 130, 70, 65 } },
        { 440, { 130, 70, 60 } }, // every column at its minimum
    };
    for (const auto &each : cases) {
        view->resize(each.viewportWidth + view->width() - view->viewport()->width(), 400);
        ASSERT_EQ(view->viewport()->width(), each.viewportWidth);
        EXPECT_EQ(widths(), each.widths) << each.viewportWidth;
        EXPECT_LE(sizeColumnEnd(), view->viewport()->width()) << each.viewportWidth;
        EXPECT_GE(header->sectionSize(FileListModel::nameColumn), PaneListView::nameMinimumWidth);
    }
    view->resize(800, 400);
    EXPECT_EQ(widths(), (std::array { 150, 90, 80 }));

    // Dragged wider by the user: narrowed when the pane is, that width again when it widens.
    header->resizeSection(FileListModel::typeColumn, 120);
    view->resize(470 + view->width() - view->viewport()->width(), 400);
    EXPECT_LE(sizeColumnEnd(), view->viewport()->width());
    view->resize(800, 400);
    EXPECT_EQ(widths(), (std::array { 150, 120, 80 }));
}

// The columns fill the viewport beside the vertical scroll bar: rows arriving in a shown list, a
// narrower pane and a folder of a few rows again never scroll sideways, and the columns end at the
// viewport's edge. A list just wide enough for the minimums (447 px: 440 and a margin, less than
// the scroll bar) takes the scroll bar's width from the name column.
TEST_F(PaneListViewTest, ColumnsFitBesideTheVerticalScrollBarWithoutScrollingSideways)
{
    const QString few = tree.makeFolder(QStringLiteral("few"));
    tree.writeFile(QStringLiteral("few/a.txt"), "x");
    tree.writeFile(QStringLiteral("few/b.txt"), "x");
    const QString many = tree.makeFolder(QStringLiteral("many"));
    for (int k = 0; k < 200; ++k)
        tree.writeFile(QStringLiteral("many/file %1.txt").arg(k), "x");
    ASSERT_TRUE(showFolder(pane, few, 2));
    view = std::make_unique<PaneListView>(pane, tags);
    view->resize(600, 400);
    view->show();
    QHeaderView *header = view->header();
    const auto fitted = [&](bool scrolls) {
        return waitUntil([&] {
            return view->verticalScrollBar()->isVisible() == scrolls && view->horizontalScrollBar()->maximum() == 0
                && header->length() == view->viewport()->width();
        });
    };
    EXPECT_TRUE(fitted(false));

    ASSERT_TRUE(showFolder(pane, many, 200));
    EXPECT_TRUE(fitted(true)) << header->length() << " in " << view->viewport()->width();
    // 505: wide enough for the ideal widths only while the scroll bar is hidden.
    for (const int width : { 505, 447 }) {
        view->resize(width, 400);
        EXPECT_TRUE(fitted(true)) << width << ": " << header->length() << " in " << view->viewport()->width();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << width;
    }
    // The other columns at their minimums first; the name column gives up only the rest.
    EXPECT_EQ(header->sectionSize(FileListModel::sizeColumn), 60);
    EXPECT_EQ(header->sectionSize(FileListModel::nameColumn), 180 - (440 - view->viewport()->width()));

    ASSERT_TRUE(showFolder(pane, few, 2));
    EXPECT_TRUE(fitted(false)) << header->length() << " in " << view->viewport()->width();
    EXPECT_EQ(header->sectionSize(FileListModel::nameColumn), 180);
    view->resize(505, 400);
    EXPECT_TRUE(fitted(false)) << header->length() << " in " << view->viewport()->width();
    EXPECT_EQ(header->sectionSize(FileListModel::dateModifiedColumn), 150);
}

// A header click re-sorts through the pane off the GUI thread; the rows move with their items, so
// the selected items stay selected and the current item stays current, select all included.
TEST_F(PaneListViewTest, HeaderSortKeepsTheSelectionAndTheCurrentItem)
{
    tree.writeFile(QStringLiteral("a.bin"), QByteArray(30, 'x'));
    tree.writeFile(QStringLiteral("b.bin"), QByteArray(10, 'x'));
    tree.writeFile(QStringLiteral("c.bin"), QByteArray(20, 'x'));
    tree.writeFile(QStringLiteral("d.bin"), QByteArray(40, 'x'));
    ASSERT_TRUE(showView(4, 800));
    const auto rowNamesShown = [&] {
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, FileListModel::nameColumn).data().toString();
        return names;
    };
    const auto currentName = [&] { return view->currentIndex().siblingAtColumn(0).data().toString(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(*view, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*view, 2));
    const QSet<QUrl> selected { fileURL(tree.path("a.bin")), fileURL(tree.path("c.bin")) };
    ASSERT_EQ(pane.selection(), selected);
    ASSERT_EQ(currentName(), QStringLiteral("c.bin"));

    QHeaderView *header = view->header();
    const QPoint sizeHeader(header->sectionViewportPosition(FileListModel::sizeColumn) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
    ASSERT_TRUE(waitUntil([&] { return rowNamesShown() == QStringList({ "b.bin", "c.bin", "a.bin", "d.bin" }); }));
    EXPECT_EQ(currentName(), QStringLiteral("c.bin"));
    EXPECT_EQ(pane.selection(), selected);
    EXPECT_EQ(view->selectedURLs(), selected);
    const QList<QModelIndex> rows = view->selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), 2);

    // Every row selected, then the other direction: still every row, as one range.
    view->selectAll();
    ASSERT_TRUE(pane.selectsAll());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeHeader);
    ASSERT_TRUE(waitUntil([&] { return rowNamesShown() == QStringList({ "d.bin", "a.bin", "c.bin", "b.bin" }); }));
    EXPECT_TRUE(pane.selectsAll());
    ASSERT_EQ(view->selectionModel()->selection().size(), 1);
    EXPECT_EQ(view->selectionModel()->selection().first().height(), 4);
    EXPECT_EQ(currentName(), QStringLiteral("c.bin"));
}

// A re-sort leaves the rows' layout as it was (only their contents move); whatever else changes
// lays them out again. After each change every row is hit where it is drawn, in the pane's order.
TEST_F(PaneListViewTest, RowsAreWhereTheyAreDrawnAfterReSortsRenamesAndAnotherFolder)
{
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        tree.writeFile(QString::fromLatin1(name), "x");
    TempTree other;
    for (const char *name : { "d.txt", "e.txt", "f.txt" })
        other.writeFile(QString::fromLatin1(name), "x");
    ASSERT_TRUE(showView(3));
    const auto namesAsHit = [&] {
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex hit = view->indexAt(rowCentre(*view, row));
            names << (hit.isValid() ? hit.siblingAtColumn(0).data().toString() : QStringLiteral("(none)"));
        }
        return names;
    };

    pane.setSortOrder({ SortKey { SortField::name, false } });
    EXPECT_TRUE(waitUntil([&] {
        return namesAsHit() == QStringList({ "c.txt", "b.txt", "a.txt" });
    })) << namesAsHit().join(u',').toStdString();

    // One row goes and another comes in one relisting: as many rows as before.
    ASSERT_TRUE(QFile::rename(tree.path("b.txt"), tree.path("z.txt")));
    pane.reload();
    EXPECT_TRUE(waitUntil([&] {
        return namesAsHit() == QStringList({ "z.txt", "c.txt", "a.txt" });
    })) << namesAsHit().join(u',').toStdString();

    ASSERT_TRUE(showFolder(pane, other.path(), 3));
    EXPECT_TRUE(waitUntil([&] {
        return namesAsHit() == QStringList({ "f.txt", "e.txt", "d.txt" });
    })) << namesAsHit().join(u',').toStdString();

    // A larger font makes taller rows, and a re-sort after it keeps them so.
    const int height = view->visualRect(view->model()->index(0, 0)).height();
    QFont font = view->font();
    font.setPixelSize(3 * height);
    view->setFont(font);
    pane.setSortOrder({ SortKey { SortField::name, true } });
    EXPECT_TRUE(waitUntil([&] {
        return namesAsHit() == QStringList({ "d.txt", "e.txt", "f.txt" });
    })) << namesAsHit().join(u',').toStdString();
    EXPECT_GT(view->visualRect(view->model()->index(0, 0)).height(), height);
}

TEST_F(PaneListViewTest, HeaderShowsThePaneOrderAndColumnsKeepTheirWidths)
{
    tree.makeFolder(QStringLiteral("folder"));
    tree.writeFile(QStringLiteral("a.bin"), QByteArray(9, 'x'));
    tree.writeFile(QStringLiteral("b.bin"), QByteArray(90, 'x'));
    ASSERT_TRUE(showView(3, 800));
    QHeaderView *header = view->header();
    EXPECT_EQ(header->sectionSize(FileListModel::dateModifiedColumn), PaneListView::dateIdealWidth);
    EXPECT_EQ(header->sectionSize(FileListModel::typeColumn), PaneListView::typeIdealWidth);
    EXPECT_EQ(header->sectionSize(FileListModel::sizeColumn), PaneListView::sizeIdealWidth);
    EXPECT_GE(header->sectionSize(FileListModel::nameColumn), PaneListView::nameMinimumWidth);

    // A click on "Size" sorts by size through the pane; folders stay first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(FileListModel::sizeColumn) + 10, header->height() / 2));
    ASSERT_FALSE(pane.sortOrder().isEmpty());
    EXPECT_EQ(pane.sortOrder().first().field, SortField::size);
    EXPECT_EQ(itemNames(pane.items()).first(), QStringLiteral("folder"));
    EXPECT_EQ(header->sortIndicatorSection(), FileListModel::sizeColumn);

    // An order set by the pane shows in the header.
    pane.setSortOrder({ SortKey { SortField::dateModified, false } });
    EXPECT_EQ(header->sortIndicatorSection(), FileListModel::dateModifiedColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Narrower than the minimums: the name column keeps 180 and the others cannot be squeezed.
    view->resize(300, 400);
    EXPECT_GE(header->sectionSize(FileListModel::nameColumn), PaneListView::nameMinimumWidth);
    header->resizeSection(FileListModel::typeColumn, 20);
    EXPECT_EQ(header->sectionSize(FileListModel::typeColumn), PaneListView::typeMinimumWidth);
}
