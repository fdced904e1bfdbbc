/*
 * Reads real folders in a temporary tree through LocalFolderListing::read and checks its three
 * outcomes: items without an error text, an error text without items, and a stopped read with
 * neither. The names are sorted before they are compared, so the tests do not depend on the order
 * in which entries arrive.
 */
#include "pane/LocalFolderListing.h"

#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

QStringList sortedNames(const LocalFolderListing &listing)
{
    QStringList names = itemNames(listing.items);
    names.sort();
    return names;
}

} // namespace

TEST(LocalFolderListing, ReadsOneLevelWithTheEntriesValues)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("notes.txt"), "hello");
    // Gives the tree the folder sub as well; deep.txt lies one level further down and must not be
    // listed.
    tree.writeFile(QStringLiteral("sub/deep.txt"), "deep");
    tree.writeFile(QStringLiteral(".hidden"), "h");
    tree.makeLink(QStringLiteral("toSub"), QStringLiteral("sub"));
    // The target is never created, yet the link itself must still appear in the listing.
    tree.makeLink(QStringLiteral("dangling"), QStringLiteral("gone"));

    const LocalFolderListing visible = LocalFolderListing::read(tree.path(), false);
    EXPECT_FALSE(visible.errorText);
    EXPECT_EQ(sortedNames(visible), QStringList({ "dangling", "notes.txt", "sub", "toSub" }));
    for (const FileItem &item : visible.items) {
        // Every record equals the one built on its own from the file system.
        EXPECT_EQ(item, FileItem::local(tree.path(item.name))) << item.name.toStdString();
    }

    const LocalFolderListing all = LocalFolderListing::read(tree.path(), true);
    EXPECT_EQ(sortedNames(all), QStringList({ ".hidden", "dangling", "notes.txt", "sub", "toSub" }));
}

TEST(LocalFolderListing, LinksThroughALinkedFolderResolveFully)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("real/inner"));
    tree.makeLink(QStringLiteral("real/toInner"), QStringLiteral("inner"));
    tree.makeLink(QStringLiteral("alias"), QStringLiteral("real"));
    const LocalFolderListing listing = LocalFolderListing::read(tree.path(QStringLiteral("alias")), false);
    ASSERT_EQ(listing.items.size(), 2);
    for (const FileItem &item : listing.items) {
        if (item.name == QLatin1String("toInner")) {
            // The relative target inner belongs to real, not to alias. The tree's own path is made
            // canonical too, as the temporary folder may itself lie behind a link.
            EXPECT_EQ(item.symlinkTargetPath(), QDir(tree.path()).canonicalPath() + QStringLiteral("/real/inner"));
            EXPECT_TRUE(item.isBrowsableFolder());
        }
    }
}

TEST(LocalFolderListing, UnreadableFolderGivesTheSystemsTextAndNoItems)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("plain.txt"), "x");
    const struct {
        QString folder;
        int error;
    } cases[] = {
        { tree.path(QStringLiteral("missing")), ENOENT },
        { file, ENOTDIR },
    };
    for (const auto &c : cases) {
        const LocalFolderListing listing = LocalFolderListing::read(c.folder, false);
        EXPECT_TRUE(listing.items.isEmpty());
        ASSERT_TRUE(listing.errorText);
        // The expected text comes from strerror for ENOENT or ENOTDIR, so the check does not
        // depend on the system's language.
        EXPECT_TRUE(listing.errorText->contains(QString::fromLocal8Bit(std::strerror(c.error))))
            << listing.errorText->toStdString();
        EXPECT_TRUE(listing.errorText->contains(c.folder));
    }
}

TEST(LocalFolderListing, StopsWhenAsked)
{
    TempTree tree;
    for (int i = 0; i < 2000; ++i)
        tree.writeFile(QStringLiteral("f%1").arg(i));
    std::atomic<int> asked = 0;
    // The callback answers false on the first call and true from the second on, so the read is
    // stopped after it has begun.
    const LocalFolderListing listing = LocalFolderListing::read(tree.path(), false, [&] { return ++asked >= 2; });
    EXPECT_GE(asked, 2);
    EXPECT_TRUE(listing.items.isEmpty());
    EXPECT_FALSE(listing.errorText);

    // The same folder read without a stop gives all 2000 entries, so the empty list above came
    // from stopping.
    const LocalFolderListing complete = LocalFolderListing::read(tree.path(), false, [] { return false; });
    EXPECT_EQ(complete.items.size(), 2000);
}
