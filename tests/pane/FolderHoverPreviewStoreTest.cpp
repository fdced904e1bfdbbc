/*
 * Checks the store behind folder hover previews: what it presents, when it starts listing and what
 * it keeps cached. beginHover presents a folder at once, and a listing follows after a delay
 * unless the cache already holds that folder for the same hidden flag. Tests that pass 0ms skip
 * that delay, while the one about moving between rows uses the default. Listings finish
 * asynchronously, so contents are read after finished() has held. The last test also checks the
 * short folder read on its own against the full one.
 */
#include "pane/FolderHoverPreviewStore.h"

#include "locations/LocalFolderListing.h"
#include "pane/PaneTimeLimits.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

FileItem itemAt(const TempTree &tree, const QString &relative)
{
    return FileItem::local(tree.path(relative));
}

// Waits until `store` has finished the listing of what it presents.
bool finished(const FolderHoverPreviewStore &store)
{
    // Contents are required as well, so a store that presents nothing does not pass as finished. A
    // folder that cannot be read does pass, since its contents then say it is unavailable.
    return waitUntil([&] { return !store.isLoading() && store.contents(); });
}

void writeFiles(TempTree &tree, const QString &folder, int count)
{
    tree.makeFolder(folder);
    for (int i = 0; i < count; ++i)
        tree.writeFile(folder + QStringLiteral("/entry%1").arg(i));
}

} // namespace

// The limit of eight is tested from both sides: "nine" holds eight files and a subfolder, so one
// entry is left over and hasMore is set, while "eight" fits exactly and has no more. The order
// check compares neighbours as booleans and fails only where a non-folder stands before a folder.
TEST(FolderHoverPreviewStore, PresentsAtOnceLoadingThenAtMostEightEntriesFoldersFirst)
{
    TempTree tree;
    writeFiles(tree, QStringLiteral("nine"), 8);
    tree.makeFolder(QStringLiteral("nine/sub"));
    writeFiles(tree, QStringLiteral("eight"), 8);
    tree.makeFolder(QStringLiteral("empty"));
    FolderHoverPreviewStore store(nullptr, nullptr, 0ms);
    QSignalSpy changed(&store, &FolderHoverPreviewStore::changed);

    const FileItem nine = itemAt(tree, QStringLiteral("nine"));
    store.beginHover(nine, false);
    // These checks run before any wait, so they see the state beginHover itself leaves: the folder
    // presented, still loading, no contents and one change signalled.
    EXPECT_TRUE(store.isPresenting(nine));
    EXPECT_TRUE(store.isLoading());
    EXPECT_FALSE(store.contents());
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(finished(store));
    // Copied out of the store, so the checks below do not depend on what it presents later.
    const FolderHoverPreviewContents nineContents = *store.contents(nine);
    EXPECT_EQ(nineContents.items.size(), 8);
    EXPECT_TRUE(nineContents.hasMore);
    EXPECT_FALSE(nineContents.isUnavailable);
    // The first eight the folder gives, shown folders first: "sub" may or may not be among them.
    for (qsizetype i = 1; i < nineContents.items.size(); ++i)
        EXPECT_TRUE(nineContents.items[i - 1].isBrowsableFolder() >= nineContents.items[i].isBrowsableFolder());

    const FileItem eight = itemAt(tree, QStringLiteral("eight"));
    store.beginHover(eight, false);
    ASSERT_TRUE(finished(store));
    EXPECT_EQ(store.contents()->items.size(), 8);
    EXPECT_FALSE(store.contents()->hasMore);

    const FileItem empty = itemAt(tree, QStringLiteral("empty"));
    store.beginHover(empty, false);
    ASSERT_TRUE(finished(store));
    EXPECT_TRUE(store.contents()->items.isEmpty());
    EXPECT_FALSE(store.contents()->isUnavailable);
    EXPECT_EQ(store.cacheOrder().size(), 3); // the empty folder is cached too

    // A file, a link to a file: nothing presented.
    tree.writeFile(QStringLiteral("file.txt"));
    tree.makeLink(QStringLiteral("toFile"), QStringLiteral("file.txt"));
    // Ended first, so that a folder found presented in the loop could only come from hovering the
    // file or the link.
    store.endHover(empty);
    for (const char *name : { "file.txt", "toFile" }) {
        store.beginHover(itemAt(tree, QString::fromUtf8(name)), false);
        EXPECT_FALSE(store.presentedFolder()) << name;
    }
}

TEST(FolderHoverPreviewStore, MovingOnWithinTheDelayListsOnlyTheLastFolder)
{
    TempTree tree;
    writeFiles(tree, QStringLiteral("A"), 2);
    writeFiles(tree, QStringLiteral("B"), 3);
    // The real delay.
    FolderHoverPreviewStore store;
    QSignalSpy started(&store, &FolderHoverPreviewStore::listingStarted);
    // Both hovers begin without the event loop running in between, so A's delay cannot run out
    // before B takes over. Hence one listing starts, and it is B's.
    store.beginHover(itemAt(tree, QStringLiteral("A")), false);
    store.beginHover(itemAt(tree, QStringLiteral("B")), false);
    ASSERT_TRUE(finished(store));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toUrl(), QUrl::fromLocalFile(tree.path(QStringLiteral("B"))));
    EXPECT_EQ(store.contents()->items.size(), 3);
    EXPECT_EQ(store.presentedFolder()->name, QStringLiteral("B"));
    EXPECT_EQ(store.cacheOrder().size(), 1);

    // Ending another row's hover leaves B presented; ending B's drops it and keeps the cache.
    store.endHover(itemAt(tree, QStringLiteral("A")));
    // The late end of a row the pointer has already left must not take away the preview of the row
    // it is on now.
    EXPECT_TRUE(store.presentedFolder());
    store.endHover(itemAt(tree, QStringLiteral("B")));
    EXPECT_FALSE(store.presentedFolder());
    EXPECT_FALSE(store.contents());
    EXPECT_EQ(store.cacheOrder().size(), 1);

    // A listing that was ended before its delay ran out never starts.
    store.beginHover(itemAt(tree, QStringLiteral("A")), false);
    store.endHover(itemAt(tree, QStringLiteral("A")));
    store.beginHover(itemAt(tree, QStringLiteral("B")), false); // cached: ready at once
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.contents()->items.size(), 3);
    // Waiting out the real delay gives a timer left over from A the chance to fire. The count
    // stays at 1, so neither A nor the cached B started a listing.
    waitPastTimerStartedBefore(PaneTimeLimits::folderHoverDelay);
    EXPECT_EQ(started.size(), 1);
}

TEST(FolderHoverPreviewStore, TheCacheKeepsThirtyTwoFoldersByHiddenFlagAndLinksListTheirTarget)
{
    TempTree tree;
    for (int i = 0; i < 33; ++i)
        tree.makeFolder(QStringLiteral("f%1").arg(i));
    tree.writeFile(QStringLiteral("f0/.hidden"));
    tree.makeLink(QStringLiteral("toF1"), QStringLiteral("f1"));
    FolderHoverPreviewStore store(nullptr, nullptr, 0ms);
    const auto preview = [&](const QString &name, bool showHidden) {
        store.beginHover(itemAt(tree, name), showHidden);
        return finished(store);
    };
    // Fills the cache exactly, with f0 to f31 from the oldest to the most recent.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(preview(QStringLiteral("f%1").arg(i), false));
    // Showing f0 again moves it to the recent end: f1, f2 ... f31, f0. Adding f32 then pushes out
    // f1, the oldest, so f2 comes first and the size stays 32. Without the second look at f0, f0
    // would have gone instead.
    ASSERT_TRUE(preview(QStringLiteral("f0"), false)); // now the most recent
    ASSERT_TRUE(preview(QStringLiteral("f32"), false));
    ASSERT_EQ(store.cacheOrder().size(), 32);
    EXPECT_EQ(store.cacheOrder().first().url, QUrl::fromLocalFile(tree.path(QStringLiteral("f2"))));
    EXPECT_EQ(store.cacheOrder().last().url, QUrl::fromLocalFile(tree.path(QStringLiteral("f32"))));
    EXPECT_FALSE(store.cacheOrder().contains(
        FolderHoverPreviewCacheKey { QUrl::fromLocalFile(tree.path(QStringLiteral("f1"))), false }));

    // Hidden entries make another preview.
    ASSERT_TRUE(preview(QStringLiteral("f0"), false));
    EXPECT_TRUE(store.contents()->items.isEmpty());
    // The hidden flag is part of the cache key, so this lists the folder again and does not return
    // the empty preview cached just before.
    ASSERT_TRUE(preview(QStringLiteral("f0"), true));
    EXPECT_EQ(itemNames(store.contents()->items), QStringList({ ".hidden" }));

    // A link to a folder lists its target, under the target's location.
    tree.writeFile(QStringLiteral("f1/inside.txt"));
    ASSERT_TRUE(preview(QStringLiteral("toF1"), false));
    EXPECT_EQ(itemNames(store.contents()->items), QStringList({ "inside.txt" }));
    EXPECT_EQ(
        store.cacheOrder().last().url, QUrl::fromLocalFile(QDir(tree.path(QStringLiteral("f1"))).canonicalPath()));

    // Clears the cache as well as the presented folder, whereas endHover keeps the cache.
    store.reset();
    EXPECT_TRUE(store.cacheOrder().isEmpty());
    EXPECT_FALSE(store.presentedFolder());
}

TEST(FolderHoverPreviewStore, AFolderThatCannotBeReadIsUnavailableAndNotCached)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("gone"));
    // Taken before the folder is removed; the same item is hovered both while the folder is
    // missing and after it is back.
    const FileItem gone = itemAt(tree, QStringLiteral("gone"));
    ASSERT_TRUE(QDir().rmdir(tree.path(QStringLiteral("gone"))));
    FolderHoverPreviewStore store(nullptr, nullptr, 0ms);
    store.beginHover(gone, false);
    ASSERT_TRUE(finished(store));
    EXPECT_TRUE(store.contents()->isUnavailable);
    EXPECT_TRUE(store.cacheOrder().isEmpty());

    // Writing the file creates the folder again.
    tree.writeFile(QStringLiteral("gone/back.txt"));
    store.beginHover(gone, false);
    // Loading again shows that the failed attempt left nothing behind to be reused.
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(finished(store));
    EXPECT_EQ(itemNames(store.contents()->items), QStringList({ "back.txt" }));
}

TEST(FolderHoverPreviewStore, AHundredThousandEntryFolderIsReadNoFurtherThanNineEntries)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("big"));
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (int i = 0; i < 100000; ++i) {
        // Creates empty files named 0 to 99999. Each descriptor is closed in the same round, as
        // keeping them all would run into the usual limit on open files.
        const int fd = ::open((base + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const LocalFolderListing head = LocalFolderListing::readHead(folder, false, 8);
    EXPECT_FALSE(head.errorText);
    EXPECT_EQ(head.items.size(), 8);
    EXPECT_TRUE(head.hasMore);
    // Eight entries to show and a ninth to learn that there are more; the other 99991 must stay
    // unread.
    EXPECT_LE(head.entriesRead, 9);
    // The first eight the file system enumerates, as the full listing gives them.
    const LocalFolderListing all = LocalFolderListing::read(folder, false);
    EXPECT_EQ(itemNames(head.items), itemNames(all.items.first(8)));

    // The same limit again, this time through the store.
    FolderHoverPreviewStore store(nullptr, nullptr, 0ms);
    store.beginHover(FileItem::local(folder), false);
    ASSERT_TRUE(finished(store));
    EXPECT_EQ(store.contents()->items.size(), 8);
    EXPECT_TRUE(store.contents()->hasMore);
}
