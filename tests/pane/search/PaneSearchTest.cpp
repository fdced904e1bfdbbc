/*
 * Tests the pane's search on real temporary folders: which files each filter finds, when a search
 * starts, how often it publishes and how it is stopped. Setting a field turns isSearching on at
 * once, but the walk begins only after a short pause, so the tests set fields, wait through
 * searched and then read the items. Signal spies and lists of published results tell one search
 * from several. The last test searches an sshfs mount whose server can be paused, and uses the
 * access times of the served files to see what a walk has read.
 */
#include "pane/PaneViewModel.h"

#include "core/FileTagStore.h"
#include "pane/PaneTimeLimits.h"
#include "pane/search/PaneSearch.h"
#include "pane/search/RecentSearchesStore.h"
#include "platform/DetachedTask.h"
#include "remote/RemoteTestSupport.h"
#include "support/SshfsMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Waits for the first listing, so that a test can set a search at once without it being restarted
// by a listing that is still coming in.
std::unique_ptr<PaneViewModel> paneAt(const QString &folder)
{
    PaneSessionSnapshot snapshot;
    snapshot.path = folder;
    auto pane = std::make_unique<PaneViewModel>(snapshot);
    EXPECT_TRUE(waitUntil([&] { return pane->contentsRevision() >= 1; }));
    return pane;
}

// Waits until the search started last has published its results.
bool searched(PaneViewModel &pane)
{
    // Relies on a setter that starts a search turning isSearching on before it returns; otherwise
    // the wait would end at once on the old results.
    return waitUntil([&] { return !pane.isSearching(); }, 30000);
}

QStringList shown(const PaneViewModel &pane)
{
    return itemNames(pane.items());
}

// Places files exactly on the borders and one byte off them, so a wrong comparison sign moves a
// name into the wrong case. The folder is there to show that no size filter lets one through.
void layOutSizes(TempTree &tree)
{
    const QList<std::pair<const char *, qint64>> files {
        { "zero", 0 },
        { "small", 1 },
        { "below10", SearchSizeFilters::tenMegabytes - 1 },
        { "at10", SearchSizeFilters::tenMegabytes },
        { "at100", SearchSizeFilters::hundredMegabytes },
        { "above100", SearchSizeFilters::hundredMegabytes + 1 },
    };
    for (const auto &[name, size] : files) {
        QFile file(tree.writeFile(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size)); // sparse
    }
    tree.makeFolder(QStringLiteral("folder"));
}

} // namespace

TEST(PaneSearch, SizeFiltersOnRealFiles)
{
    TempTree tree;
    layOutSizes(tree);
    auto pane = paneAt(tree.path());
    // The borders belong to the middle range: exactly ten and exactly a hundred megabytes are both
    // between. An empty file counts only as empty, not as under 10 MB.
    const QList<std::pair<SearchSizeFilter, QStringList>> cases {
        { SearchSizeFilter::empty, { "zero" } },
        { SearchSizeFilter::under10MB, { "below10", "small" } },
        { SearchSizeFilter::between10And100MB, { "at10", "at100" } },
        { SearchSizeFilter::over100MB, { "above100" } },
    };
    for (const auto &[filter, expected] : cases) {
        for (const SearchScope scope : { SearchScope::currentFolder, SearchScope::subfolders }) {
            pane->setSearchScope(scope);
            pane->setSearchSizeFilter(filter);
            // In the second scope the filter is the same as before, so it is the scope change that
            // starts the search. Asserting this keeps the wait below from passing on the previous
            // results.
            ASSERT_TRUE(pane->isSearching());
            ASSERT_TRUE(searched(*pane));
            QStringList names = shown(*pane);
            names.sort();
            EXPECT_EQ(names, expected) << SearchSizeFilters::rawValue(filter).toStdString();
        }
    }
    pane->setSearchSizeFilter(SearchSizeFilter::anySize);
    EXPECT_FALSE(pane->hasActiveSearch());
    EXPECT_EQ(pane->items(), pane->sortedItems(pane->allItems())) << "the listing comes back at once";
}

TEST(PaneSearch, ExtensionIsNormalisedAndComparedWhole)
{
    TempTree tree;
    for (const char *name : { "a.png", "B.PNG", "a.png.txt", "x.tar.gz", "png" })
        tree.writeFile(QLatin1String(name), "x");
    auto pane = paneAt(tree.path());
    pane->setSearchExtension(QStringLiteral("  .PNG \t"));
    EXPECT_EQ(pane->searchExtension(), QStringLiteral("  .PNG \t")) << "the field keeps what was typed";
    // Blanks are trimmed, the leading dot is dropped and the rest is put in lower case, so .PNG
    // with blanks around it becomes png. It then finds B.PNG, but not the file called png, which
    // has no extension, nor a.png.txt.
    EXPECT_EQ(pane->currentSearchCriteria().fileExtension, QStringLiteral("png"));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(shown(*pane), QStringList({ "a.png", "B.PNG" }));

    pane->setSearchExtension(QStringLiteral(".tar.gz"));
    EXPECT_EQ(pane->currentSearchCriteria().fileExtension, QStringLiteral("tar.gz"));
    ASSERT_TRUE(searched(*pane));
    EXPECT_TRUE(shown(*pane).isEmpty());
}

TEST(PaneSearch, ContentSearchInBothScopes)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("good.txt"), "a Needle here");
    tree.writeFile(QStringLiteral("sub/deep.txt"), "needle");
    tree.writeFile(QStringLiteral("needle.txt"), "nothing");
    // The length is given so that the zero byte is kept. The text before it matches the pattern,
    // yet the file is left out of the results because of that byte.
    tree.writeFile(QStringLiteral("binary.txt"), QByteArray("needle\0", 7));
    // Opening a pipe for reading normally blocks until there is a writer, so a walk that tried to
    // read this one would hang and the test would time out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("sub/needle-pipe"))).constData(), 0600), 0);
    auto pane = paneAt(tree.path());
    pane->setSearchContentRegex(true);
    EXPECT_FALSE(pane->hasActiveSearch()) << "the toggle alone is no search";
    pane->setSearchText(QStringLiteral("ne+dle"));
    ASSERT_TRUE(searched(*pane));
    // The pattern also finds Needle with a capital, so case is ignored, while needle.txt is
    // missing because only its name matches.
    EXPECT_EQ(shown(*pane), QStringList({ "deep.txt", "good.txt" }));
    pane->setSearchScope(SearchScope::currentFolder);
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(shown(*pane), QStringList { "good.txt" });
}

TEST(PaneSearch, AnInvalidPatternEmptiesThePaneWithTheEngineError)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"), "x");
    auto pane = paneAt(tree.path());
    ASSERT_FALSE(pane->items().isEmpty());
    pane->setSearchContentRegex(true);
    pane->setSearchText(QStringLiteral("(unclosed"));
    // Takes the engine's text from PaneSearch's own compile function, so the test does not depend
    // on its wording; the size check below makes sure that text is not empty.
    const QString expected = QStringLiteral("Invalid content Regex: ")
        + PaneSearch::compilePattern(QStringLiteral("(unclosed")).errorString();
    // No wait is needed: the pattern is rejected inside the setter, before any walk starts.
    EXPECT_EQ(pane->errorMessage(), expected);
    EXPECT_GT(expected.size(), QStringLiteral("Invalid content Regex: ").size());
    EXPECT_TRUE(pane->items().isEmpty());
    EXPECT_FALSE(pane->isSearching());
}

TEST(PaneSearch, TypingWithinThePauseRunsOneSearch)
{
    TempTree tree;
    for (const char *name : { "a1", "ab2", "abc3", "other" })
        tree.writeFile(QLatin1String(name), "x");
    auto pane = paneAt(tree.path());
    QList<QStringList> published;
    // Keeps each published list, not only the last, so a search for a or ab that ran on its own
    // would show up as an extra entry.
    QObject::connect(pane.get(), &PaneViewModel::itemsChanged, [&] { published << shown(*pane); });
    for (const char *text : { "a", "ab", "abc" })
        pane->setSearchText(QLatin1String(text));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(published, QList<QStringList> { { "abc3" } });

    // Blanks are no search: the listing shows again.
    pane->setSearchText(QStringLiteral("   "));
    EXPECT_FALSE(pane->hasActiveSearch());
    EXPECT_EQ(shown(*pane).size(), 4);
}

TEST(PaneSearch, AStaleOrCancelledSearchPublishesNothing)
{
    TempTree tree;
    for (const char *name : { "apple", "banana" })
        tree.writeFile(QLatin1String(name), "x");
    auto pane = paneAt(tree.path());
    QSignalSpy itemsSpy(pane.get(), &PaneViewModel::itemsChanged);

    pane->setSearchText(QStringLiteral("apple"));
    EXPECT_TRUE(pane->isSearching());
    pane->cancelSearch();
    EXPECT_FALSE(pane->isSearching());
    EXPECT_EQ(pane->searchText(), QStringLiteral("apple")) << "cancel keeps the query";

    // A new listing during the pause restarts the search on it; the first one's work is dropped.
    // The cancelled search's pause ends before this one's: had it gone on, it would have
    // published first, and the one publication counted below would be two.
    pane->setSearchScope(SearchScope::currentFolder);
    tree.writeFile(QStringLiteral("apple pie"), "x");
    const qint64 revision = pane->contentsRevision();
    pane->reload();
    ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() > revision; }));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(itemsSpy.count(), 1);
    EXPECT_EQ(shown(*pane), QStringList({ "apple", "apple pie" }));

    // The same holds for a walk of a larger tree.
    TempTree big(QStringLiteral("/dev/shm"));
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 200; ++j)
            big.writeFile(QStringLiteral("d%1/apple%2").arg(i).arg(j));
    }
    pane->navigate(QUrl::fromLocalFile(big.path()));
    ASSERT_TRUE(
        waitUntil([&] { return pane->currentURL() == QUrl::fromLocalFile(big.path()) && pane->items().size() == 50; }));
    itemsSpy.clear();
    pane->setSearchScope(SearchScope::subfolders);
    pane->setSearchText(QStringLiteral("apple1"));
    pane->setSearchText(QStringLiteral("apple19"));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(itemsSpy.count(), 1);
    // In each folder apple19 matches apple19 itself and apple190 to apple199, which is 11 names.
    // Results of the overtaken apple1 would bring in names such as apple10 too.
    EXPECT_EQ(pane->items().size(), 50 * 11);
}

TEST(PaneSearch, ResultsStopAtTheLimitAndFollowTheSortOrder)
{
    TempTree tree(QStringLiteral("/dev/shm"));
    for (int i = 0; i < PaneSearch::resultLimit + 5; ++i)
        tree.writeFile(QStringLiteral("m%1").arg(i));
    tree.writeFile(QStringLiteral("big-m"), QByteArray(100, 'x'));
    auto pane = paneAt(tree.path());
    pane->setSearchScope(SearchScope::currentFolder);
    pane->setSearchText(QStringLiteral("m"));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(pane->items().size(), PaneSearch::resultLimit);

    pane->setSearchText(QStringLiteral("m1"));
    ASSERT_TRUE(searched(*pane));
    const qsizetype count = pane->items().size();
    QSignalSpy searching(pane.get(), &PaneViewModel::isSearchingChanged);
    pane->setSortOrder({ SortKey { SortField::name, false } });
    // Compares neighbours with the pane's own ordering under its current sort keys. The new order
    // may be applied after the setter returns, so the check is polled.
    const auto inOrder = [&] {
        for (qsizetype i = 1; i < pane->items().size(); ++i) {
            if (!pane->itemPrecedes(pane->items()[i - 1], pane->items()[i]))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(inOrder));
    EXPECT_EQ(searching.count(), 0) << "a new order re-sorts the results without searching";
    EXPECT_EQ(pane->items().size(), count);
}

TEST(PaneSearch, TagFilterScopeAndClearing)
{
    TempTree tree;
    for (const char *name : { "alpha", "alps", "beta" })
        tree.writeFile(QLatin1String(name), "x");
    tree.makeFolder(QStringLiteral("sub"));
    auto pane = paneAt(tree.path());
    FileTagStore::shared().setTag(FileTag::work,
        { QUrl::fromLocalFile(tree.path(QStringLiteral("alpha"))),
            QUrl::fromLocalFile(tree.path(QStringLiteral("beta"))) });

    pane->setTagFilter(FileTag::work);
    EXPECT_FALSE(pane->hasActiveSearch()) << "the tag filter is no search";
    EXPECT_FALSE(pane->isSearching());
    EXPECT_EQ(shown(*pane), QStringList({ "alpha", "beta" }));

    // A scope change without a search does nothing.
    QSignalSpy searching(pane.get(), &PaneViewModel::isSearchingChanged);
    pane->setSearchScope(SearchScope::currentFolder);
    EXPECT_EQ(searching.count(), 0);

    pane->setSearchText(QStringLiteral("al"));
    ASSERT_TRUE(searched(*pane));
    EXPECT_EQ(shown(*pane), QStringList { "alpha" }) << "results are filtered by tag too";

    // Holds the text and the scope but not the tag filter; the scope is changed below to show that
    // applying the criteria restores both.
    const SearchCriteria saved = pane->currentSearchCriteria();
    pane->clearSearch();
    EXPECT_EQ(pane->searchScope(), SearchScope::currentFolder) << "clearing keeps the scope";
    EXPECT_FALSE(pane->tagFilter());
    EXPECT_EQ(shown(*pane), QStringList({ "sub", "alpha", "alps", "beta" }));

    // A recent search comes back whole, with one search, and keeps the tag filter.
    pane->setTagFilter(FileTag::work);
    pane->setSearchScope(SearchScope::subfolders);
    QSignalSpy items(pane.get(), &PaneViewModel::itemsChanged);
    pane->applySearchCriteria(saved);
    EXPECT_EQ(pane->currentSearchCriteria(), saved);
    EXPECT_EQ(pane->tagFilter(), FileTag::work);
    ASSERT_TRUE(searched(*pane));
    // Text and scope both change, yet the results are published once: applying the criteria starts
    // one search, not one per field.
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(shown(*pane), QStringList { "alpha" });

    // Leaving the folder clears the search and the tag filter, not the scope.
    pane->navigate(QUrl::fromLocalFile(tree.path(QStringLiteral("sub"))));
    EXPECT_TRUE(pane->searchText().isEmpty());
    EXPECT_FALSE(pane->tagFilter());
    EXPECT_EQ(pane->searchScope(), SearchScope::currentFolder);
}

TEST(PaneSearch, RemembersActiveSearchesOnly)
{
    TempTree tree;
    auto pane = paneAt(tree.path());
    RecentSearchesStore &recent = RecentSearchesStore::shared();
    const qsizetype before = recent.searches().size();
    pane->setSearchText(QStringLiteral("  "));
    pane->rememberCurrentSearch();
    EXPECT_EQ(recent.searches().size(), before);
    pane->setSearchText(QStringLiteral(" remembered "));
    pane->rememberCurrentSearch();
    pane->rememberCurrentSearch();
    // The query is stored trimmed, and remembering it twice leaves one entry. Only the growth is
    // checked because the store is shared.
    ASSERT_EQ(recent.searches().size(), before + 1);
    EXPECT_EQ(recent.searches().first().query, QStringLiteral("remembered"));
}

namespace {

// The files of `folder` whose last access time is no longer the one in `before`.
QStringList readSince(const QString &folder, const QHash<QString, QDateTime> &before)
{
    QStringList read;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // A new QFileInfo is made each time because an object caches what it has read of the file.
        if (QFileInfo(folder + QLatin1Char('/') + it.key()).lastRead() != it.value())
            read << it.key();
    }
    return read;
}

// Moves the access time of each file of `folder` an hour back, so that the next read sets it
// anew (a "relatime" mount records a read only after a change or a day), and gives them.
QHash<QString, QDateTime> agedAccessTimes(const QString &folder)
{
    QHash<QString, QDateTime> times;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        // The first entry is the access time; UTIME_OMIT leaves the modification time as it is.
        // The files were just written, so the access time is now older than the change, which is
        // when relatime records a read.
        const timespec aged[2] = { { ::time(nullptr) - 3600, 0 }, { 0, UTIME_OMIT } };
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file.filePath()).constData(), aged, 0), 0);
        // Read back instead of computed, so both sides of the later comparison come through the
        // same call with the same precision.
        times.insert(file.fileName(), QFileInfo(file.filePath()).lastRead());
    }
    return times;
}

using PaneSearchOnMountTest = RemoteTest;

} // namespace

// The pane tells a running walk to stop, not only drops its results: a content walk held by a
// stalled mount reads no more files once the mount answers again, after a cancel and after a
// newer search (a name search, which reads no contents) alike. Each read leaves its access time
// on the served files.
TEST_F(PaneSearchOnMountTest, CancelAndANewerSearchStopTheRunningWalk)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    const auto served = writableFolder(f.passwordUserHome, f.passwordUser);
    for (int i = 0; i < 200; ++i)
        writeTestFile(served->path() + QStringLiteral("/note%1.txt").arg(i, 3, 10, QLatin1Char('0')), "needle\n");
    giveToUser(served->path(), f.passwordUser);
    SshfsMount mount(f);
    ASSERT_TRUE(mount.mount(served->path()));
    auto pane = paneAt(mount.path());
    ASSERT_TRUE(waitUntil([&] { return pane->items().size() == 200; }, 30000));
    QThreadPool &pool = detachedWorkPool();
    pane->setSearchScope(SearchScope::subfolders);
    pane->setSearchContentRegex(true);

    // Both ways leave the text in place. Turning off the content toggle starts a name search for
    // it, which overtakes the running walk.
    const std::function<void()> stops[] = {
        [&] { pane->cancelSearch(); },
        [&] { pane->setSearchContentRegex(false); },
    };
    const char *stopNames[] = { "cancel", "a newer name search" };
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(searched(*pane));
        // The pool has to be idle before the times are set back: work left from the round before
        // could still read files or count as the walk below.
        ASSERT_TRUE(pool.waitForDone(30000));
        const QHash<QString, QDateTime> before = agedAccessTimes(served->path());
        // The server is stopped before the search is set, so the walk gets stuck on its way and is
        // told to stop while files are still unread.
        mount.pause();
        pane->setSearchText(round == 0 ? QStringLiteral("needle") : QStringLiteral("need"));
        // Past the pause the walk has started, and it waits on the stopped server (with whatever
        // else the pane asked of the mount).
        waitPastTimerStartedBefore(PaneTimeLimits::searchPause);
        ASSERT_GE(pool.activeThreadCount(), 1) << "the walk is running";
        stops[round]();
        mount.resume();
        ASSERT_TRUE(waitUntil([&] { return pool.activeThreadCount() == 0; }, 30000)) << stopNames[round];
        ASSERT_TRUE(searched(*pane));
        // One file is allowed, since a read already under way before the stop may be completed
        // once the server resumes.
        EXPECT_LE(readSince(served->path(), before).size(), 1) << stopNames[round];
    }
    EXPECT_TRUE(pane->items().isEmpty()) << "no file is named like the second search";
}
