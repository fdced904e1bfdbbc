/*
 * Checks the pane's model: navigation and history, session records, listing, sorting, filtering,
 * selection and errors. Listings and sorts run on the detached work pool and come back through the
 * event loop, so a call takes effect partly at once and partly after a wait. Two counters tell
 * these apart: loadToken moves on when a listing is requested, contentsRevision when one is
 * applied. Results that have been overtaken are dropped, which the tests show by counting signals
 * and revisions. Most tests start from paneAt, and isConsistent verifies the model's rules after a
 * change.
 */
#include "pane/PaneViewModel.h"

#include "core/FileTagStore.h"
#include "platform/DetachedTask.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The names of the pane's shown items, in order.
QStringList shownNames(const PaneViewModel &pane)
{
    return itemNames(pane.items());
}

// Waits until the pane has applied `revision` listings and no listing is in flight.
bool waitForListing(PaneViewModel &pane, qint64 revision)
{
    // The parts run in order, and the later ones matter only once the revision is reached.
    // waitForDone gives up after ten seconds and returns false, which fails the whole wait.
    return waitUntil([&] { return pane.contentsRevision() >= revision; }) && detachedWorkPool().waitForDone(10000)
        && waitUntil([] { return detachedWorkPool().activeThreadCount() == 0; });
}

// The pane's invariants: the selection holds only shown items, the shown items are in the
// pane's order, and a listing shown whole is held once.
::testing::AssertionResult isConsistent(const PaneViewModel &pane)
{
    // isSharedWith asks whether both lists use the same storage, not whether they are equal. A
    // pane without filter or search must not hold a second copy of a large listing.
    if (!pane.tagFilter() && !pane.hasActiveSearch() && !pane.allItems().isSharedWith(pane.items()))
        return ::testing::AssertionFailure() << "the listing is held apart from the rows that show it whole";
    QSet<QString> shown;
    for (const FileItem &item : pane.items())
        shown.insert(item.location());
    for (const QUrl &url : pane.selection()) {
        if (!shown.contains(FileItem::locationOf(url)))
            return ::testing::AssertionFailure() << "selected but not shown: " << url.toString().toStdString();
    }
    // Comparing neighbours is enough for a whole ordered list. Starting at 1 lets empty and
    // one-item lists pass.
    for (qsizetype i = 1; i < pane.items().size(); ++i) {
        if (!pane.itemPrecedes(pane.items()[i - 1], pane.items()[i]))
            return ::testing::AssertionFailure() << "out of order at " << i;
    }
    return ::testing::AssertionSuccess();
}

// Every field of a session record, for comparing two records.
QVariantList fieldsOf(const PaneSessionSnapshot &snapshot)
{
    // A field added to the snapshot has to be added here too, or comparisons will pass over it.
    return { snapshot.path, snapshot.showHidden, snapshot.showInfoPanel, snapshot.showingThisPC,
        viewModeRawValue(snapshot.viewMode), snapshot.backPaths, snapshot.forwardPaths };
}

QUrl folderURL(const TempTree &tree, const QString &relative)
{
    return QUrl::fromLocalFile(tree.path(relative));
}

// A pane that starts in `folder` and has shown its first listing.
std::unique_ptr<PaneViewModel> paneAt(const QString &folder)
{
    PaneSessionSnapshot snapshot;
    snapshot.path = folder;
    auto pane = std::make_unique<PaneViewModel>(snapshot);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(waitForListing(*pane, 1));
    return pane;
}

const QUrl remoteA(QStringLiteral("sftp://ann@example.org/srv/a"));

} // namespace

TEST(PaneViewModel, NewPaneShowsTheHomeFolder)
{
    TempTree tree;
    PaneViewModel pane;
    EXPECT_EQ(pane.currentURL(), QUrl::fromLocalFile(QDir::homePath()));
    EXPECT_EQ(pane.viewMode(), ViewMode::list);
    EXPECT_FALSE(pane.showHidden() || pane.showInfoPanel() || pane.showingThisPC());
    EXPECT_FALSE(pane.canGoBack() || pane.canGoForward());
    EXPECT_EQ(pane.sortOrder(), SortOrder({ SortKey { SortField::name, true } }));
    ASSERT_TRUE(waitForListing(pane, 1));
    // An exact count after the pool has gone idle: opening the pane causes one listing, not
    // several.
    EXPECT_EQ(pane.contentsRevision(), 1);
    EXPECT_FALSE(pane.errorMessage());
}

TEST(PaneViewModel, RestoresASessionRecordAndRoundTripsIt)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("a"));
    tree.makeFolder(QStringLiteral("b"));
    PaneSessionSnapshot snapshot;
    snapshot.path = tree.path(QStringLiteral("b"));
    snapshot.showHidden = true;
    snapshot.showInfoPanel = true;
    snapshot.viewMode = ViewMode::gallery;
    // One folder that exists, one that does not and one remote location, so that each outcome of
    // the restore shows up in the same list.
    snapshot.backPaths = { tree.path(QStringLiteral("a")), tree.path(QStringLiteral("gone")), remoteA.toString() };
    snapshot.forwardPaths = { tree.path(QStringLiteral("a")) };

    PaneViewModel pane(snapshot);
    // The spies are attached before any event loop runs, so the outcome of the folder tests cannot
    // arrive unnoticed.
    QSignalSpy saves(&pane, &PaneViewModel::sessionSaveRequested);
    QSignalSpy history(&pane, &PaneViewModel::historyChanged);
    EXPECT_EQ(pane.currentURL(), folderURL(tree, QStringLiteral("b")));
    // Missing folders drop out once tested; remote locations come back as remote locations.
    ASSERT_TRUE(history.wait());
    EXPECT_EQ(pane.backStack(), QList<QUrl>({ folderURL(tree, QStringLiteral("a")), remoteA }));
    PaneSessionSnapshot expected = snapshot;
    // Index 1 is the "gone" folder, the only difference expected between the record read and the
    // record written.
    expected.backPaths.removeAt(1);
    EXPECT_EQ(fieldsOf(pane.sessionSnapshot()), fieldsOf(expected));
    // The second pane is asked for its record straight away. That is sound because the record it
    // was given no longer names a missing folder.
    EXPECT_EQ(fieldsOf(PaneViewModel(pane.sessionSnapshot()).sessionSnapshot()), fieldsOf(expected));
    // Restoring a record and dropping missing folders from it do not ask for the session to be
    // saved.
    EXPECT_EQ(saves.count(), 0);

    // A record whose folder is gone goes home and keeps its other options.
    snapshot.path = tree.path(QStringLiteral("gone"));
    PaneViewModel fallback(snapshot);
    ASSERT_TRUE(waitUntil([&] { return fallback.currentURL() == QUrl::fromLocalFile(QDir::homePath()); }));
    EXPECT_EQ(fallback.backStack(), pane.backStack()) << "going home is not a step of the history";
    EXPECT_EQ(fallback.viewMode(), ViewMode::gallery);
    EXPECT_TRUE(fallback.showHidden());

    // A remote location is written in full and restored as remote.
    snapshot.path = remoteA.toString();
    PaneViewModel remote(snapshot);
    EXPECT_EQ(remote.currentURL(), remoteA);
    EXPECT_TRUE(remote.isRemoteLocation());
    EXPECT_EQ(remote.sessionSnapshot().path, remoteA.toString());
    // Lets listings still running on the pool finish before the panes and the tree are destroyed.
    detachedWorkPool().waitForDone();
}

TEST(PaneViewModel, BackForwardAndUp)
{
    TempTree tree;
    for (const char *name : { "A", "B", "C", "D" })
        tree.makeFolder(QString::fromUtf8(name));
    auto pane = paneAt(tree.path(QStringLiteral("A")));
    const QUrl a = folderURL(tree, QStringLiteral("A"));
    const QUrl b = folderURL(tree, QStringLiteral("B"));
    const QUrl c = folderURL(tree, QStringLiteral("C"));

    QSignalSpy visits(pane.get(), &PaneViewModel::locationVisited);
    pane->navigate(b);
    pane->navigate(c);
    pane->goBack();
    pane->goBack();
    EXPECT_EQ(pane->currentURL(), a);
    EXPECT_TRUE(pane->backStack().isEmpty());
    // Both stacks keep the next step at the end: after going back from C and then from B, the
    // forward stack is C, B, and going forward takes B first.
    EXPECT_EQ(pane->forwardStack(), QList<QUrl>({ c, b }));
    EXPECT_EQ(visits.count(), 4);

    pane->goBack(); // empty history: nothing at all happens
    EXPECT_EQ(pane->currentURL(), a);
    // The first listing gave token 1 and the four moves brought it to 5; going back with an empty
    // history requests nothing.
    EXPECT_EQ(pane->loadToken(), 5);

    pane->goForward();
    EXPECT_EQ(pane->currentURL(), b);
    EXPECT_EQ(pane->backStack(), QList<QUrl>({ a }));
    EXPECT_EQ(pane->forwardStack(), QList<QUrl>({ c }));

    // A fresh navigation discards the forward steps, here C, and puts the folder being left, B, on
    // the back stack.
    pane->navigate(folderURL(tree, QStringLiteral("D")));
    EXPECT_TRUE(pane->forwardStack().isEmpty());
    EXPECT_EQ(pane->backStack(), QList<QUrl>({ a, b }));

    pane->goUp();
    EXPECT_EQ(pane->currentURL(), QUrl::fromLocalFile(tree.path()));
    ASSERT_TRUE(waitForListing(*pane, pane->contentsRevision() + 1));
    EXPECT_TRUE(shownNames(*pane).contains(QStringLiteral("D")));

    pane->navigate(QUrl::fromLocalFile(QStringLiteral("/")));
    EXPECT_FALSE(pane->canGoUp());
    // At the root there is no parent, so going up must neither request a listing nor add a step;
    // token and history are compared to prove it.
    const qint64 token = pane->loadToken();
    const auto back = pane->backStack();
    pane->goUp();
    EXPECT_EQ(pane->loadToken(), token);
    EXPECT_EQ(pane->backStack(), back);
    detachedWorkPool().waitForDone();
}

TEST(PaneViewModel, NavigatingToTheShownFolderRelistsAndKeepsState)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("A/one.txt"));
    auto pane = paneAt(tree.path(QStringLiteral("A")));
    const QUrl one = QUrl::fromLocalFile(tree.path(QStringLiteral("A/one.txt")));
    pane->setSelection({ one });
    pane->showThisPC();
    EXPECT_TRUE(pane->showingThisPC());
    EXPECT_TRUE(pane->selection().isEmpty());
    // Showing This PC has emptied the selection, so it is set again to see whether returning to
    // the folder keeps it.
    pane->setSelection({ one });

    // The trailing slash does not make it another folder. The pane leaves This PC and lists again,
    // but adds no step to the history and keeps the selection.
    pane->navigate(QUrl::fromLocalFile(tree.path(QStringLiteral("A/"))));
    EXPECT_FALSE(pane->showingThisPC());
    EXPECT_FALSE(pane->canGoBack());
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ one }));
    ASSERT_TRUE(waitForListing(*pane, 2));
    EXPECT_EQ(pane->contentsRevision(), 2);
}

TEST(PaneViewModel, ListsFoldersFirstInLocalizedOrder)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("dir/b"));
    tree.makeFolder(QStringLiteral("dir/A"));
    tree.writeFile(QStringLiteral("dir/a10.txt"), "12345");
    tree.writeFile(QStringLiteral("dir/a9.txt"), "1");
    tree.writeFile(QStringLiteral("dir/B.txt"), "12345");
    tree.writeFile(QStringLiteral("dir/.secret"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    // Folders come first and case is ignored, so "A" precedes "b". Digits compare as numbers,
    // which puts a9 before a10.
    EXPECT_EQ(shownNames(*pane), QStringList({ "A", "b", "a9.txt", "a10.txt", "B.txt" }));
    EXPECT_TRUE(isConsistent(*pane));

    // Re-sorting needs no new listing; an equal order changes nothing.
    QSignalSpy itemsChanged(pane.get(), &PaneViewModel::itemsChanged);
    // Largest first: a10.txt and B.txt both have five bytes and fall back to their names, a9.txt
    // has one. The folders stay ahead whatever the order.
    pane->setSortOrder({ { SortField::size, false } });
    ASSERT_TRUE(waitUntil([&] {
        return shownNames(*pane) == QStringList({ "A", "b", "a10.txt", "B.txt", "a9.txt" });
    }));
    EXPECT_EQ(pane->contentsRevision(), 1);
    pane->setSortOrder({ { SortField::size, false } });
    EXPECT_EQ(itemsChanged.count(), 1);
    EXPECT_TRUE(isConsistent(*pane));

    // Hidden entries appear once the switch is on, through a new listing.
    QSignalSpy saves(pane.get(), &PaneViewModel::sessionSaveRequested);
    // The value is already false, so no listing is requested and the token stays 1, yet a save of
    // the session is still asked for.
    pane->setShowHidden(false);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(pane->loadToken(), 1);
    pane->setShowHidden(true);
    ASSERT_TRUE(waitForListing(*pane, 2));
    EXPECT_TRUE(shownNames(*pane).contains(QStringLiteral(".secret")));
    EXPECT_TRUE(isConsistent(*pane));
}

// The GUI thread only takes the order: the items are sorted on the pool and shown once sorted, with
// the selection as it was. Whatever is shown meanwhile (a newer order's sort, a filter) makes the
// running sort stale, and it is dropped.
TEST(PaneViewModel, ResortsOffTheGUIThreadKeepingTheSelectionAndDroppingStaleSorts)
{
    TempTree tree;
    const QUrl a = QUrl::fromLocalFile(tree.writeFile(QStringLiteral("dir/a.txt"), "1"));
    tree.writeFile(QStringLiteral("dir/b.txt"), "333");
    const QUrl c = QUrl::fromLocalFile(tree.writeFile(QStringLiteral("dir/c.txt"), "22"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    pane->setSelection({ a, c });
    // Rows already matched move with their items through each re-sort.
    ASSERT_EQ(itemNames(pane->selectedItems()), QStringList({ "a.txt", "c.txt" }));
    QSignalSpy itemsChanged(pane.get(), &PaneViewModel::itemsChanged);
    QSignalSpy selectionChanged(pane.get(), &PaneViewModel::selectionChanged);
    // The pool's work is done and the results it posted have been taken: a sort not dropped would
    // be shown by then.
    const auto settled = [] {
        if (!detachedWorkPool().waitForDone(10000))
            return false;
        QCoreApplication::processEvents();
        return true;
    };

    pane->setSortOrder({ { SortField::size, true } });
    // No events have been handled since the call, so a sort finished on the pool could not be
    // shown yet. A new order at this point would mean that the sort ran inside setSortOrder.
    EXPECT_EQ(shownNames(*pane), QStringList({ "a.txt", "b.txt", "c.txt" })) << "sorted on this thread";
    pane->setSortOrder({ { SortField::name, false } });
    ASSERT_TRUE(waitUntil([&] { return shownNames(*pane) == QStringList({ "c.txt", "b.txt", "a.txt" }); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames(*pane), QStringList({ "c.txt", "b.txt", "a.txt" }));
    EXPECT_EQ(itemsChanged.count(), 1) << "the sort by size was dropped";
    // The selection is a set of URLs and has not changed, so there is nothing to signal, although
    // selectedItems now follows the new order.
    EXPECT_EQ(selectionChanged.count(), 0);
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ a, c }));
    EXPECT_EQ(itemNames(pane->selectedItems()), QStringList({ "c.txt", "a.txt" })) << "in the new listing order";
    EXPECT_EQ(pane->firstSelectedItem()->name, QStringLiteral("c.txt"));
    EXPECT_TRUE(isConsistent(*pane));

    // Select all stays the one fact it is through a re-sort.
    pane->selectAll();
    // By size, largest first: b has three bytes, c two and a one. Everything stays selected, while
    // the first selected item changes with the rows.
    pane->setSortOrder({ { SortField::size, false } });
    ASSERT_TRUE(waitUntil([&] { return shownNames(*pane) == QStringList({ "b.txt", "c.txt", "a.txt" }); }));
    EXPECT_TRUE(pane->selectsAll());
    EXPECT_EQ(pane->selectionCount(), 3);
    EXPECT_EQ(pane->firstSelectedItem()->name, QStringLiteral("b.txt"));

    // A tag filter applied while a sort of all items runs: the filtered items stay shown.
    FileTagStore::shared().setTag(FileTag::work, { a });
    itemsChanged.clear();
    pane->setSortOrder({ { SortField::size, true } });
    // The filter works at once, on this thread, and makes the sort just started stale. Only the
    // filter's own change is published, hence the count of 1 below.
    pane->setTagFilter(FileTag::work);
    EXPECT_EQ(shownNames(*pane), QStringList({ "a.txt" }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames(*pane), QStringList({ "a.txt" }));
    EXPECT_EQ(itemsChanged.count(), 1);
    EXPECT_TRUE(isConsistent(*pane));
    EXPECT_EQ(pane->allItems().size(), 3);
    // The dropped sort does not lose the chosen order: the rows return at once by size, a with one
    // byte, c with two and b with three.
    pane->setTagFilter(std::nullopt);
    EXPECT_EQ(shownNames(*pane), QStringList({ "a.txt", "c.txt", "b.txt" }));
    EXPECT_TRUE(isConsistent(*pane));
}

// An order chosen while a listing is read applies to that listing too, once it is shown.
TEST(PaneViewModel, OrderChosenDuringAListingAppliesToIt)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dir/a.txt"), "1");
    tree.writeFile(QStringLiteral("dir/b.txt"), "333");
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    tree.writeFile(QStringLiteral("dir/c.txt"), "22");
    pane->reload();
    // Set before the listing requested above can be applied. The order may reach the rows later
    // than the listing does, hence the second wait below.
    pane->setSortOrder({ { SortField::size, false } });
    ASSERT_TRUE(waitForListing(*pane, 2));
    ASSERT_TRUE(waitUntil([&] { return shownNames(*pane) == QStringList({ "b.txt", "c.txt", "a.txt" }); }));
    EXPECT_TRUE(isConsistent(*pane));
}

TEST(PaneViewModel, UnchangedRelistingDisturbsNoView)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dir/x.txt"), "x");
    tree.makeFolder(QStringLiteral("dir/sub"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    QSignalSpy itemsChanged(pane.get(), &PaneViewModel::itemsChanged);
    QSignalSpy selectionChanged(pane.get(), &PaneViewModel::selectionChanged);
    pane->selectAll();
    ASSERT_EQ(selectionChanged.count(), 1);
    pane->reload();
    ASSERT_TRUE(waitForListing(*pane, 2));
    // The listing was applied, as the revision shows, but it equals the one shown, so views are
    // not told to rebuild.
    EXPECT_EQ(itemsChanged.count(), 0);
    EXPECT_EQ(selectionChanged.count(), 1);
    EXPECT_EQ(pane->selection().size(), 2);
    EXPECT_TRUE(isConsistent(*pane));

    // A change is published, and selected items that are gone leave the selection; an item that
    // came since was never selected.
    tree.writeFile(QStringLiteral("dir/x.txt"), "changed");
    QFile::remove(tree.path(QStringLiteral("dir/x.txt")));
    tree.writeFile(QStringLiteral("dir/new.txt"));
    pane->reload();
    ASSERT_TRUE(waitForListing(*pane, 3));
    EXPECT_EQ(itemsChanged.count(), 1);
    // The folder again holds two items, as it did when everything was selected. Keeping "select
    // all" in force would wrongly add new.txt.
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ QUrl::fromLocalFile(tree.path(QStringLiteral("dir/sub"))) }));
    EXPECT_TRUE(isConsistent(*pane));
}

TEST(PaneViewModel, ReloadSelectsTheListedItemsItWasGiven)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dir/old.txt"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    const QUrl old = QUrl::fromLocalFile(tree.path(QStringLiteral("dir/old.txt")));
    pane->setSelection({ old });
    const QUrl made = QUrl::fromLocalFile(tree.writeFile(QStringLiteral("dir/new.txt")));
    // The wanted items replace the old selection once they are listed. One of them does not exist,
    // and it is left out without spoiling the other.
    pane->reload({ made, QUrl::fromLocalFile(tree.path(QStringLiteral("dir/never.txt"))) });
    ASSERT_TRUE(waitForListing(*pane, 2));
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ made }));

    // None of the wanted items listed: the selection the listing left stands.
    pane->reload({ QUrl::fromLocalFile(tree.path(QStringLiteral("dir/never.txt"))) });
    ASSERT_TRUE(waitForListing(*pane, 3));
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ made }));
    EXPECT_EQ(pane->selectedItems().size(), 1);
    EXPECT_EQ(pane->selectedItems().first().name, QStringLiteral("new.txt"));
}

TEST(PaneViewModel, FailedListingEmptiesThePaneUntilTheNextSuccess)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dir/file.txt"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    pane->selectAll();
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("dir"))).removeRecursively());
    pane->reload();
    // A listing that fails still counts as applied, so the revision moves on to 2.
    ASSERT_TRUE(waitForListing(*pane, 2));
    EXPECT_TRUE(pane->items().isEmpty());
    EXPECT_TRUE(pane->allItems().isEmpty());
    EXPECT_TRUE(pane->selection().isEmpty());
    ASSERT_TRUE(pane->errorMessage());
    // The system's own text is looked up, because its wording depends on the locale.
    EXPECT_TRUE(pane->errorMessage()->contains(QString::fromLocal8Bit(std::strerror(ENOENT))));
    // The pane stays at the missing folder, so a later reload succeeds once the folder exists
    // again.
    EXPECT_EQ(pane->currentURL(), folderURL(tree, QStringLiteral("dir")));

    tree.writeFile(QStringLiteral("dir/again.txt"));
    pane->reload();
    ASSERT_TRUE(waitForListing(*pane, 3));
    EXPECT_FALSE(pane->errorMessage());
    EXPECT_EQ(shownNames(*pane), QStringList({ "again.txt" }));
}

TEST(PaneViewModel, OnlyTheNewestOfQuickReloadsIsApplied)
{
    TempTree tree;
    // Three hundred files give the first listing more work than the second, so it may well finish
    // later; its result must not replace the newer one.
    for (int i = 0; i < 300; ++i)
        tree.writeFile(QStringLiteral("first/f%1").arg(i));
    tree.writeFile(QStringLiteral("second/only.txt"));
    auto pane = paneAt(tree.path());
    const qint64 before = pane->contentsRevision();
    QSignalSpy itemsChanged(pane.get(), &PaneViewModel::itemsChanged);
    pane->navigate(folderURL(tree, QStringLiteral("first")));
    pane->navigate(folderURL(tree, QStringLiteral("second")));
    ASSERT_TRUE(waitForListing(*pane, before + 1));
    // The overtaken listing does not count as a revision, and the views hear of one change only.
    EXPECT_EQ(pane->contentsRevision(), before + 1);
    EXPECT_EQ(shownNames(*pane), QStringList({ "only.txt" }));
    EXPECT_EQ(itemsChanged.count(), 1);
}

// A large folder shows the entries read first, sorted, while the rest is read; the whole listing
// then replaces them as any listing does, keeping what was selected meanwhile. A relisting of the
// folder shown, or a listing under a tag filter, shows nothing before it is applied.
TEST(PaneViewModel, LargeFolderShowsItsFirstEntriesWhileTheRestIsRead)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("small/a.txt"));
    for (int i = 0; i < 3000; ++i)
        tree.writeFile(QStringLiteral("large/item %1.txt").arg(i));
    tree.makeFolder(QStringLiteral("large/Folder"));
    auto pane = paneAt(tree.path(QStringLiteral("small")));
    // Without a delay the first entries are shown as soon as they are there; otherwise a fast disk
    // could finish the whole listing first.
    pane->setEntriesSoFarDelay(std::chrono::milliseconds(0));
    struct Shown {
        qsizetype rows = 0;
        bool soFar = false;
        qint64 revision = 0;
        bool consistent = false;
    };
    QList<Shown> shown;
    QUrl selectedMeanwhile;
    QObject::connect(pane.get(), &PaneViewModel::itemsChanged, [&] {
        shown << Shown { pane->items().size(), pane->showsEntriesSoFar(), pane->contentsRevision(),
            bool(isConsistent(*pane)) };
        // Selects once only, during the partial listing, so that the later change can show whether
        // that selection is kept. Index 5 is well within the 1024 rows shown then.
        if (pane->showsEntriesSoFar() && selectedMeanwhile.isEmpty()) {
            selectedMeanwhile = pane->items().at(5).url();
            pane->setSelection({ selectedMeanwhile });
        }
    });
    QSignalSpy soFarChanges(pane.get(), &PaneViewModel::entriesSoFarChanged);

    pane->navigate(folderURL(tree, QStringLiteral("large")));
    ASSERT_TRUE(waitForListing(*pane, 2));
    ASSERT_EQ(shown.size(), 2);
    // The first batch is 1024 of 3001 entries: three thousand files and one folder.
    EXPECT_EQ(shown[0].rows, 1024);
    EXPECT_TRUE(shown[0].soFar);
    EXPECT_EQ(shown[0].revision, 1) << "entries read so far are no applied listing";
    EXPECT_TRUE(shown[0].consistent);
    EXPECT_EQ(shown[1].rows, 3001);
    EXPECT_FALSE(shown[1].soFar);
    EXPECT_EQ(shown[1].revision, 2);
    EXPECT_TRUE(shown[1].consistent);
    // Folders come first in the complete listing, whatever position the folder had when the
    // entries were read.
    EXPECT_EQ(pane->items().first().name, QStringLiteral("Folder"));
    EXPECT_EQ(pane->selection(), QSet<QUrl>({ selectedMeanwhile }));
    EXPECT_FALSE(pane->showsEntriesSoFar());
    EXPECT_EQ(pane->entriesReadSoFar(), 0);

    const qsizetype soFarChangesThen = soFarChanges.count();
    tree.writeFile(QStringLiteral("large/item new.txt"));
    pane->reload();
    ASSERT_TRUE(waitForListing(*pane, 3));
    // The relisting is published once, as the third change overall and with 3002 rows, without
    // partial rows before it.
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last().rows, 3002);
    EXPECT_EQ(soFarChanges.count(), soFarChangesThen);

    // Back to the large folder with a tag filter on (a step of the history keeps the filters).
    pane->navigate(folderURL(tree, QStringLiteral("small")));
    ASSERT_TRUE(waitForListing(*pane, 4));
    pane->setTagFilter(FileTag::work);
    pane->goBack();
    ASSERT_TRUE(waitForListing(*pane, 5));
    EXPECT_EQ(pane->currentURL(), folderURL(tree, QStringLiteral("large")));
    EXPECT_EQ(soFarChanges.count(), soFarChangesThen);
    // No file in the large folder carries the tag, so the filter leaves no rows, although the
    // listing itself succeeded.
    EXPECT_TRUE(pane->items().isEmpty());
}

TEST(PaneViewModel, ReturnToLocalFilesDropsRemoteHistory)
{
    TempTree tree;
    for (const char *name : { "A", "B", "C" })
        tree.makeFolder(QString::fromUtf8(name));
    auto pane = paneAt(tree.path(QStringLiteral("A")));
    const QUrl r1(QStringLiteral("sftp://ann@example.org/r1"));
    const QUrl r2(QStringLiteral("sftp://ann@example.org/r2"));
    const QUrl r3(QStringLiteral("sftp://ann@example.org/r3"));
    const QUrl here(QStringLiteral("sftp://ann@example.org/here"));
    pane->returnToLocalFiles(); // local pane: nothing happens
    EXPECT_FALSE(pane->canGoBack());

    // After these six moves the back stack is A, r1, B, r2, here, r3 and the pane is at C. Two
    // steps back lead to "here", with A, r1, B, r2 behind it and C, r3 ahead.
    for (const QUrl &url :
        { r1, folderURL(tree, QStringLiteral("B")), r2, here, r3, folderURL(tree, QStringLiteral("C")) })
        pane->navigate(url);
    pane->goBack();
    pane->goBack();
    ASSERT_EQ(pane->currentURL(), here);
    ASSERT_EQ(pane->forwardStack(), QList<QUrl>({ folderURL(tree, QStringLiteral("C")), r3 }));

    pane->returnToLocalFiles();
    // The nearest local folder behind the pane is B, and it is taken off the back stack to be
    // shown. Remote entries leave both stacks, and the remote location just left is not added to
    // the forward one.
    EXPECT_EQ(pane->currentURL(), folderURL(tree, QStringLiteral("B")));
    EXPECT_EQ(pane->backStack(), QList<QUrl>({ folderURL(tree, QStringLiteral("A")) }));
    EXPECT_EQ(pane->forwardStack(), QList<QUrl>({ folderURL(tree, QStringLiteral("C")) }));
    EXPECT_FALSE(pane->isRemoteLocation());
    ASSERT_TRUE(waitUntil([&] { return pane->contentsRevision() >= 1 && pane->errorMessage() == std::nullopt; }));

    // With no local folder behind it, the pane goes home.
    PaneSessionSnapshot remoteOnly;
    remoteOnly.path = r1.toString();
    // The record has no back paths, so there is no local folder to return to.
    PaneViewModel remote(remoteOnly);
    remote.returnToLocalFiles();
    EXPECT_EQ(remote.currentURL(), QUrl::fromLocalFile(QDir::homePath()));
    detachedWorkPool().waitForDone();
}

TEST(PaneViewModel, ErrorsAndUninstallableSelection)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("dir/Editor.APPIMAGE"));
    tree.writeFile(QStringLiteral("dir/Tool.AppImage"));
    tree.writeFile(QStringLiteral("dir/notes.txt"));
    tree.makeLink(QStringLiteral("dir/Link.AppImage"), QStringLiteral("Tool.AppImage"));
    auto pane = paneAt(tree.path(QStringLiteral("dir")));
    const auto urlOf = [&](const char *name) {
        return QUrl::fromLocalFile(tree.path(QStringLiteral("dir/") + QString::fromUtf8(name)));
    };
    // The suffix is matched without regard to case. At least one item must be selected and all of
    // them must qualify: one text file spoils the selection, and a link to an AppImage does not
    // count.
    const struct {
        QSet<QUrl> selection;
        bool uninstallable;
    } cases[] = {
        { {}, false },
        { { urlOf("Editor.APPIMAGE") }, true },
        { { urlOf("Editor.APPIMAGE"), urlOf("Tool.AppImage") }, true },
        { { urlOf("Tool.AppImage"), urlOf("notes.txt") }, false },
        { { urlOf("Link.AppImage") }, false },
    };
    for (const auto &c : cases) {
        pane->setSelection(c.selection);
        EXPECT_EQ(pane->canUninstallSelection(), c.uninstallable);
    }

    pane->setErrorMessage(QStringLiteral("earlier"));
    // An empty list of errors leaves the earlier message standing; a list with entries replaces
    // it, one line for each.
    pane->reportErrors({});
    EXPECT_EQ(pane->errorMessage(), QStringLiteral("earlier"));
    pane->reportErrors({ QStringLiteral("one failed"), QStringLiteral("two failed") });
    EXPECT_EQ(pane->errorMessage(), QStringLiteral("one failed\ntwo failed"));
}

// Many panes navigating at once, some destroyed while their listings run: results for a gone pane
// or a stale request must be dropped without touching freed memory (run under ASan).
TEST(PaneViewModel, StormOfNavigations)
{
    TempTree tree;
    const int folderCount = 6;
    for (int f = 0; f < folderCount; ++f) {
        // The folders hold 40 to 240 files, so listings take different times and can finish in
        // another order than they were requested.
        for (int i = 0; i < 40 * (f + 1); ++i)
            tree.writeFile(QStringLiteral("f%1/item%2").arg(f).arg(i));
        // The modulo closes the ring: f5 links to f0. Each link counts as one entry of its folder.
        tree.makeLink(QStringLiteral("f%1/link").arg(f), QStringLiteral("../f%1").arg((f + 1) % folderCount));
    }
    std::vector<std::unique_ptr<PaneViewModel>> panes;
    for (int p = 0; p < 8; ++p)
        panes.push_back(paneAt(tree.path(QStringLiteral("f0"))));

    for (int round = 0; round < 60; ++round) {
        for (size_t p = 0; p < panes.size(); ++p) {
            if (!panes[p])
                continue;
            // Spreads the panes over the folders and moves each one on every round: pane 7 in
            // round 3 goes to folder 10 % 6 = 4.
            const int folder = int((round + p) % folderCount);
            panes[p]->navigate(folderURL(tree, QStringLiteral("f%1").arg(folder)));
            // Going back right after navigating overtakes a listing that has only just been
            // requested; the switch of hidden files below does the same through another path.
            if (round % 7 == 3)
                panes[p]->goBack();
            if (round % 11 == 5)
                panes[p]->setShowHidden(!panes[p]->showHidden());
        }
        // Rounds 9, 19 and so on up to 59 destroy panes 0 to 5 while their listings may still be
        // running. Panes 6 and 7 survive for the checks below.
        if (round % 10 == 9)
            panes[size_t(round / 10)].reset();
        // Delivers results that are ready without waiting for the rest, so stale and current ones
        // mix across the rounds.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(detachedWorkPool().waitForDone(60000));
    for (auto &pane : panes) {
        if (!pane)
            continue;
        const qint64 revision = pane->contentsRevision();
        // The newest listing is the one that ends up shown.
        pane->reload();
        ASSERT_TRUE(waitForListing(*pane, revision + 1));
        // The expected count is read from the folder itself, since the last one shown depends on
        // the moves above. The tree has no hidden files, so it does not matter how the pane's
        // switch was left.
        const QDir shown(pane->currentURL().toLocalFile());
        EXPECT_EQ(pane->items().size(),
            qsizetype(shown.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()));
        EXPECT_TRUE(isConsistent(*pane));
    }
}
