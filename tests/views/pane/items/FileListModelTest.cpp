/*
 * Checks the table model that presents a pane's items: what its cells say, and which signals it
 * sends when the pane's listing changes. Each test fills a temporary tree, waits until the pane
 * lists a folder of it, and only then builds the model, so the rows start from a known state.
 * Later changes go in through the pane or through the model's own sort, and the tests look at both
 * the resulting row names and the counts of the signal spies. Qt's model tester runs along with
 * fatal reporting, so a signal that breaks the model contract ends the run.
 */
#include "views/pane/items/FileListModel.h"

#include "views/pane/PaneViewFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the names through index() and data(), as a view does, so a wrong row mapping is noticed
// even when the pane's own items are right.
QStringList rowNames(const FileListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, FileListModel::nameColumn).data().toString();
    return names;
}

// Counts how the model announced its changes.
struct Announcements {
    // The spies count from construction on, so this must be made after the model and before the
    // change under test.
    explicit Announcements(FileListModel &model)
        : resets(&model, &QAbstractItemModel::modelReset)
        , inserts(&model, &QAbstractItemModel::rowsInserted)
        , removals(&model, &QAbstractItemModel::rowsRemoved)
        , changes(&model, &QAbstractItemModel::dataChanged)
        , layouts(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    int total() const { return resets.size() + inserts.size() + removals.size() + changes.size() + layouts.size(); }
    // Lets a test count one step on its own after earlier steps have already sent signals.
    void clear()
    {
        for (QSignalSpy *spy : { &resets, &inserts, &removals, &changes, &layouts })
            spy->clear();
    }
    QSignalSpy resets, inserts, removals, changes, layouts;
};

} // namespace

TEST(FileListModel, ColumnsShowNameDateTypeAndSizeWithADashForFoldersAndLinks)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("docs"));
    tree.writeFile(QStringLiteral("notes.txt"), QByteArray(1500, 'x'));
    // The target has 1500 bytes, yet the link's size cell must hold the dash: the entry itself
    // decides, not what it points to.
    tree.makeLink(QStringLiteral("link.txt"), tree.path(QStringLiteral("notes.txt")));
    // Also an empty file, so a size of zero is checked to differ from the dash.
    tree.writeFile(QStringLiteral("<b>x<i>y"), "");
    PaneViewModel pane;
    ASSERT_TRUE(showFolder(pane, tree.path(), 4));
    FileListModel model(pane);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date modified"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Size"));
    ASSERT_EQ(rowNames(model), itemNames(pane.items()));
    EXPECT_EQ(rowNames(model).first(), QStringLiteral("docs")); // folders first

    const QString emDash = QString(QChar(0x2014));
    for (int row = 0; row < model.rowCount(); ++row) {
        const FileItem &item = model.item(row);
        const QString size = model.index(row, FileListModel::sizeColumn).data().toString();
        if (item.isDirectory || item.isSymbolicLink)
            EXPECT_EQ(size, emDash) << item.name.toStdString();
        else
            EXPECT_NE(size, emDash) << item.name.toStdString();
        EXPECT_EQ(model.index(row, FileListModel::typeColumn).data().toString(), item.kindDescription());
        EXPECT_EQ(model.index(row, FileListModel::dateModifiedColumn).data().toString(),
            FileListModel::dateText(item.dateModified));
    }
    // A name that looks like markup is carried as the characters it has.
    EXPECT_TRUE(rowNames(model).contains(QStringLiteral("<b>x<i>y")));
    // Only the year is pinned: for a day in March it is the same in every time zone, and the rest
    // of the format stays open.
    EXPECT_TRUE(
        FileListModel::dateText(QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC)).contains(QStringLiteral("2024")));
}

TEST(FileListModel, RelistingAnnouncesOnlyWhatChanged)
{
    TempTree tree;
    for (const char *name : { "b.txt", "d.txt", "f.txt" })
        tree.writeFile(QString::fromLatin1(name), "1");
    PaneViewModel pane;
    ASSERT_TRUE(showFolder(pane, tree.path(), 3));
    FileListModel model(pane);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Announcements seen(model);

    // Nothing changed on disk: nothing announced.
    const qint64 revision = pane.contentsRevision();
    // The revision has to grow even though the listing is the same. Waiting for that shows the
    // reload is through; a zero count taken earlier would prove nothing.
    pane.reload();
    ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > revision; }));
    EXPECT_EQ(seen.total(), 0);

    // Two new entries and one gone: insertions and a removal, never a reset.
    tree.writeFile(QStringLiteral("a.txt"), "1");
    tree.writeFile(QStringLiteral("e.txt"), "1");
    QFile::remove(tree.path(QStringLiteral("d.txt")));
    pane.reload();
    ASSERT_TRUE(waitUntil([&] { return pane.items().size() == 4; }));
    EXPECT_EQ(rowNames(model), (QStringList { "a.txt", "b.txt", "e.txt", "f.txt" }));
    EXPECT_EQ(seen.resets.size(), 0);
    // From b, d, f to a, b, e, f: a.txt goes in before b.txt, and e.txt between b.txt and f.txt.
    // The new rows are not neighbours, so one insertion cannot cover both.
    EXPECT_EQ(seen.inserts.size(), 2);
    EXPECT_EQ(seen.removals.size(), 1);

    // A file that grew: one row changed in place.
    seen.clear();
    // The size goes from 1 to 5 bytes, so the file differs even if its time stamp happens to stay
    // the same.
    tree.writeFile(QStringLiteral("b.txt"), "grown");
    pane.reload();
    ASSERT_TRUE(waitUntil([&] { return seen.changes.size() == 1; }));
    // Arguments 0 and 1 are the top left and bottom right of the changed range; both on row 1
    // means b.txt alone, second in a, b, e, f.
    EXPECT_EQ(seen.changes.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(seen.changes.first().at(1).toModelIndex().row(), 1);
    EXPECT_EQ(seen.resets.size() + seen.inserts.size() + seen.removals.size(), 0);
    EXPECT_EQ(model.item(1).size, 5);
}

TEST(FileListModel, HeaderSortGoesThroughThePaneAndKeepsFoldersFirst)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("zeta"));
    tree.makeFolder(QStringLiteral("alpha"));
    // The sizes 10, 3000 and 500 give the order b, c, a downwards and a, c, b upwards. Neither
    // matches the names sorted up or down, so a sort by the wrong column fails.
    tree.writeFile(QStringLiteral("a-small.bin"), QByteArray(10, 'x'));
    tree.writeFile(QStringLiteral("b-big.bin"), QByteArray(3000, 'x'));
    tree.writeFile(QStringLiteral("c-medium.bin"), QByteArray(500, 'x'));
    PaneViewModel pane;
    ASSERT_TRUE(showFolder(pane, tree.path(), 5));
    FileListModel model(pane);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Announcements seen(model);

    // Indexes held across a re-sort (a view's current row) move with their items.
    std::vector<QPersistentModelIndex> held;
    // Held in the size column rather than the first, so an index that loses its column during the
    // re-sort is noticed.
    for (int row = 0; row < model.rowCount(); ++row)
        held.emplace_back(model.index(row, FileListModel::sizeColumn));
    const QStringList namesBefore = rowNames(model);
    // Looks up the name at the row each index has now. While the indexes follow their items, the
    // result equals namesBefore whatever order the rows are in.
    const auto heldNames = [&] {
        QStringList names;
        for (const QPersistentModelIndex &index : held)
            names << model.index(index.row(), FileListModel::nameColumn).data().toString();
        return names;
    };

    // The pane takes the order at once and sorts off this thread; the rows follow.
    model.sort(FileListModel::sizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(pane.sortOrder(), (SortOrder { SortKey { SortField::size, false } }));
    // A sort by size leaves the folders in name order in both directions; only the sort by name
    // further down turns them round to zeta, alpha.
    const QStringList bySizeDown { "alpha", "zeta", "b-big.bin", "c-medium.bin", "a-small.bin" };
    ASSERT_TRUE(waitUntil([&] { return rowNames(model) == bySizeDown; }));
    // A re-sort moves rows without a reset, so selection and scrolling survive it.
    EXPECT_EQ(seen.resets.size(), 0);
    EXPECT_EQ(seen.layouts.size(), 1);
    EXPECT_EQ(heldNames(), namesBefore);
    EXPECT_EQ(held.front().column(), FileListModel::sizeColumn);

    model.sort(FileListModel::sizeColumn, Qt::AscendingOrder);
    ASSERT_TRUE(waitUntil([&] {
        return rowNames(model) == QStringList { "alpha", "zeta", "a-small.bin", "c-medium.bin", "b-big.bin" };
    }));
    model.sort(FileListModel::nameColumn, Qt::DescendingOrder);
    ASSERT_TRUE(waitUntil([&] {
        return rowNames(model) == QStringList { "zeta", "alpha", "c-medium.bin", "b-big.bin", "a-small.bin" };
    }));
    // The same indexes have now been carried through three sorts, so an error in any one of them
    // would show here.
    EXPECT_EQ(heldNames(), namesBefore);
    EXPECT_EQ(seen.resets.size(), 0);
}

TEST(FileListModel, AnotherFolderReplacesTheRowsAtOnce)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("one/a.txt"));
    tree.writeFile(QStringLiteral("two/b.txt"));
    tree.writeFile(QStringLiteral("two/c.txt"));
    PaneViewModel pane;
    ASSERT_TRUE(showFolder(pane, tree.path(QStringLiteral("one")), 1));
    FileListModel model(pane);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Announcements seen(model);
    ASSERT_TRUE(showFolder(pane, tree.path(QStringLiteral("two")), 2));
    EXPECT_EQ(rowNames(model), (QStringList { "b.txt", "c.txt" }));
    // With no insertions or removals, the single reset must itself have brought in both new rows.
    EXPECT_EQ(seen.resets.size(), 1);
    EXPECT_EQ(seen.inserts.size() + seen.removals.size(), 0);
}

// A large folder's first entries, then its whole listing: the rows shown first are carried to
// their places among the rest in one layout change, an index held on one of them (a view's
// current row) moving with it, instead of thousands of insertions.
TEST(FileListModel, TheWholeListingAfterTheFirstEntriesMovesTheirRowsInOneChange)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("small/a.txt"));
    // More than the 1024 entries shown first, so the listing cannot be complete at the first step.
    for (int i = 0; i < 2500; ++i)
        tree.writeFile(QStringLiteral("large/item %1.txt").arg(i));
    PaneViewModel pane;
    ASSERT_TRUE(showFolder(pane, tree.path(QStringLiteral("small")), 1));
    // Zero, so that showing the first entries does not hang on the large folder taking long to
    // read.
    pane.setEntriesSoFarDelay(std::chrono::milliseconds(0));
    FileListModel model(pane);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Announcements seen(model);
    QPersistentModelIndex held;
    QString heldName;
    // Connected after the model is built: Qt calls the slots of a signal in the order of
    // connection, so a model that listens from construction on has its new rows before this reads
    // them.
    QObject::connect(&pane, &PaneViewModel::itemsChanged, [&] {
        // The notice for the whole listing is passed over, so `held` keeps the index taken on the
        // first entries and the model has to move it.
        if (!pane.showsEntriesSoFar())
            return;
        EXPECT_EQ(model.rowCount(), 1024);
        // A row below 1024; its name is kept beside it because the row number may change once the
        // rest is sorted in.
        held = model.index(700, FileListModel::sizeColumn);
        heldName = model.item(700).name;
    });
    ASSERT_TRUE(showFolder(pane, tree.path(QStringLiteral("large")), 2500));
    EXPECT_EQ(rowNames(model), itemNames(pane.items()));
    EXPECT_EQ(seen.resets.size(), 1) << "the first entries replace the small folder's row";
    EXPECT_EQ(seen.layouts.size(), 1);
    EXPECT_EQ(seen.inserts.size() + seen.removals.size() + seen.changes.size(), 0);
    // A default-made index is invalid, so this also fails if the first entries were never shown on
    // their own.
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.column(), FileListModel::sizeColumn);
    EXPECT_EQ(model.item(held.row()).name, heldName);
}
