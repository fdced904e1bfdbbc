/*
 * Checks how a file operation that was cut short is undone, working on real files in temporary
 * trees and in the Trash. The rollback tests lay out the files such an operation could leave,
 * describe them in ItemSpec rows, let journalOf build a journal from the rows and pass it to
 * OperationRollback::rollBack; they then compare counts, error texts and file contents. Trash
 * places are made before the journal that names them, since the journal only carries paths. The
 * last two tests go through OperationRecovery instead, which keeps its journal on disk and reports
 * through ProgressCenter and signals. The Trash is shared between tests, so item names have to
 * stay distinct where a test looks at names there.
 */
#include "core/OperationRollback.h"
#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "platform/AppPaths.h"
#include "platform/PathNames.h"
#include "platform/Trash.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using State = RecoverableItemState;

// One journal row in short form. The tests fill it by position, so the order of the fields
// matters: `{ back, State::completed, {}, false, {}, backTrash }` reaches `trash` as the sixth
// value, and each `{}` leaves an optional empty. A field added anywhere but at the end would shift
// the rows below.
struct ItemSpec {
    QString source;
    State state = State::completed;
    std::optional<QString> destination = std::nullopt;
    // Says that the destination name was already taken when the operation came to it. It can be
    // true while `replacedTrash` is empty: the replacement was planned, but the place of the old
    // item was not recorded.
    bool replacing = false;
    std::optional<QString> replacedTrash = std::nullopt;
    std::optional<QString> trash = std::nullopt;
    // Set when the journal knows the copy to be whole. The rollback then keeps the copy, because
    // it may hold data the source has already lost.
    bool copyCompleted = false;
    // The hidden path under which a copy is built before it takes its final name; a file found
    // there is the operation's own.
    std::optional<QString> sidecar = std::nullopt;
};

// Builds a journal directly, without OperationRecovery, so a test can describe states that are
// hard to reach by really interrupting an operation. The items keep the order of the rows, which
// matters because the rollback walks them from the last to the first.
FileOperationJournal journalOf(RecoverableOperationKind kind, const QList<ItemSpec> &specs)
{
    FileOperationJournal journal;
    journal.id = QUuid::createUuid();
    journal.kind = kind;
    // Whole seconds, as the Trash dates its entries, and one second back: a journal built at
    // 12:00:05.7 starts at 12:00:04, so an entry dated 12:00:05 counts as made during the
    // operation.
    journal.startedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 1, Qt::UTC);
    for (const ItemSpec &spec : specs) {
        RecoverableOperationItem item = RecoverableOperationItem::pending(spec.source);
        item.state = spec.state;
        item.destinationPath = spec.destination;
        item.replacingExistingDestination = spec.replacing;
        item.replacedTrashPath = spec.replacedTrash;
        item.trashPath = spec.trash;
        item.copyCompleted = spec.copyCompleted;
        item.sidecarPath = spec.sidecar;
        journal.items.append(item);
    }
    return journal;
}

// Uses the rollback's own check rather than QFile::exists, which follows symbolic links and so
// calls a dangling link absent.
bool exists(const QString &path)
{
    return OperationRollback::itemExists(path);
}

} // namespace

// Seven rows in one journal, of which only `back` is restored. An item returns when its source
// name is free and the recorded Trash entry is still its own; the other rows each break one of
// these conditions or never left their place.
TEST(OperationRollback, TrashItemsComeBackOnlyToAFreePlace)
{
    TempTree tree;
    const QString back = tree.writeFile(QStringLiteral("back.txt"), "back");
    const QString backTrash = Trash::moveToTrash(back);
    const QString both = tree.writeFile(QStringLiteral("both.txt"), "old");
    const QString bothTrash = Trash::moveToTrash(both);
    // Takes the source name again, so restoring the old item would overwrite newer content.
    tree.writeFile(QStringLiteral("both.txt"), "new");
    // Only a path: nothing was ever written there and the row records no Trash place, so the
    // rollback finds the item nowhere.
    const QString lost = tree.path(QStringLiteral("lost.txt"));
    // Reserved, recorded, but the move never happened.
    const QString unmoved = tree.writeFile(QStringLiteral("unmoved.txt"), "here");
    // A reservation writes the info file without moving the item. The rollback has to clear it
    // away, or the Trash would list an item that never arrived.
    const Trash::Reservation unmovedPlace = Trash::reserve(unmoved);
    // Reserved just before its first line: the journal never named it.
    const QString unstarted = tree.writeFile(QStringLiteral("unstarted.txt"), "here");
    // Its row is pending and carries no Trash path, so the rollback can find this reservation only
    // through the source path.
    const Trash::Reservation unstartedPlace = Trash::reserve(unstarted);
    // A dangling link at the source counts as something there.
    const QString link = tree.writeFile(QStringLiteral("link"), "target");
    const QString linkTrash = Trash::moveToTrash(link);
    tree.makeLink(QStringLiteral("link"), QStringLiteral("missing"));
    // Its place emptied by another program and given to another item of the same name.
    const QString swapped = tree.writeFile(QStringLiteral("mine/swapped.txt"), "mine");
    const QString swappedTrash = Trash::moveToTrash(swapped);
    // Both the info file and the item must go, or the name would not be free for the next item.
    ASSERT_TRUE(QFile::remove(Trash::infoPathFor(swappedTrash)));
    ASSERT_TRUE(QFile::remove(swappedTrash));
    const QString other = tree.writeFile(QStringLiteral("other/swapped.txt"), "other");
    // The case depends on the second item getting exactly the path recorded for the first;
    // otherwise the journal would merely point at nothing.
    ASSERT_EQ(Trash::moveToTrash(other), swappedTrash);

    const RecoveryResult result = OperationRollback::rollBack(journalOf(RecoverableOperationKind::trash,
        {
            { back, State::completed, {}, false, {}, backTrash },
            { both, State::completed, {}, false, {}, bothTrash },
            { lost, State::inProgress },
            { unmoved, State::inProgress, {}, false, {}, unmovedPlace.trashPath },
            { unstarted, State::pending },
            { link, State::completed, {}, false, {}, linkTrash },
            { swapped, State::completed, {}, false, {}, swappedTrash },
        }));

    EXPECT_EQ(result.restoredCount, 1);
    EXPECT_EQ(result.removedPartialCount, 0);
    // The last row is handled first, so `swapped` is reported before `lost`. `both` and `link`
    // give no error: their source names are occupied and their Trash entries stay as they are.
    EXPECT_EQ(result.errors,
        (QStringList { QStringLiteral("swapped.txt: the item is in Trash but its exact location was "
                                      "not recorded; restore it from Trash manually"),
            QStringLiteral("lost.txt: the item is in Trash but its exact location was "
                           "not recorded; restore it from Trash manually") }));
    EXPECT_FALSE(tree.exists(QStringLiteral("mine/swapped.txt")));
    // The recorded path now holds someone else's item. Restoring by path alone would have put
    // "other" at mine/swapped.txt.
    EXPECT_EQ(fileBytes(swappedTrash), "other");
    EXPECT_EQ(Trash::entriesFor(other).size(), 1);
    EXPECT_EQ(tree.read(QStringLiteral("back.txt")), "back");
    EXPECT_TRUE(Trash::infoPathFor(backTrash).isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("both.txt")), "new");
    EXPECT_EQ(fileBytes(bothTrash), "old");
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("link"))).isSymLink());
    EXPECT_TRUE(exists(linkTrash));
    EXPECT_EQ(tree.read(QStringLiteral("unmoved.txt")), "here");
    // Both reservations are gone, the recorded one and the one the journal never named, while the
    // files they were made for stay in place.
    EXPECT_FALSE(exists(unmovedPlace.infoPath));
    EXPECT_FALSE(exists(unstartedPlace.infoPath));
}

// An item trashed through a linked folder: its Trash entry records the folder's real path, and
// the rollback still knows the entry as the item's own and puts it back.
TEST(OperationRollback, AnItemTrashedThroughALinkedFolderComesBack)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("real/b.txt"), "b");
    tree.makeLink(QStringLiteral("link"), tree.path(QStringLiteral("real")));
    // The journal keeps this spelling through the link, while the Trash entry names real/b.txt.
    // Comparing the two as plain text would find no match and leave the item in the Trash.
    const QString source = tree.path(QStringLiteral("link/b.txt"));
    const QString trashed = Trash::moveToTrash(source);
    const RecoveryResult result = OperationRollback::rollBack(
        journalOf(RecoverableOperationKind::trash, { { source, State::completed, {}, false, {}, trashed } }));
    EXPECT_EQ(result.errors, QStringList());
    EXPECT_EQ(result.restoredCount, 1);
    EXPECT_EQ(tree.read(QStringLiteral("real/b.txt")), "b");
    EXPECT_FALSE(exists(trashed));
}

// A trash on a removable disk is written by whoever prepared it: anything there named
// "*.trashinfo" that is not a small regular file is passed over, and none of it is lost.
TEST(OperationRollback, TrashEntriesThatAreNoSmallRegularFilesAreLeftAlone)
{
    TempTree tree;
    const QString item = tree.writeFile(QStringLiteral("item.txt"), "item");
    const QString trashed = Trash::moveToTrash(item);
    // Names of their own: other tests leave entries such as "link.trashinfo" in the home trash.
    const QString info = Trash::folderFor(item) + QStringLiteral("/info/");
    // These entries lie in the info folder that the rollback searches for the item's entry.
    // Opening the pipe for reading would block, and so would following the link to the second
    // pipe.
    const QString pipe = info + QStringLiteral("hostile-pipe.trashinfo");
    const QString linkToPipe = info + QStringLiteral("hostile-link.trashinfo");
    const QString folder = info + QStringLiteral("hostile-folder.trashinfo");
    const QString socketPath = info + QStringLiteral("hostile-socket.trashinfo");
    const QString huge = info + QStringLiteral("hostile-huge.trashinfo");
    const QStringList hostile { pipe, linkToPipe, folder, socketPath, huge };
    // Declared before the entries are created, so its destructor removes them even when an ASSERT
    // leaves the test early. Left behind, they would disturb later tests that use the same Trash.
    const struct Cleanup {
        QStringList paths;
        ~Cleanup()
        {
            // rmdir is for real folders only; a symbolic link, even one to a folder, is removed as
            // a file. Both branches are cast to void to give the conditional expression one type.
            for (const QString &path : paths)
                QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? void(QDir().rmdir(path))
                                                                        : void(QFile::remove(path));
        }
    } cleanup { hostile };
    // Lies outside the Trash and is reached only through the link, which tells following a link
    // apart from opening a pipe directly.
    const QString pipeElsewhere = tree.path(QStringLiteral("pipe"));
    for (const QString &path : { pipe, pipeElsewhere })
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipeElsewhere, linkToPipe));
    ASSERT_TRUE(QDir().mkpath(folder));
    const SocketFile socket(socketPath);
    // Names the item, so read whole it would pass for one of its reservations.
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(item, "/") + "\nDeletionDate=2024-01-01T00:00:00\n");
        // Extends the file to 64 MiB (64 × 1,048,576 bytes). Its first lines remain a valid entry
        // for the item, so only its size sets it apart.
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }

    std::atomic<bool> done = false;
    RecoveryResult result;
    // Runs on its own thread so that a rollback blocked on a pipe shows up as a failed expectation
    // instead of hanging the whole test run.
    std::thread rollback([&] {
        result = OperationRollback::rollBack(
            journalOf(RecoverableOperationKind::trash, { { item, State::completed, {}, false, {}, trashed } }));
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    bool held = false;
    while (!done) {
        QThread::msleep(20);
        // Up to ten seconds the loop only polls, every 20 ms. After that it marks the rollback as
        // held and tries to free it on each further round, since it may block on one pipe after
        // the other.
        if (timer.elapsed() < 10000)
            continue;
        held = true;
        // A reader held in its open of a pipe is let go by a writer.
        for (const QString &path : { pipe, pipeElsewhere }) {
            // With O_NONBLOCK a write-only open of a pipe fails at once when no reader is there,
            // so this thread cannot get stuck itself. When a reader is waiting, the open succeeds
            // and releases it.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    }
    // `result` is a plain object written by the other thread, so it is read only after the join.
    rollback.join();
    EXPECT_FALSE(held) << "the rollback waited on a pipe";
    EXPECT_EQ(result.errors, QStringList());
    EXPECT_EQ(result.restoredCount, 1);
    EXPECT_EQ(tree.read(QStringLiteral("item.txt")), "item");
    for (const QString &path : hostile)
        EXPECT_TRUE(exists(path)) << qPrintable(path);
    EXPECT_EQ(QFileInfo(huge).size(), qint64(64) << 20);
}

// Shows the two ways back. A moved item returns to its source, counted as restored; a copy whose
// source still exists goes to the Trash, counted as a removed partial. Where a copy replaced
// something, one row adds to both counts.
TEST(OperationRollback, MovedItemsGoBackAndCopiesGoToTheTrash)
{
    TempTree tree;
    const QString movedSource = tree.path(QStringLiteral("src/moved.txt"));
    const QString movedTarget = tree.writeFile(QStringLiteral("dst/moved.txt"), "moved");
    // Cut after its copy to another file system took the name, before the source was let go.
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString stillSource = tree.writeFile(QStringLiteral("src/still.txt"), "source");
    const QString stillTarget = shm.writeFile(QStringLiteral("still.txt"), "copy");

    // The source of `moved` is free, so its target goes back there. For `still`, source and target
    // both exist on different file systems, so the target is the operation's extra copy and the
    // source is left alone.
    const RecoveryResult moves = OperationRollback::rollBack(journalOf(RecoverableOperationKind::move,
        {
            { movedSource, State::completed, movedTarget },
            { stillSource, State::inProgress, stillTarget },
        }));
    EXPECT_EQ(moves.restoredCount, 1);
    EXPECT_EQ(moves.removedPartialCount, 1);
    EXPECT_TRUE(moves.errors.isEmpty()) << moves.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("src/moved.txt")), "moved");
    EXPECT_EQ(tree.read(QStringLiteral("src/still.txt")), "source");
    EXPECT_FALSE(tree.exists(QStringLiteral("dst/moved.txt")));
    EXPECT_FALSE(shm.exists(QStringLiteral("still.txt")));
    // The copy is moved to the Trash rather than deleted, so its content can still be recovered if
    // the user wants it.
    ASSERT_EQ(Trash::entriesFor(stillTarget).size(), 1);
    EXPECT_EQ(fileBytes(Trash::entriesFor(stillTarget)[0].trashPath), "copy");

    // A replaced destination returns from the place the journal recorded.
    const QString source = tree.writeFile(QStringLiteral("src/report.pdf"), "new");
    const QString target = tree.writeFile(QStringLiteral("dst/report.pdf"), "previous");
    const QString replaced = Trash::moveToTrash(target);
    // Stands for the finished copy that took the name once the previous file was in the Trash.
    tree.writeFile(QStringLiteral("dst/report.pdf"), "new");
    const RecoveryResult copy = OperationRollback::rollBack(
        journalOf(RecoverableOperationKind::copy, { { source, State::completed, target, true, replaced } }));
    // One row, two steps: the copy leaves dst/report.pdf, and only then is the name free for the
    // previous file to return.
    EXPECT_EQ(copy.removedPartialCount, 1);
    EXPECT_EQ(copy.restoredCount, 1);
    EXPECT_TRUE(copy.errors.isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("dst/report.pdf")), "previous");
    EXPECT_FALSE(exists(replaced));
    EXPECT_TRUE(Trash::infoPathFor(replaced).isEmpty());
}

// Runs one journal again and again while the disk changes around it. Its row says that a
// destination was being replaced but records no Trash place, so the rollback can only judge from
// what lies at the destination and which Trash entries bear its path.
TEST(OperationRollback, AnUnrecordedReplacementIsReportedWhenItMayBeInTheTrash)
{
    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("src/a.txt"), "source");
    const QString target = tree.writeFile(QStringLiteral("dst/a.txt"), "original");
    // Built before the target is trashed, so its start time is not later than the deletion and the
    // entry falls within the operation.
    const FileOperationJournal journal
        = journalOf(RecoverableOperationKind::copy, { { source, State::inProgress, target, true } });

    // Cut short before the replaced item moved: nothing to do and nothing to report.
    RecoveryResult result = OperationRollback::rollBack(journal);
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("dst/a.txt")), "original");

    // Something with the destination's path reached the Trash during the operation.
    Trash::moveToTrash(target);
    tree.writeFile(QStringLiteral("dst/a.txt"), "copy");
    result = OperationRollback::rollBack(journal);
    // The file at the destination may be the previous one or the copy, hence "may be". The
    // rollback touches neither file and leaves the decision to the user.
    EXPECT_EQ(result.errors,
        QStringList { QStringLiteral("a.txt: the previous destination may be in Trash but its "
                                     "exact location was not recorded; check Trash") });
    EXPECT_EQ(tree.read(QStringLiteral("dst/a.txt")), "copy");
    // The Trash dates to the second: a deletion in the second the operation began counts, one
    // before it does not.
    const QList<Trash::Entry> trashed = Trash::entriesFor(target);
    ASSERT_EQ(trashed.size(), 1);
    FileOperationJournal dated = journal;
    // Converted to UTC to match the journal's start time. With a deletion at 12:00:07, a start at
    // 12:00:07 gives one error and a start at 12:00:08 gives none.
    dated.startedAt = trashed.first().deletionDate.toUTC();
    EXPECT_EQ(OperationRollback::rollBack(dated).errors.size(), 1);
    dated.startedAt = dated.startedAt.addSecs(1);
    EXPECT_EQ(OperationRollback::rollBack(dated).errors, QStringList());

    // With nothing at the destination any more, the previous item can only be the one in the
    // Trash, so the message changes from "may be" to "is".
    QFile::remove(target);
    result = OperationRollback::rollBack(journal);
    EXPECT_EQ(result.errors,
        QStringList { QStringLiteral("a.txt: the previous destination is in Trash but its exact "
                                     "location was not recorded; restore it from Trash manually") });

    tree.writeFile(QStringLiteral("dst/a.txt"), "moved");
    QFile::remove(source);
    // A completed move whose source is gone would normally go back. Here the file at the
    // destination could just as well be the previous one, and moving it to the source would then
    // put the wrong file there, so it stays.
    result = OperationRollback::rollBack(
        journalOf(RecoverableOperationKind::move, { { source, State::completed, target, true } }));
    EXPECT_EQ(result.errors,
        QStringList { QStringLiteral("a.txt: recovery could not safely distinguish the moved item "
                                     "from the previous destination") });
    EXPECT_EQ(tree.read(QStringLiteral("dst/a.txt")), "moved");
}

// Uses one row on two disk states. While anything is left at the source both sides are kept; when
// the source is gone the copy is the item and moves back.
TEST(OperationRollback, ACompleteCopyOfAMoveAcrossFileSystemsIsKept)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    const QString source = tree.makeFolder(QStringLiteral("Album"));
    tree.writeFile(QStringLiteral("Album/left.txt"), "left"); // the rest was already removed
    const QString copy = shm.writeFile(QStringLiteral("Album/left.txt"), "left");
    // Exists only in the copy, as if the source's own file had already been removed. Trashing the
    // copy as a partial one would take the last place that holds it.
    shm.writeFile(QStringLiteral("Album/gone.txt"), "gone");
    const QString target = shm.path(QStringLiteral("Album"));

    // The seventh value, `copyCompleted`, decides this case. Without it the copy would look like
    // the cut one in MovedItemsGoBackAndCopiesGoToTheTrash, which is trashed because its source
    // still exists.
    RecoveryResult result = OperationRollback::rollBack(
        journalOf(RecoverableOperationKind::move, { { source, State::inProgress, target, false, {}, {}, true } }));
    EXPECT_EQ(result.errors,
        QStringList { QStringLiteral("Album: the copy at %1 is complete, but the source could not be removed; "
                                     "both were kept")
                          .arg(target) });
    EXPECT_EQ(shm.read(QStringLiteral("Album/gone.txt")), "gone");
    EXPECT_EQ(tree.read(QStringLiteral("Album/left.txt")), "left");

    // Once the source is wholly gone the copy simply moves back.
    QDir(source).removeRecursively();
    result = OperationRollback::rollBack(
        journalOf(RecoverableOperationKind::move, { { source, State::inProgress, target, false, {}, {}, true } }));
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(result.restoredCount, 1);
    EXPECT_EQ(tree.read(QStringLiteral("Album/gone.txt")), "gone");
    EXPECT_FALSE(exists(target));
    Q_UNUSED(copy);
}

// Cuts three copies short in their sidecars: a folder, a file whose final name belongs to another
// item, and a file recorded as whole. Only sidecars are the operation's to remove here, and a
// whole one is kept.
TEST(OperationRollback, ACopyCutShortInItsSidecarIsRemovedAndNothingHasTheFinalName)
{
    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("src/Album/one.txt"), "one");
    // Never created. The rollback has to find the sidecar through its own recorded path, not
    // through the destination.
    const QString target = tree.path(QStringLiteral("dst/Album"));
    const QString sidecar = tree.writeFile(QStringLiteral("dst/.Album.corvalent-copy-1/one.txt"), "o");
    const QString fileSidecar = tree.writeFile(QStringLiteral("dst/.b.corvalent-copy-2"), "partial");
    const QString otherTarget = tree.writeFile(QStringLiteral("dst/b"), "not the operation's");
    // Recorded whole: had it not taken its name, it would be the only copy, so it stays.
    const QString wholeSidecar = tree.writeFile(QStringLiteral("dst/.c.corvalent-copy-3"), "whole");

    const RecoveryResult result = OperationRollback::rollBack(journalOf(RecoverableOperationKind::copy,
        {
            { PathNames::parent(source), State::inProgress, target, false, {}, {}, false, PathNames::parent(sidecar) },
            // Replacing an item whose Trash place was not recorded yet: the sidecar still goes.
            { tree.path(QStringLiteral("src/b")), State::inProgress, otherTarget, true, {}, {}, false, fileSidecar },
            { tree.path(QStringLiteral("src/c")), State::inProgress, tree.path(QStringLiteral("dst/c")), false, {}, {},
                true, wholeSidecar },
        }));
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(QLatin1Char('\n')).toStdString();
    // The folder .Album.corvalent-copy-1 counts as one item, and .b.corvalent-copy-2 is the other.
    // The whole sidecar is neither removed nor reported.
    EXPECT_EQ(result.removedPartialCount, 2);
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dst"))),
        (QStringList { QStringLiteral(".c.corvalent-copy-3"), QStringLiteral("b") }));
    EXPECT_EQ(tree.read(QStringLiteral("dst/b")), "not the operation's");
    EXPECT_EQ(tree.read(QStringLiteral("src/Album/one.txt")), "one");
}

// Another program made an item with the destination's name while the operation was cut short
// before its own item took that name: the other item is never the operation's to remove.
TEST(OperationRollback, AnItemAnotherProgramPutAtTheDestinationStays)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    // A copy still in its sidecar.
    const QString copySource = tree.writeFile(QStringLiteral("src/copy.txt"), "source");
    const QString copyTarget = tree.writeFile(QStringLiteral("dst/copy.txt"), "theirs");
    const QString copySidecar = tree.writeFile(QStringLiteral("dst/.copy.txt.corvalent-copy-1"), "part");
    // A move on one file system, cut before its rename.
    const QString renameSource = tree.writeFile(QStringLiteral("src/rename.txt"), "source");
    const QString renameTarget = tree.writeFile(QStringLiteral("dst/rename.txt"), "theirs");
    // A move to another file system whose copy is still in its sidecar.
    const QString acrossSource = tree.writeFile(QStringLiteral("src/across.txt"), "source");
    const QString acrossTarget = shm.writeFile(QStringLiteral("across.txt"), "theirs");
    const QString acrossSidecar = shm.writeFile(QStringLiteral(".across.txt.corvalent-copy-2"), "part");
    // A copy replacing an item already moved to the Trash.
    const QString replacingSource = tree.writeFile(QStringLiteral("src/replacing.txt"), "source");
    const QString replacingTarget = tree.writeFile(QStringLiteral("dst/replacing.txt"), "previous");
    // Unlike in the unrecorded case, this place goes into the journal, so the rollback can name it
    // in its message.
    const QString replaced = Trash::moveToTrash(replacingTarget);
    tree.writeFile(QStringLiteral("dst/replacing.txt"), "theirs");
    const QString replacingSidecar = tree.writeFile(QStringLiteral("dst/.replacing.txt.corvalent-copy-3"), "part");

    const RecoveryResult copies = OperationRollback::rollBack(journalOf(RecoverableOperationKind::copy,
        {
            { copySource, State::inProgress, copyTarget, false, {}, {}, false, copySidecar },
            { replacingSource, State::inProgress, replacingTarget, true, replaced, {}, false, replacingSidecar },
        }));
    const RecoveryResult moves = OperationRollback::rollBack(journalOf(RecoverableOperationKind::move,
        {
            { renameSource, State::inProgress, renameTarget, false, {}, {}, false,
                tree.path(QStringLiteral("dst/.rename.txt.corvalent-copy-4")) },
            { acrossSource, State::inProgress, acrossTarget, false, {}, {}, false, acrossSidecar },
        }));

    // The previous item cannot return while another one holds its name, so it stays in the Trash
    // and the message says where. The other three rows need no message, because their sources are
    // intact and nothing of the user's is displaced.
    EXPECT_EQ(copies.errors,
        QStringList { QStringLiteral("replacing.txt: another item took its name; the item it replaced stays in "
                                     "Trash at %1")
                          .arg(replaced) });
    EXPECT_TRUE(moves.errors.isEmpty()) << moves.errors.join(QLatin1Char('\n')).toStdString();
    // Two come from the copies and one from the move across file systems.
    EXPECT_EQ(copies.removedPartialCount + moves.removedPartialCount, 3) << "the three sidecars";
    EXPECT_EQ(copies.restoredCount + moves.restoredCount, 0);
    for (const QString &theirs : { copyTarget, renameTarget, acrossTarget, replacingTarget })
        EXPECT_EQ(fileBytes(theirs), "theirs") << theirs.toStdString();
    for (const QString &sidecar : { copySidecar, acrossSidecar, replacingSidecar })
        EXPECT_FALSE(exists(sidecar)) << sidecar.toStdString();
    for (const QString &source : { copySource, renameSource, acrossSource, replacingSource })
        EXPECT_EQ(fileBytes(source), "source") << source.toStdString();
    EXPECT_EQ(fileBytes(replaced), "previous");
}

TEST(OperationRollback, ItemsAreRolledBackFromTheLastToTheFirstAndOnlyStartedOnes)
{
    TempTree tree;
    // All three files are called x, so their names in the Trash show the order in which they
    // arrived. This needs "x" and "x 2" to be unused there when the test starts.
    const QString first = tree.writeFile(QStringLiteral("one/x"), "first copy");
    const QString failed = tree.writeFile(QStringLiteral("two/x"), "failed item's file");
    const QString last = tree.writeFile(QStringLiteral("three/x"), "last copy");
    // The rows record no sidecar, so the files at the destinations themselves are taken for the
    // operation's copies. The failed row is skipped, and its file stays.
    const RecoveryResult result = OperationRollback::rollBack(journalOf(RecoverableOperationKind::copy,
        {
            { tree.path(QStringLiteral("a")), State::completed, first },
            { tree.path(QStringLiteral("b")), State::failed, failed },
            { tree.path(QStringLiteral("c")), State::inProgress, last },
        }));
    EXPECT_EQ(result.removedPartialCount, 2);
    EXPECT_EQ(tree.read(QStringLiteral("two/x")), "failed item's file");
    // The Trash numbers equal names in the order they arrive: the last item went first.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/");
    EXPECT_EQ(fileBytes(trash + QStringLiteral("x")), "last copy");
    EXPECT_EQ(fileBytes(trash + QStringLiteral("x 2")), "first copy");
}

// Follows one journal from beginning to resolution: refused while another operation runs, then
// tried with a warning that keeps the journal, then discarded. A second journal, loaded by a new
// OperationRecovery, ends without errors and is deleted.
TEST(OperationRecoveryFlow, RestoringReportsProgressAndDeletesTheJournalOnlyWhenNothingWentWrong)
{
    const QString folder = AppPaths::applicationFolder();
    UndoCenter undo;
    ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
    OperationRecovery recovery(folder, progress);
    const QUrl missing = QUrl::fromLocalFile(QStringLiteral("/nowhere/a"));
    const FileOperationJournal journal
        = *awaitTask(recovery.beginOperation(RecoverableOperationKind::trash, { missing }));
    EXPECT_TRUE(awaitTask(recovery.markItemInProgress(journal.id, missing)));
    // Finishing returns false because the item is still in progress. The journal then stays as the
    // pending operation that the rest of the test recovers.
    EXPECT_FALSE(awaitTask(recovery.finishOperation(journal.id)));

    QSignalSpy paneErrors(&recovery, &OperationRecovery::errorForActivePane);
    QSignalSpy reloads(&recovery, &OperationRecovery::panesNeedReload);
    const ProgressHandle other = progress.begin(QStringLiteral("Copying"), 1, std::nullopt);
    // `other` is still running, so the recovery refuses to start: it returns no result, sends one
    // error to the pane and leaves the operation pending, with the prompt still on offer.
    EXPECT_FALSE(awaitTask(recovery.recoverInterruptedOperation()));
    ASSERT_EQ(paneErrors.size(), 1);
    EXPECT_EQ(paneErrors[0][0].toString(), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_TRUE(recovery.showOperationRecoveryPrompt());
    EXPECT_TRUE(recovery.hasPendingOperation());
    progress.finish(other, QStringLiteral("Copied"), 1, 0);

    // The item is neither at its place nor recorded in the Trash: a warning, and the journal stays.
    const auto warned = awaitTask(recovery.recoverInterruptedOperation());
    ASSERT_TRUE(warned);
    ASSERT_EQ(warned->errors.size(), 1);
    EXPECT_EQ(progress.completionMessage(), QStringLiteral("Recovery completed with warnings"));
    EXPECT_EQ(progress.failedCount(), 1);
    EXPECT_EQ(paneErrors.last()[0].toString(), warned->errors[0]);
    // Only the attempt that really ran asks the panes to reload; the refused one does not.
    EXPECT_EQ(reloads.size(), 1);
    EXPECT_TRUE(recovery.hasPendingOperation());
    // The operation is still pending, but after an attempt that ended with warnings the prompt is
    // no longer offered.
    EXPECT_FALSE(recovery.showOperationRecoveryPrompt());
    EXPECT_FALSE(recovery.isRecoveringOperation());
    EXPECT_TRUE(QFile::exists(recovery.journalPath()));

    // A journal whose items never started restores nothing and is resolved.
    recovery.discardInterruptedOperation();
    const FileOperationJournal untouched = *awaitTask(
        recovery.beginOperation(RecoverableOperationKind::copy, { QUrl::fromLocalFile(QStringLiteral("/nowhere/b")) }));
    // A second instance on the same folder stands for the next start of the program: it knows of
    // the operation only through the journal on disk, and the equal id shows it read the right
    // one.
    OperationRecovery restarted(folder, progress);
    restarted.loadInterruptedOperation();
    ASSERT_TRUE(restarted.hasPendingOperation());
    EXPECT_EQ(restarted.pendingOperation()->id, untouched.id);
    const auto restored = awaitTask(restarted.recoverInterruptedOperation());
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->errors.isEmpty());
    EXPECT_EQ(progress.completionMessage(), QStringLiteral("Previous file state restored"));
    // Nothing was restored, yet this counts as success: an item that never started leaves nothing
    // to undo.
    EXPECT_EQ(progress.succeededCount(), 0);
    EXPECT_FALSE(restarted.hasPendingOperation());
    EXPECT_FALSE(QFile::exists(restarted.journalPath()));
}

// Covers the other answer to the prompt, where the user keeps the files as they are. Discarding
// still has to remove the half-made sidecar, which is hidden and would otherwise stay in the
// destination folder.
TEST(OperationRecoveryFlow, KeepingTheCurrentFilesRemovesOnlyTheSidecarsACrashLeft)
{
    TempTree tree;
    const QString folder = AppPaths::applicationFolder();
    UndoCenter undo;
    ProgressCenter progress(undo, CoreTimeLimits::completionDismissDelay);
    OperationRecovery recovery(folder, progress);
    const QUrl source = QUrl::fromLocalFile(tree.writeFile(QStringLiteral("src/big.bin"), "whole"));
    const QString sidecar = tree.writeFile(QStringLiteral("dst/.big.bin.corvalent-copy-1"), "wh");
    const FileOperationJournal journal
        = *awaitTask(recovery.beginOperation(RecoverableOperationKind::copy, { source }));
    // Puts the destination and the sidecar path in the journal. Discarding can clear the sidecar
    // only because it was recorded here.
    EXPECT_TRUE(awaitTask(recovery.recordItemDestination(journal.id, source,
        QUrl::fromLocalFile(tree.path(QStringLiteral("dst/big.bin"))), false, {}, QUrl::fromLocalFile(sidecar))));
    EXPECT_FALSE(awaitTask(recovery.finishOperation(journal.id)));

    recovery.discardInterruptedOperation();
    EXPECT_FALSE(recovery.hasPendingOperation());
    // The removal may still be running when discardInterruptedOperation returns, so the test polls
    // for it, although the pending state is already cleared.
    EXPECT_TRUE(waitUntil([&] { return !exists(sidecar); }));
    EXPECT_EQ(tree.read(QStringLiteral("src/big.bin")), "whole");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dst"))), QStringList());
}
