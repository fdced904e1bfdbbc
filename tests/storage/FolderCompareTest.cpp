/*
 * Checks the folder comparison on local folders: how two entries are matched, how the list is
 * ordered, what a copy of the missing entries does, and which folder pairs are refused. Most tests
 * build a CompareShell, fill its left and right folders, call compared() and then copied(), and
 * read the model's list as lines of path and status. Several change the disk between the two
 * calls, since a copy works from the list made earlier. The shell also records the folders each
 * copy reports as changed and holds the undo stack the copies go to.
 */
#include "storage/FolderCompareModel.h"

#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"

#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Sets the modification time of `path` to `seconds` since 1970 plus `nanoseconds`.
void setTime(const QString &path, qint64 seconds, long nanoseconds)
{
    // Access and modification time get the same value. The nanoseconds must stay below
    // 1,000,000,000 or utimensat refuses the call.
    const timespec times[2] = { { time_t(seconds), nanoseconds }, { time_t(seconds), nanoseconds } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The members are built in the order they are declared: progress needs undo, and journal needs
// appFolder and progress, so they cannot be reordered freely. The journal gets a folder of its
// own, apart from the tree being compared.
struct CompareShell {
    TempTree tree;
    TempTree appFolder;
    UndoCenter undo;
    ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
    OperationRecovery journal { appFolder.path(), progress };
    // Held by pointer so that a test can destroy the model while its copy is still under way.
    std::unique_ptr<FolderCompareModel> model;
    // The folders each copy run reported changed, as paths below the tree.
    QList<QStringList> changes;

    CompareShell()
    {
        tree.makeFolder(QStringLiteral("left"));
        tree.makeFolder(QStringLiteral("right"));
        // Cuts the tree's path and the slash after it, so the folder "right" inside the tree is
        // recorded as just "right". It captures the shell, which therefore has to live until a
        // running copy has reported.
        const auto changed = [this](const QList<QUrl> &folders) {
            QStringList paths;
            for (const QUrl &folder : folders)
                paths << folder.toLocalFile().mid(tree.path().size() + 1);
            changes << paths;
        };
        model = std::make_unique<FolderCompareModel>(QUrl::fromLocalFile(tree.path(QStringLiteral("left"))),
            QUrl::fromLocalFile(tree.path(QStringLiteral("right"))),
            FolderCompareServices { &journal, &progress, &undo, changed });
    }
    bool compared()
    {
        model->startComparison();
        // True means that the comparison ended in time, with or without an error.
        return waitUntil([&] { return !model->isComparing(); }, 20000);
    }
    bool copied(bool toRight)
    {
        model->copyMissing(toRight);
        // The list is compared again after a successful copy, so waiting for isSyncing() alone
        // could return while the old list is still there. When there is nothing to copy, both
        // flags are already false and this returns at once.
        return waitUntil([&] { return !model->isSyncing() && !model->isComparing(); }, 20000);
    }
    QStringList listing() const
    {
        QStringList lines;
        for (const FolderComparisonItem &item : model->items())
            lines << item.relativePath + QLatin1Char(' ') + CompareStatuses::rawValue(item.status);
        return lines;
    }
};

} // namespace

TEST(FolderCompare, WholeSecondsSizeAndKindDecide)
{
    CompareShell shell;
    const qint64 ten = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    // Both files hold the same four bytes, so only their times can make a pair differ.
    const auto pair = [&](const char *name, qint64 leftSeconds, long leftNanos, qint64 rightSeconds, long rightNanos) {
        setTime(shell.tree.writeFile(QStringLiteral("left/") + QLatin1String(name), "same"), leftSeconds, leftNanos);
        setTime(shell.tree.writeFile(QStringLiteral("right/") + QLatin1String(name), "same"), rightSeconds, rightNanos);
    };
    // The times are 0.7 seconds apart but fall in one second, so the files count as identical.
    pair("a-same-second", ten, 200'000'000, ten, 900'000'000);
    // Only 0.2 seconds apart, at 0.9 and 1.1, but in two different seconds, so the files count as
    // different. Rounding or a tolerance would give another answer than cutting off the fraction.
    pair("b-next-second", ten, 900'000'000, ten + 1, 100'000'000);
    // Five bytes against six; the equal times set below leave the size as the only difference.
    shell.tree.writeFile(QStringLiteral("left/c-size"), "short");
    shell.tree.writeFile(QStringLiteral("right/c-size"), "longer");
    setTime(shell.tree.path(QStringLiteral("left/c-size")), ten, 0);
    setTime(shell.tree.path(QStringLiteral("right/c-size")), ten, 0);
    shell.tree.writeFile(QStringLiteral("left/d-kind"), "file");
    shell.tree.makeFolder(QStringLiteral("right/d-kind"));
    // Never listed: hidden names and links.
    shell.tree.writeFile(QStringLiteral("left/.hidden"), "h");
    shell.tree.makeLink(QStringLiteral("left/link"), shell.tree.path(QStringLiteral("left/c-size")));
    // Numbers in names are ordered by value: file9 is expected before file10, though plain text
    // order would turn them round.
    shell.tree.writeFile(QStringLiteral("right/file10"), "n");
    shell.tree.writeFile(QStringLiteral("right/file9"), "n");

    ASSERT_TRUE(shell.compared());
    EXPECT_FALSE(shell.model->errorMessage());
    EXPECT_EQ(shell.listing(),
        (QStringList { "a-same-second identical", "b-next-second different", "c-size different", "d-kind different",
            "file9 onlyRight", "file10 onlyRight" }));
    // The fourth item is d-kind, a file on the left and a folder on the right; isDirectory is
    // false here, as on the left. The id joins status and path, so it changes when the status
    // does.
    const FolderComparisonItem kind = shell.model->items().at(3);
    EXPECT_FALSE(kind.isDirectory);
    EXPECT_EQ(kind.id(), QStringLiteral("different:d-kind"));
    // Of the six items one is identical, and identical ones are hidden until
    // setShowsIdentical(true), hence five and then six.
    EXPECT_EQ(shell.model->visibleItems().size(), 5);
    shell.model->setShowsIdentical(true);
    EXPECT_EQ(shell.model->visibleItems().size(), 6);

    // A file against a folder is never copied.
    ASSERT_TRUE(shell.copied(false));
    EXPECT_TRUE(QFileInfo(shell.tree.path(QStringLiteral("left/d-kind"))).isFile());
}

// Trees wide enough to be walked by several threads at once come together as one list in the file
// manager's order: every path once, names differing only in case apart (upper case first), a pipe
// listed like a file.
TEST(FolderCompare, WideTreesMergeIntoOneOrderedList)
{
    CompareShell shell;
    const qint64 ten = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    // Forty folders of three files each, equal on both sides except f33/file-1, whose right copy
    // has five bytes instead of four.
    for (int folder = 1; folder <= 40; ++folder) {
        for (int file = 1; file <= 3; ++file) {
            const QString path = QStringLiteral("f%1/file-%2").arg(folder).arg(file);
            const bool changed = folder == 33 && file == 1;
            setTime(shell.tree.writeFile(QStringLiteral("left/") + path, "same"), ten, 0);
            setTime(shell.tree.writeFile(QStringLiteral("right/") + path, changed ? "other" : "same"), ten, 0);
        }
        // Both sides' folders at one time: the writes above may straddle a second on a loaded machine.
        for (const QLatin1String side : { QLatin1String("left/"), QLatin1String("right/") })
            setTime(shell.tree.path(side + QStringLiteral("f%1").arg(folder)), ten, 0);
    }
    // On a file system that tells case apart these are two folders, so each is missing on the
    // other side instead of forming a pair.
    shell.tree.writeFile(QStringLiteral("left/Docs/a"), "a");
    shell.tree.writeFile(QStringLiteral("right/docs/b"), "b");
    // Opening a pipe for reading blocks until a writer comes, so a walk that opened it would hang
    // until the wait runs out.
    ASSERT_EQ(::mkfifo(shell.tree.path(QStringLiteral("left/pipe")).toLocal8Bit().constData(), 0600), 0);

    ASSERT_TRUE(shell.compared());
    EXPECT_FALSE(shell.model->errorMessage());
    // 40 folders, 120 files, the four paths of Docs and docs, and the pipe: 165 items. A path
    // listed twice or lost between threads would change the sum.
    EXPECT_EQ(shell.model->items().size(), 40 + 120 + 4 + 1);
    QStringList notIdentical;
    for (const QString &line : shell.listing()) {
        if (!line.endsWith(QLatin1String(" identical")))
            notIdentical << line;
    }
    // Both folder names come before what is in them: "docs" stands ahead of "Docs/a", as the names
    // are compared without case first.
    EXPECT_EQ(notIdentical,
        (QStringList { "Docs onlyLeft", "docs onlyRight", "Docs/a onlyLeft", "docs/b onlyRight", "f33/file-1 different",
            "pipe onlyLeft" }));
    // Keeps only the top folders f1 to f40 by leaving out paths with a slash. They must follow
    // their numbers, with f2 before f10.
    QStringList folders;
    for (const FolderComparisonItem &item : shell.model->items()) {
        if (item.relativePath.startsWith(QLatin1Char('f')) && !item.relativePath.contains(QLatin1Char('/')))
            folders << item.relativePath;
    }
    QStringList expected;
    for (int folder = 1; folder <= 40; ++folder)
        expected << QStringLiteral("f%1").arg(folder);
    EXPECT_EQ(folders, expected);
}

TEST(FolderCompare, AMissingFolderIsCopiedOnceWithItsHiddenFilesAndThenIdentical)
{
    CompareShell shell;
    for (const char *name : { "Photos/a.jpg", "Photos/b.jpg", "Photos/c.jpg", "Photos/.thumbs" })
        shell.tree.writeFile(QStringLiteral("left/") + QLatin1String(name), name);
    ASSERT_TRUE(shell.compared());
    EXPECT_EQ(shell.listing(),
        (QStringList { "Photos onlyLeft", "Photos/a.jpg onlyLeft", "Photos/b.jpg onlyLeft", "Photos/c.jpg onlyLeft" }));
    EXPECT_EQ(shell.model->rightOnlyItems().size(), 0);

    ASSERT_TRUE(shell.copied(true));
    EXPECT_FALSE(shell.model->errorMessage()) << shell.model->errorMessageText().toStdString();
    // One report naming only the receiving folder: Photos is copied as a whole, not once more for
    // each file listed under it.
    EXPECT_EQ(shell.changes, (QList<QStringList> { { "right" } }));
    EXPECT_EQ(entryNames(shell.tree.path(QStringLiteral("right/Photos"))),
        (QStringList { ".thumbs", "a.jpg", "b.jpg", "c.jpg" }));
    // Would exist if the folder had been copied a second time into its own copy.
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("right/Photos/Photos")));
    // Compared again after the copy: the files are alike now.
    EXPECT_EQ(shell.model->count(CompareStatus::onlyLeft), 0);
    // Photos and its three visible files make four. The sum allows either status for the folder
    // itself, while the loop below insists that the files are identical.
    EXPECT_EQ(shell.model->count(CompareStatus::identical) + shell.model->count(CompareStatus::different), 4);
    for (const FolderComparisonItem &item : shell.model->items()) {
        if (!item.isDirectory) {
            EXPECT_EQ(item.status, CompareStatus::identical) << item.relativePath.toStdString();
        }
    }

    // The copy is one step of the undo stack: undoing it moves the copies to the Trash.
    ASSERT_TRUE(shell.undo.canUndo());
    // The single undo has to take back the folder with everything in it, and must leave the
    // originals on the left alone.
    EXPECT_TRUE(awaitTask(shell.undo.undo()));
    EXPECT_FALSE(shell.tree.exists(QStringLiteral("right/Photos")));
    EXPECT_TRUE(shell.tree.exists(QStringLiteral("left/Photos/a.jpg")));
}

TEST(FolderCompare, MissingParentsAreMadeAndATargetThatAppearedIsSkipped)
{
    CompareShell shell;
    shell.tree.writeFile(QStringLiteral("left/shared/deep/inner/new.txt"), "new");
    shell.tree.writeFile(QStringLiteral("left/shared/keep.txt"), "left keep");
    shell.tree.writeFile(QStringLiteral("left/z-late.txt"), "left late");
    // The folders exist on both sides when compared, so only new.txt, keep.txt and z-late.txt
    // count as missing on the right.
    shell.tree.makeFolder(QStringLiteral("right/shared/deep/inner"));
    ASSERT_TRUE(shell.compared());
    ASSERT_EQ(shell.model->leftOnlyItems().size(), 3);

    // Meanwhile the folders on the right go, and a file of one name appears there.
    ASSERT_TRUE(QDir(shell.tree.path(QStringLiteral("right/shared/deep"))).removeRecursively());
    // Appears after the comparison, so z-late.txt is still on the list to copy. The local run
    // passes over it without an error and keeps the text already there.
    shell.tree.writeFile(QStringLiteral("right/z-late.txt"), "right late");
    ASSERT_TRUE(shell.copied(true));
    EXPECT_FALSE(shell.model->errorMessage()) << shell.model->errorMessageText().toStdString();
    // The folders made on the way count as changed: a pane may show one only once it is made.
    EXPECT_EQ(shell.changes,
        (QList<QStringList> { { "right", "right/shared", "right/shared/deep", "right/shared/deep/inner" } }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/shared/deep/inner/new.txt")), QByteArray("new"));
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/shared/keep.txt")), QByteArray("left keep"));
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/z-late.txt")), QByteArray("right late"));
}

// A copy goes on when the tool that started it closes; the panes still learn what it changed.
TEST(FolderCompare, ACopyThatOutlivesItsModelStillTellsItsFolders)
{
    CompareShell shell;
    shell.tree.writeFile(QStringLiteral("left/late.txt"), "late");
    ASSERT_TRUE(shell.compared());
    shell.model->copyMissing(true);
    // No events are processed between the start and this line, so the model is gone before the
    // copy can report through it.
    shell.model.reset();
    // The shell's own copied() would ask the model, which no longer exists, so the wait looks at
    // the recorded folders.
    ASSERT_TRUE(waitUntil([&] { return !shell.changes.isEmpty(); }, 20000));
    EXPECT_EQ(shell.changes, (QList<QStringList> { { "right" } }));
    EXPECT_EQ(shell.tree.read(QStringLiteral("right/late.txt")), QByteArray("late"));
}

TEST(FolderCompare, SameOrNestedFoldersAreRefused)
{
    CompareShell shell;
    shell.tree.writeFile(QStringLiteral("left/b/file"), "f");
    const QUrl outer = QUrl::fromLocalFile(shell.tree.path(QStringLiteral("left")));
    // The inner folder reached through a link is inside all the same.
    shell.tree.makeLink(QStringLiteral("elsewhere"), shell.tree.path(QStringLiteral("left/b")));
    for (const QString &inner :
        { shell.tree.path(QStringLiteral("left/b")), shell.tree.path(QStringLiteral("elsewhere")) }) {
        // Both orders are tried, because a check that only looked for the right folder inside the
        // left would miss the reverse.
        for (const bool innerOnLeft : { false, true }) {
            FolderCompareModel model(
                innerOnLeft ? QUrl::fromLocalFile(inner) : outer, innerOnLeft ? outer : QUrl::fromLocalFile(inner));
            model.startComparison();
            ASSERT_TRUE(waitUntil([&] { return !model.isComparing(); }, 20000));
            EXPECT_EQ(model.errorMessage(),
                QStringLiteral("One folder is inside the other. Choose two folders that are not inside each other."));
            EXPECT_TRUE(model.items().isEmpty());
        }
    }
    // "left/." is another spelling of the same folder, so comparing the two URLs as plain text
    // would not find them equal.
    FolderCompareModel same(outer, QUrl::fromLocalFile(shell.tree.path(QStringLiteral("left/."))));
    same.startComparison();
    // Checked without waiting: the same folder is refused within startComparison itself, while the
    // nested pairs above are waited for.
    EXPECT_FALSE(same.isComparing());
    EXPECT_EQ(same.errorMessage(), QStringLiteral("Choose two different folders to compare."));
}

TEST(FolderCompare, ChoosingAFolderEmptiesTheList)
{
    CompareShell shell;
    shell.tree.writeFile(QStringLiteral("left/only.txt"), "o");
    ASSERT_TRUE(shell.compared());
    ASSERT_EQ(shell.model->leftOnlyItems().size(), 1);
    const QString other = shell.tree.makeFolder(QStringLiteral("other"));
    // The first argument false picks the right side. The trailing slash is dropped, so the URL
    // equals the one without it.
    shell.model->setFolder(false, QUrl::fromLocalFile(other + QStringLiteral("/")));
    EXPECT_EQ(shell.model->rightURL(), QUrl::fromLocalFile(other));
    EXPECT_TRUE(shell.model->items().isEmpty());
    // With the list emptied there is nothing to start. A list left over from the old pair would
    // have put only.txt into the new folder.
    shell.model->copyMissing(true);
    EXPECT_FALSE(shell.model->isSyncing());
    EXPECT_TRUE(entryNames(other).isEmpty());
}

TEST(FolderCompare, AnUnreadableFolderFailsTheComparisonWithItsPath)
{
    // Root may read a folder whatever its mode, so the failure can only be brought about as an
    // ordinary user.
    runAsUnprivilegedUser([] {
        CompareShell shell;
        shell.tree.writeFile(QStringLiteral("left/closed/inside.txt"), "i");
        shell.tree.makeFolder(QStringLiteral("right/closed"));
        // Closed only after the file inside is written, which the mode 0 would prevent.
        ASSERT_EQ(::chmod(shell.tree.path(QStringLiteral("left/closed")).toLocal8Bit().constData(), 0), 0);
        ASSERT_TRUE(shell.compared());
        ::chmod(shell.tree.path(QStringLiteral("left/closed")).toLocal8Bit().constData(), 0755);
        // The mode is restored before this assertion, which can end the lambda early; this user
        // could not empty a closed folder when the tree is cleaned up.
        ASSERT_TRUE(shell.model->errorMessage());
        EXPECT_EQ(*shell.model->errorMessage(),
            shell.tree.path(QStringLiteral("left/closed")) + QStringLiteral(": Permission denied"));
        // What was read before the failure is not shown, as half a list would make entries look
        // missing that are not.
        EXPECT_TRUE(shell.model->items().isEmpty());
    });
}
