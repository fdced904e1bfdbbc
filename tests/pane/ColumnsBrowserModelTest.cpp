/*
 * Drives a ColumnsBrowserModel over a real PaneViewModel on temporary folder trees and checks what
 * clicks, reloads and drops do to it. Level 0 shows the pane's own folder, and level n above it
 * lists entry n - 1 of the stack of open folders. Folders are listed asynchronously, so a test
 * builds a Browser, which waits for the pane's first listing, then clicks and waits for settled()
 * before it reads an opened column. The selection belongs to the pane and the stack and anchor to
 * the model, so many checks look at both after one click.
 */
#include "pane/ColumnsBrowserModel.h"

#include "pane/PaneViewModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ColumnState = ColumnsBrowserModel::ColumnState;

// A pane in `folder` that has shown its first listing.
struct ListedPane {
    // A lambda called on the spot builds the snapshot, so the pane is constructed with its folder
    // already set.
    explicit ListedPane(const QString &folder)
        : pane([&] {
            PaneSessionSnapshot snapshot;
            snapshot.path = folder;
            return snapshot;
        }())
    {
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return from the
        // function and do not compile in a constructor. A pane that never lists is recorded as a
        // failure and the test body still runs.
        EXPECT_TRUE(waitUntil([this] { return pane.contentsRevision() >= 1; }));
    }

    PaneViewModel pane;
};

// A browser over a listed pane.
struct Browser : ListedPane {
    // The pane sits in the base class, so it is built and listed before the model that refers to
    // it, and destroyed after it.
    explicit Browser(const QString &folder)
        : ListedPane(folder)
        , model(pane)
    {
    }

    // The item named `name` in the column at `level`, which must be listed.
    FileItem item(int level, const QString &name) const
    {
        for (const FileItem &item : model.column(level).items) {
            if (item.name == name)
                return item;
        }
        // The failure is not fatal: the caller goes on with a default-constructed item, so later
        // checks in the same test may fail as a consequence.
        ADD_FAILURE() << "no " << name.toStdString() << " at level " << level;
        return {};
    }

    // Waits until every open column is listed or failed.
    bool settled() const
    {
        // Level 0 is left out because ListedPane has already waited for it. Only the loading state
        // holds the wait up, so a failed column counts as settled and tests that care check the
        // state themselves.
        return waitUntil([this] {
            for (int level = 1; level < model.columnCount(); ++level) {
                if (model.column(level).state == ColumnState::loading)
                    return false;
            }
            return true;
        });
    }

    // A plain click on `name` at `level`, then the columns settled.
    bool open(int level, const QString &name)
    {
        model.click(level, item(level, name), Qt::NoModifier);
        return settled();
    }

    QStringList stackNames() const
    {
        // The last path part of each open folder, leftmost column first. For example, a, a/b and
        // a/b/c give "a", "b", "c".
        QStringList names;
        for (const QUrl &url : model.stack())
            names << url.fileName();
        return names;
    }

    QStringList names(int level) const { return itemNames(model.column(level).items); }

    ColumnsBrowserModel model;
};

// A set, because the pane's selection is compared without regard to order.
QSet<QUrl> urlsIn(const TempTree &tree, const QStringList &relatives)
{
    QSet<QUrl> urls;
    for (const QString &relative : relatives)
        urls.insert(QUrl::fromLocalFile(tree.path(relative)));
    return urls;
}

// a/ holding b/ (holding c/ and c.txt), x/, and the files a1.txt, a2.txt, a3.txt; the top holds
// top.txt too.
void layOutLevels(TempTree &tree)
{
    // Writing the deepest file also creates the folders a, a/b and a/b/c above it; only the empty
    // a/x has to be made by itself.
    tree.writeFile(QStringLiteral("a/b/c/deep.txt"));
    tree.writeFile(QStringLiteral("a/b/c.txt"));
    tree.makeFolder(QStringLiteral("a/x"));
    for (const char *name : { "a/a1.txt", "a/a2.txt", "a/a3.txt", "top.txt" })
        tree.writeFile(QString::fromUtf8(name));
}

} // namespace

TEST(ColumnsBrowserModel, TheColumnKeyJoinsGenerationHiddenFlagAndPath)
{
    TempTree tree;
    Browser browser(tree.path());
    EXPECT_EQ(browser.model.generation(), 0);
    // The first listing was revision 1 and left the generation at 0. Waiting for revisions 2, 3
    // and 4 in turn lets each reload finish before the next begins, so three reloads bring the
    // generation to 3.
    for (qint64 revision = 2; revision <= 4; ++revision) {
        browser.pane.reload();
        ASSERT_TRUE(waitUntil([&] { return browser.pane.contentsRevision() >= revision; }));
    }
    EXPECT_EQ(browser.model.generation(), 3);
    // The folder asked about is not open in any column: the key is put together from the model's
    // generation, the pane's hidden flag and the path given.
    EXPECT_EQ(browser.model.columnKey(QUrl::fromLocalFile(QStringLiteral("/tmp/a"))), QStringLiteral("3|0|/tmp/a"));
    // Switching hidden files on changes two parts of the key without a wait: the generation goes
    // from 3 to 4 and the flag from 0 to 1.
    browser.pane.setShowHidden(true);
    EXPECT_EQ(browser.model.columnKey(QUrl::fromLocalFile(QStringLiteral("/tmp/a"))), QStringLiteral("4|1|/tmp/a"));
}

TEST(ColumnsBrowserModel, PlainClicksOpenAndCloseColumnsAndSelectTheClickedItemAlone)
{
    TempTree tree;
    layOutLevels(tree);
    Browser browser(tree.path());
    QSignalSpy columns(&browser.model, &ColumnsBrowserModel::columnsChanged);

    ASSERT_TRUE(browser.open(0, QStringLiteral("a")));
    // Folders first, then by name.
    EXPECT_EQ(browser.names(1), QStringList({ "b", "x", "a1.txt", "a2.txt", "a3.txt" }));
    ASSERT_TRUE(browser.open(1, QStringLiteral("b")));
    ASSERT_TRUE(browser.open(2, QStringLiteral("c")));
    EXPECT_EQ(browser.stackNames(), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(browser.names(3), QStringList({ "deep.txt" }));
    // Three folders are open, but only the one clicked last is selected, since a plain click
    // replaces the selection.
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "a/b/c" }));

    // Levels 1 to 3 open: a folder clicked in level 1 keeps two.
    ASSERT_TRUE(browser.open(1, QStringLiteral("x")));
    // The stack a, b, c is cut back to the folders left of the clicked row's contents, here just
    // a, and then x is added.
    EXPECT_EQ(browser.stackNames(), QStringList({ "a", "x" }));
    // An empty folder ends as listed with no items, which is distinct from loading and from
    // failed.
    EXPECT_EQ(browser.model.column(2).state, ColumnState::listed);
    EXPECT_TRUE(browser.names(2).isEmpty());
    // The folder open to the right stays highlighted although the selection moved on.
    EXPECT_TRUE(browser.model.isHighlighted(0, browser.item(0, QStringLiteral("a"))));
    // The folder b is neither open any more nor selected, so nothing is left to highlight it.
    EXPECT_FALSE(browser.model.isHighlighted(1, browser.item(1, QStringLiteral("b"))));

    // A file in the first column closes both and is all that is selected.
    const qsizetype before = columns.size();
    // No wait is needed after this click, as a file opens no column. Both open columns close under
    // a single columnsChanged, which is why the count below rises by one and not by two.
    browser.model.click(0, browser.item(0, QStringLiteral("top.txt")), Qt::NoModifier);
    EXPECT_TRUE(browser.model.stack().isEmpty());
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "top.txt" }));
    EXPECT_EQ(columns.size(), before + 1);
    EXPECT_EQ(browser.model.anchor(), QUrl::fromLocalFile(tree.path(QStringLiteral("top.txt"))));
}

TEST(ColumnsBrowserModel, CtrlAndShiftClicksChangeOnlyTheSelection)
{
    TempTree tree;
    layOutLevels(tree);
    Browser browser(tree.path());
    ASSERT_TRUE(browser.open(0, QStringLiteral("a")));

    // Ctrl on a folder toggles it; no column opens or closes.
    browser.model.click(1, browser.item(1, QStringLiteral("b")), Qt::ControlModifier);
    EXPECT_EQ(browser.stackNames(), QStringList({ "a" }));
    // The selection can span columns: a in level 0 stays selected while b in level 1 is added.
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "a", "a/b" }));
    // With Ctrl and Shift held together Ctrl decides: b is toggled off again, where a Shift run
    // would have selected it.
    browser.model.click(1, browser.item(1, QStringLiteral("b")), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "a" }));

    // Shift: the run from the anchor in this column (b, toggled last) to the clicked item.
    browser.model.click(1, browser.item(1, QStringLiteral("a2.txt")), Qt::ShiftModifier);
    // Level 1 shows b, x, a1.txt, a2.txt, a3.txt, so the run from b to a2.txt takes the first
    // four. It replaces the selection, which drops a.
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "a/b", "a/x", "a/a1.txt", "a/a2.txt" }));
    // A Shift click inside the anchor's column leaves the anchor where it was, so a further one
    // would again measure from b.
    EXPECT_EQ(browser.model.anchor(), QUrl::fromLocalFile(tree.path(QStringLiteral("a/b"))));

    // An anchor in another column: the clicked item alone, which becomes the anchor.
    browser.model.click(0, browser.item(0, QStringLiteral("top.txt")), Qt::ShiftModifier);
    EXPECT_EQ(browser.pane.selection(), urlsIn(tree, { "top.txt" }));
    EXPECT_EQ(browser.model.anchor(), QUrl::fromLocalFile(tree.path(QStringLiteral("top.txt"))));
    // Unlike the plain click on top.txt in the test above, the Shift click leaves the column of a
    // open.
    EXPECT_EQ(browser.stackNames(), QStringList({ "a" }));
}

TEST(ColumnsBrowserModel, HiddenFilesAndReloadsListEveryOpenColumnAgainAndNavigationClosesThem)
{
    TempTree tree;
    layOutLevels(tree);
    tree.writeFile(QStringLiteral("a/.hidden-a"));
    tree.writeFile(QStringLiteral("a/b/.hidden-b"));
    tree.writeFile(QStringLiteral("a/b/c/.hidden-c"));
    Browser browser(tree.path());
    ASSERT_TRUE(browser.open(0, QStringLiteral("a")));
    ASSERT_TRUE(browser.open(1, QStringLiteral("b")));
    ASSERT_TRUE(browser.open(2, QStringLiteral("c")));

    browser.pane.setShowHidden(true);
    // Checked before anything waits: the open columns must turn to loading as soon as the flag
    // changes, not keep showing items listed under the old one.
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(browser.model.column(level).state, ColumnState::loading) << level;
    ASSERT_TRUE(browser.settled());
    EXPECT_EQ(browser.stackNames(), QStringList({ "a", "b", "c" }));
    EXPECT_TRUE(browser.names(1).contains(QStringLiteral(".hidden-a")));
    EXPECT_TRUE(browser.names(2).contains(QStringLiteral(".hidden-b")));
    EXPECT_EQ(browser.names(3), QStringList({ ".hidden-c", "deep.txt" }));

    // A file operation's reload lists the columns again: a new file shows.
    tree.writeFile(QStringLiteral("a/b/c/new.txt"));
    // The revision is awaited before settled(), because settled() alone also holds while columns
    // still show their earlier listing.
    const qint64 revision = browser.pane.contentsRevision();
    browser.pane.reload();
    ASSERT_TRUE(waitUntil([&] { return browser.pane.contentsRevision() > revision; }));
    ASSERT_TRUE(browser.settled());
    EXPECT_EQ(browser.names(3), QStringList({ ".hidden-c", "deep.txt", "new.txt" }));

    // The columns and the anchor go at once, without waiting for the new folder's listing; only
    // level 0 remains.
    browser.pane.navigate(QUrl::fromLocalFile(tree.path(QStringLiteral("a/b"))));
    EXPECT_TRUE(browser.model.stack().isEmpty());
    EXPECT_FALSE(browser.model.anchor());
    EXPECT_EQ(browser.model.columnCount(), 1);
}

TEST(ColumnsBrowserModel, TheSeventeenthListingDropsThoseOfFoldersNoLongerOpen)
{
    TempTree tree;
    for (int i = 1; i <= 17; ++i)
        tree.makeFolder(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    Browser browser(tree.path());
    // Each click at level 0 replaces the one open column, yet the listings of the folders closed
    // that way stay stored, so the count equals the number of folders visited. The names are
    // padded to two digits, f01 to f16.
    for (int i = 1; i <= 16; ++i) {
        ASSERT_TRUE(browser.open(0, QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))));
        EXPECT_EQ(browser.model.storedListings(), i);
    }
    ASSERT_TRUE(browser.open(0, QStringLiteral("f17")));
    // Sixteen listings were stored, all of folders closed by now. The seventeenth drops them and
    // leaves just that of f17, which is open.
    EXPECT_EQ(browser.model.storedListings(), 1);
    EXPECT_EQ(browser.stackNames(), QStringList({ "f17" }));
    EXPECT_EQ(browser.model.column(1).state, ColumnState::listed);
}

TEST(ColumnsBrowserModel, AFolderThatCannotBeReadShowsWhyAndIsReadAgainWhenOpenedAgain)
{
    TempTree tree;
    tree.makeFolder(QStringLiteral("gone"));
    tree.writeFile(QStringLiteral("other.txt"));
    Browser browser(tree.path());
    // Taken while the folder still exists, so that the same item can be clicked after the folder
    // has been removed.
    const FileItem gone = browser.item(0, QStringLiteral("gone"));
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("gone"))).removeRecursively());

    browser.model.click(0, gone, Qt::NoModifier);
    ASSERT_TRUE(browser.settled());
    const ColumnsBrowserModel::Column failed = browser.model.column(1);
    EXPECT_EQ(failed.state, ColumnState::failed);
    EXPECT_TRUE(failed.errorText.contains(QStringLiteral("could not be read"))) << failed.errorText.toStdString();
    EXPECT_TRUE(failed.errorText.contains(tree.path(QStringLiteral("gone"))));
    // A failed read is not stored, which is what lets the folder be read again later.
    EXPECT_EQ(browser.model.storedListings(), 0);

    // Back again: listed anew, not the failure.
    tree.writeFile(QStringLiteral("gone/back.txt"));
    // Clicking a file closes the failed column, so the next click opens the folder afresh.
    browser.model.click(0, browser.item(0, QStringLiteral("other.txt")), Qt::NoModifier);
    browser.model.click(0, gone, Qt::NoModifier);
    ASSERT_TRUE(browser.settled());
    EXPECT_EQ(browser.model.column(1).state, ColumnState::listed);
    EXPECT_EQ(browser.names(1), QStringList({ "back.txt" }));
}

TEST(ColumnsBrowserModel, DropsGoIntoTheFolderRowOrTheFolderTheColumnLists)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a/b/file.txt"));
    tree.makeFolder(QStringLiteral("a/b/inner"));
    tree.makeFolder(QStringLiteral("target"));
    tree.makeLink(QStringLiteral("a/b/toTarget"), tree.path(QStringLiteral("target")));
    tree.writeFile(QStringLiteral("source/moved.txt"), "m");
    tree.writeFile(QStringLiteral("source/copied.txt"), "c");
    Browser browser(tree.path());
    ASSERT_TRUE(browser.open(0, QStringLiteral("a")));
    ASSERT_TRUE(browser.open(1, QStringLiteral("b")));

    const QUrl b = QUrl::fromLocalFile(tree.path(QStringLiteral("a/b")));
    // A file row cannot take a drop itself, so the folder its column lists does. No row at all, as
    // in the next check, gives the same answer.
    EXPECT_EQ(browser.model.dropDestination(2, browser.item(2, QStringLiteral("file.txt"))), b);
    EXPECT_EQ(browser.model.dropDestination(2, std::nullopt), b);
    EXPECT_EQ(browser.model.dropDestination(2, browser.item(2, QStringLiteral("inner"))),
        QUrl::fromLocalFile(tree.path(QStringLiteral("a/b/inner"))));
    // A link to a folder resolves to its target. The expected path is made canonical too, because
    // the temporary folder's own path may contain links.
    EXPECT_EQ(browser.model.dropDestination(2, browser.item(2, QStringLiteral("toTarget"))),
        QUrl::fromLocalFile(QDir(tree.path(QStringLiteral("target"))).canonicalPath()));
    EXPECT_EQ(browser.model.dropDestination(0, browser.item(0, QStringLiteral("a"))),
        QUrl::fromLocalFile(tree.path(QStringLiteral("a"))));

    // Real drops on a file row of the deepest column: moved, and copied with the copy flag.
    const QUrl fileRowDestination = browser.model.dropDestination(2, browser.item(2, QStringLiteral("file.txt")));
    // The last argument is the copy flag: false moves the file, so its source must be gone
    // afterwards. The work runs in the background, hence the wait for the arrival.
    browser.pane.dropItems(
        { QUrl::fromLocalFile(tree.path(QStringLiteral("source/moved.txt"))) }, fileRowDestination, false);
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("a/b/moved.txt")); }));
    EXPECT_FALSE(tree.exists(QStringLiteral("source/moved.txt")));
    browser.pane.dropItems(
        { QUrl::fromLocalFile(tree.path(QStringLiteral("source/copied.txt"))) }, fileRowDestination, true);
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("a/b/copied.txt")); }));
    EXPECT_TRUE(tree.exists(QStringLiteral("source/copied.txt")));
    // The pane itself shows the top folder, so a drop that ignored the destination given would
    // have left the file there.
    EXPECT_FALSE(tree.exists(QStringLiteral("moved.txt")));
}
