/*
 * Sorts lists of file entries and checks the result by name: folders and links to folders come
 * first, and inside each group names compare without regard to case and with digit runs read as
 * numbers. The first test builds real entries on disk, because whether a link leads to a folder
 * can only be told there; the second uses remote entries that need no server. Both run the copying
 * sort, the in-place sort and the comparison they should agree with.
 */
#include "core/URLNameOrder.h"

#include "core/FileItem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

FileItem remoteItem(const QString &path, bool isDirectory)
{
    // The name is the last part of the path, so "/b/Same" and "/a/same" give names that differ
    // only in case.
    const QUrl url(QStringLiteral("sftp://u@host") + path);
    return FileItem::remote(url, url.fileName(), isDirectory, false, 0, FileItem::distantPast(), std::nullopt);
}

} // namespace

TEST(FolderFirstNameOrder, RealEntriesSortFoldersAndLinksToFoldersFirstThenByNumericName)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("img10.png"));
    tree.writeFile(QStringLiteral("img2.png"));
    tree.writeFile(QStringLiteral("Img1.png"));
    tree.writeFile(QStringLiteral("alpha.txt"));
    tree.writeFile(QStringLiteral("Tool.AppImage"));
    tree.makeFolder(QStringLiteral("Zeta"));
    tree.makeFolder(QStringLiteral("Beta"));
    tree.makeFolder(QStringLiteral("alpha"));
    tree.makeLink(QStringLiteral("linkToZeta"), QStringLiteral("Zeta"));
    tree.makeLink(QStringLiteral("broken"), QStringLiteral("nowhere"));
    tree.makeLink(QStringLiteral("linkToFile"), QStringLiteral("alpha.txt"));

    QList<FileItem> items;
    for (const QString &name : entryNames(tree.path()))
        items << FileItem::local(tree.path(name));
    std::reverse(items.begin(), items.end());
    // Kept apart because the in-place sort further down changes items, while the lookups after it
    // still need the entries.
    const QList<FileItem> input = items;

    // linkToZeta sorts among the folders, but broken and linkToFile stay with the files, as
    // neither leads to a folder. Img1, img2, img10 shows both rules: case is ignored, and 2 comes
    // before 10 although "1" sorts before "2" as text.
    const QStringList expected { "alpha", "Beta", "linkToZeta", "Zeta", "alpha.txt", "broken", "Img1.png", "img2.png",
        "img10.png", "linkToFile", "Tool.AppImage" };
    EXPECT_EQ(itemNames(sortedFileItemsFolderFirst(items)), expected);
    EXPECT_EQ(items, input); // the copying sort leaves its argument alone
    sortFileItemsFolderFirst(items);
    EXPECT_EQ(itemNames(items), expected);

    // The name must be one of those made above, as the found entry is dereferenced directly.
    const auto byName = [&](const char *name) {
        return *std::find_if(input.cbegin(), input.cend(), [&](const FileItem &item) { return item.name == name; });
    };
    EXPECT_TRUE(folderFirstNameOrderedBefore(byName("Zeta"), byName("alpha.txt")));
    EXPECT_FALSE(folderFirstNameOrderedBefore(byName("alpha.txt"), byName("Zeta")));
    EXPECT_TRUE(folderFirstNameOrderedBefore(byName("img2.png"), byName("img10.png")));
    // An entry is not before itself; standard sorts rely on such a strict order.
    EXPECT_FALSE(folderFirstNameOrderedBefore(byName("Zeta"), byName("Zeta")));
}

TEST(FolderFirstNameOrder, EqualNamesKeepTheirOrderAndShortListsStayAsTheyAre)
{
    // Remote links never count as folders; equal names in one group keep the input order.
    const QList<FileItem> sameNames { remoteItem(QStringLiteral("/b/Same"), false),
        remoteItem(QStringLiteral("/a/same"), false), remoteItem(QStringLiteral("/c/same"), true) };
    // The folder moves from third place to first. The two files tie, so /b/Same stays ahead of
    // /a/same, which an order by path would swap.
    const QList<FileItem> sorted = sortedFileItemsFolderFirst(sameNames);
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].path(), QStringLiteral("/c/same"));
    EXPECT_EQ(sorted[1].path(), QStringLiteral("/b/Same"));
    EXPECT_EQ(sorted[2].path(), QStringLiteral("/a/same"));
    // False in both directions is how the comparison says that two entries tie.
    EXPECT_FALSE(folderFirstNameOrderedBefore(sameNames[0], sameNames[1]));
    EXPECT_FALSE(folderFirstNameOrderedBefore(sameNames[1], sameNames[0]));

    QList<FileItem> one { sameNames[0] };
    sortFileItemsFolderFirst(one);
    EXPECT_EQ(one, QList<FileItem> { sameNames[0] });
    QList<FileItem> none;
    sortFileItemsFolderFirst(none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(sortedFileItemsFolderFirst({}).isEmpty());
}
