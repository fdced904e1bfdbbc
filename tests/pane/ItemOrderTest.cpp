#include "pane/ItemOrder.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Sets the modification time of the entry itself (a link's own time, not its target's).
void setModified(const QString &path, time_t seconds)
{
    const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// b/, A/, a10.txt (30 bytes), a9.txt (10), B.txt (30), a link to A and a broken link (a link's size
// is the length of its destination text).
QList<FileItem> sampleItems(const TempTree &tree)
{
    QList<FileItem> items;
    for (const char *name : { "a10.txt", "b", "B.txt", "A", "a9.txt", "toA", "broken" })
        items.append(FileItem::local(tree.path(QString::fromUtf8(name))));
    return items;
}

class ItemOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setModified(tree.makeFolder(QStringLiteral("b")), 4000);
        setModified(tree.makeFolder(QStringLiteral("A")), 500);
        setModified(tree.writeFile(QStringLiteral("a10.txt"), QByteArray(30, 'x')), 3000);
        setModified(tree.writeFile(QStringLiteral("a9.txt"), QByteArray(10, 'x')), 1000);
        setModified(tree.writeFile(QStringLiteral("B.txt"), QByteArray(30, 'x')), 2000);
        setModified(tree.makeLink(QStringLiteral("toA"), QStringLiteral("A")), 100);
        setModified(tree.makeLink(QStringLiteral("broken"), QStringLiteral("missing")), 5000);
    }
    TempTree tree;
};

} // namespace

TEST_F(ItemOrderTest, FoldersFirstThenTheKeys)
{
    const QList<FileItem> items = sampleItems(tree);
    const struct {
        SortOrder order;
        QStringList expected;
    } cases[] = {
        { { { SortField::name, true } }, { "A", "b", "toA", "a9.txt", "a10.txt", "B.txt", "broken" } },
        { { { SortField::name, false } }, { "toA", "b", "A", "broken", "B.txt", "a10.txt", "a9.txt" } },
        // Folders have no size: ties go by name ascending, also under a descending key.
        { { { SortField::size, false } }, { "toA", "A", "b", "a10.txt", "B.txt", "a9.txt", "broken" } },
        { { { SortField::dateModified, false } }, { "b", "A", "toA", "broken", "a10.txt", "B.txt", "a9.txt" } },
        { { { SortField::dateModified, true } }, { "toA", "A", "b", "a9.txt", "B.txt", "a10.txt", "broken" } },
        { { { SortField::kindDescription, true } }, { "A", "b", "toA", "broken", "a9.txt", "a10.txt", "B.txt" } },
        { {}, { "A", "b", "toA", "a9.txt", "a10.txt", "B.txt", "broken" } },
        { { { SortField::kindDescription, true }, { SortField::size, false } },
            { "A", "b", "toA", "broken", "a10.txt", "B.txt", "a9.txt" } },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(itemNames(ItemOrder::sorted(items, c.order)), c.expected);
        // In place: every record moved to its row, none lost or doubled.
        QList<FileItem> own = items;
        ItemOrder::sort(own, c.order);
        EXPECT_EQ(own, ItemOrder::sorted(items, c.order));
        EXPECT_EQ(itemNames(items), QStringList({ "a10.txt", "b", "B.txt", "A", "a9.txt", "toA", "broken" }))
            << "the list it was copied from stays as it was";
    }
}

TEST_F(ItemOrderTest, PrecedesAgreesWithTheSortAndNeverCallsTwoItemsEqual)
{
    // Names the collation finds equal still get a fixed order.
    tree.writeFile(QStringLiteral("Readme"));
    tree.writeFile(QStringLiteral("readme"));
    QList<FileItem> items = sampleItems(tree);
    items << FileItem::local(tree.path(QStringLiteral("readme")))
          << FileItem::local(tree.path(QStringLiteral("Readme")));
    const SortOrder order { { SortField::size, false } };
    const QList<FileItem> sorted = ItemOrder::sorted(items, order);
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(ItemOrder::precedes(sorted[i], sorted[i + 1], order)) << i;
        EXPECT_FALSE(ItemOrder::precedes(sorted[i + 1], sorted[i], order)) << i;
    }
    std::reverse(items.begin(), items.end());
    EXPECT_EQ(ItemOrder::sorted(items, order), sorted);
}

// Where the keys and the collation find two items equal, the order still says which comes first,
// whatever the key's direction: the name by its characters ("Readme" before "readme"), then, for
// one name in two folders (search results), the location.
TEST(ItemOrder, TiesTheCollationLeavesGoByCharactersThenLocation)
{
    const QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const auto item = [&](const char *location) {
        const QUrl url(QString::fromUtf8(location));
        return FileItem::remote(url, url.fileName(), false, false, 7, when, std::nullopt);
    };
    const QList<FileItem> items { item("sftp://h/b/readme"), item("sftp://h/a/readme"), item("sftp://h/b/Readme") };
    const QStringList expected { "sftp://h/b/Readme", "sftp://h/a/readme", "sftp://h/b/readme" };
    for (const SortOrder &order : { SortOrder { { SortField::name, true } }, SortOrder { { SortField::name, false } },
             SortOrder { { SortField::size, false } }, SortOrder {} }) {
        QStringList locations;
        for (const FileItem &sorted : ItemOrder::sorted(items, order))
            locations << sorted.location();
        EXPECT_EQ(locations, expected) << (order.isEmpty() ? -1 : int(order.first().ascending));
    }
}

// A long list is sorted in runs on several threads and merged: the order is the same total order
// as item by item, whatever order the list came in, and every item is there once.
TEST(ItemOrder, LongListsSortedInParallelKeepTheTotalOrder)
{
    QList<FileItem> items;
    const QDateTime when(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 40000; ++i) {
        // Names that collate alike ("Note", "note"), numbers that sort by value, sizes that tie.
        const QString name = QStringLiteral("%1 %2.txt")
                                 .arg(i % 3 == 0 ? QStringLiteral("Note") : QStringLiteral("note"))
                                 .arg((i * 7919) % 40000);
        items << FileItem::remote(QUrl(QStringLiteral("sftp://h/f/%1").arg(i)), name, i % 10 == 0, false, i % 50,
            when.addSecs(i % 97), std::nullopt);
    }
    for (const SortOrder &order :
        { SortOrder { { SortField::name, true } }, SortOrder { { SortField::size, false } } }) {
        const QList<FileItem> sorted = ItemOrder::sorted(items, order);
        ASSERT_EQ(sorted.size(), items.size());
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
            ASSERT_TRUE(ItemOrder::precedes(sorted[i], sorted[i + 1], order)) << i;
        QSet<QString> locations;
        for (const FileItem &item : sorted)
            locations.insert(item.location());
        EXPECT_EQ(locations.size(), items.size());
        QList<FileItem> reversed = items;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(ItemOrder::sorted(reversed, order), sorted);
        QList<FileItem> inPlace = reversed;
        ItemOrder::sort(inPlace, order);
        EXPECT_EQ(inPlace, sorted);
    }
}
