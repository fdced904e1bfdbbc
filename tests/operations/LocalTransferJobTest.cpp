#include "operations/LocalTransferJob.h"

#include "OperationTestServices.h"
#include "core/FileOperationQueue.h"
#include "core/RecoveryManager.h"
#include "locations/LocalFolderListing.h"
#include "pane/PaneViewModel.h"
#include "platform/Trash.h"
#include "support/InodeFlag.h"
#include "support/LoopMount.h"
#include "support/TmpfsDisk.h"
#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <csignal>
#include <linux/fs.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

struct TransferRun {
    OperationTestServices services;
    QList<QUrl> retried;
    bool started = false;
    // Each item's state in the journal file as the job registers its undo step, the moment before
    // it finishes (and deletes) the journal: name -> state.
    QMap<QString, QString> journalAtEnd;

    LocalTransferOutcome run(const QList<QUrl> &sources, const QString &destination, bool isMove,
        FileConflictPolicy policy = FileConflictPolicy::keepBoth, int copyRunSize = localCopyRunSize)
    {
        LocalTransferHooks hooks;
        hooks.start = [this] { started = true; };
        hooks.reportUndoProblem = services.problemReporter();
        hooks.retry = [this](const QList<QUrl> &failed) { retried = failed; };
        const QMetaObject::Connection watch = QObject::connect(&services.undo, &UndoCenter::stacksChanged, [this] {
            journalAtEnd.clear();
            const auto journal = OperationRecovery::loadJournal(services.journal.journalPath());
            for (const RecoverableOperationItem &item : journal ? journal->items : QList<RecoverableOperationItem>())
                journalAtEnd.insert(QFileInfo(item.sourcePath).fileName(), stateText(item.state));
        });
        const LocalTransferOutcome outcome = awaitTask(
            runLocalTransfer(LocalTransferRequest { sources, url(destination), isMove, policy, copyRunSize },
                LocalTransferServices { services.journal, services.progress, services.undo }, hooks));
        QObject::disconnect(watch);
        return outcome;
    }
};

QMap<QString, QString> states(const QStringList &names, const QString &state)
{
    QMap<QString, QString> map;
    for (const QString &name : names)
        map.insert(name, state);
    return map;
}

void changeMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

// A film and an album moved from `disk` to another file system, after `closeUp` made their folder
// one they cannot leave. The film's name is free at the destination (it would go in a run of
// copies), the album's is taken (it goes alone, replacing): each is refused before its first byte
// is copied with the system's text, the album it would replace stays, and the journal is finished.
void expectMoveRefused(const QString &disk, const std::function<void(const QString &)> &closeUp, const QString &text)
{
    TempTree source(disk);
    const QByteArray film(3 << 20, 'f');
    source.writeFile(QStringLiteral("film.mkv"), film);
    source.writeFile(QStringLiteral("Album/one.jpg"), "one");
    TempTree destination;
    destination.writeFile(QStringLiteral("Album/kept.jpg"), "kept");
    closeUp(source.path());
    // Other tests of the program share its home Trash.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
    const QStringList trashedBefore = entryNames(trash);
    TransferRun job;
    const auto outcome
        = job.run({ url(source.path(QStringLiteral("film.mkv"))), url(source.path(QStringLiteral("Album"))) },
            destination.path(), true, FileConflictPolicy::replace);
    EXPECT_EQ(
        outcome.errorLines, (QStringList { QStringLiteral("film.mkv: ") + text, QStringLiteral("Album: ") + text }));
    EXPECT_EQ(outcome.failedSources.size(), 2);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to ") + QFileInfo(destination.path()).fileName());
    EXPECT_EQ(entryNames(destination.path()), QStringList { QStringLiteral("Album") });
    EXPECT_EQ(entryNames(destination.path(QStringLiteral("Album"))), QStringList { QStringLiteral("kept.jpg") });
    EXPECT_EQ(entryNames(trash), trashedBefore);
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    EXPECT_FALSE(QFile::exists(job.services.journal.journalPath()));
    EXPECT_EQ(source.read(QStringLiteral("film.mkv")), film);
    EXPECT_EQ(source.read(QStringLiteral("Album/one.jpg")), "one");
}

// Runs `step` with a 64 KiB file-size limit, which makes a copy of a larger file fail halfway,
// even for root.
void withSmallFiles(const std::function<void()> &step)
{
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    step();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

TEST(LocalTransferJob, CopiesThenUndoesAndRedoesThroughTheTrash)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "alpha");
    tree.writeFile(QStringLiteral("src/Folder/inner.txt"), "inner");
    tree.makeFolder(QStringLiteral("dest"));
    TransferRun job;

    // The same source twice is one item.
    const auto outcome = job.run(
        { url(a), url(tree.path(QStringLiteral("src/Folder"))), url(a) }, tree.path(QStringLiteral("dest")), false);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(job.started);
    EXPECT_EQ(outcome.message, QStringLiteral("Copied 2 items to dest"));
    EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "alpha");
    EXPECT_EQ(tree.read(QStringLiteral("dest/Folder/inner.txt")), "inner");
    EXPECT_EQ(tree.read(QStringLiteral("src/a.txt")), "alpha");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))),
        (QStringList { QStringLiteral("Folder"), QStringLiteral("a.txt") }));
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    EXPECT_FALSE(QFileInfo::exists(job.services.journal.journalPath()));
    ASSERT_EQ(job.services.undo.undoStack().size(), 1);
    EXPECT_EQ(job.services.undo.undoStack().first().name, QStringLiteral("Copy"));
    EXPECT_TRUE(job.services.lastActivity().canUndo);
    EXPECT_FALSE(job.services.lastActivity().totalBytes.has_value()); // a folder is among the sources

    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_TRUE(entryNames(tree.path(QStringLiteral("dest"))).isEmpty());
    EXPECT_EQ(tree.read(QStringLiteral("src/a.txt")), "alpha");
    ASSERT_TRUE(awaitTask(job.services.undo.redo()));
    EXPECT_EQ(tree.read(QStringLiteral("dest/Folder/inner.txt")), "inner");
}

TEST(LocalTransferJob, ConflictPoliciesReplaceKeepBothAndSkip)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "new");
    tree.writeFile(QStringLiteral("dest/a.txt"), "old");
    const QString dest = tree.path(QStringLiteral("dest"));

    {
        // Replace: the old item goes to the Trash; undo brings it back, redo trashes it again.
        TransferRun job;
        const auto outcome = job.run({ url(a) }, dest, false, FileConflictPolicy::replace);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "new");
        EXPECT_EQ(Trash::entriesFor(tree.path(QStringLiteral("dest/a.txt"))).size(), 1);
        ASSERT_TRUE(awaitTask(job.services.undo.undo()));
        EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "old");
        ASSERT_TRUE(awaitTask(job.services.undo.redo()));
        EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "new");
        ASSERT_TRUE(awaitTask(job.services.undo.undo()));
        EXPECT_EQ(tree.read(QStringLiteral("dest/a.txt")), "old");
    }
    {
        // Keep both: " 2", then " 3".
        TransferRun job;
        job.run({ url(a) }, dest, false, FileConflictPolicy::keepBoth);
        job.run({ url(a) }, dest, false, FileConflictPolicy::keepBoth);
        EXPECT_EQ(tree.read(QStringLiteral("dest/a 2.txt")), "new");
        EXPECT_EQ(tree.read(QStringLiteral("dest/a 3.txt")), "new");
    }
    {
        // An item copied into its own folder with replace is never replaced by itself.
        TransferRun job;
        const auto outcome = job.run({ url(a) }, tree.path(QStringLiteral("src")), false, FileConflictPolicy::replace);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(tree.read(QStringLiteral("src/a.txt")), "new");
        EXPECT_EQ(tree.read(QStringLiteral("src/a 2.txt")), "new");
    }
    {
        // Skip three conflicting items of five: nothing of theirs is touched.
        TempTree five;
        QList<QUrl> sources;
        for (int i = 1; i <= 5; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            sources << url(five.writeFile(QStringLiteral("src/") + name, "source"));
            if (i <= 3)
                five.writeFile(QStringLiteral("dest/") + name, "kept");
        }
        TransferRun job;
        const auto outcome = job.run(sources, five.path(QStringLiteral("dest")), false, FileConflictPolicy::skip);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(outcome.message, QStringLiteral("Copied 2 items to dest — skipped 3"));
        EXPECT_EQ(five.read(QStringLiteral("dest/f1")), "kept");
        EXPECT_EQ(five.read(QStringLiteral("dest/f5")), "source");
        QMap<QString, QString> expected
            = states({ QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3") }, QStringLiteral("skipped"));
        // The last run's completions are left to finishing the journal, which deletes it.
        expected.insert(states({ QStringLiteral("f4"), QStringLiteral("f5") }, QStringLiteral("inProgress")));
        EXPECT_EQ(job.journalAtEnd, expected);
        EXPECT_EQ(job.services.lastActivity().totalBytes.value_or(-1), qint64(5 * 6)); // files only: their sizes
    }
}

// The item a copy replaced comes back from its place in the Trash only while that place still
// holds it: a place another program emptied and gave to another item of the same name is left.
TEST(LocalTransferJob, UndoTakesBackOnlyTheReplacedItemsOwnTrashEntry)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "new");
    tree.writeFile(QStringLiteral("dest/a.txt"), "old");
    TransferRun job;
    ASSERT_TRUE(job.run({ url(a) }, tree.path(QStringLiteral("dest")), false, FileConflictPolicy::replace).success);
    const QList<Trash::Entry> entries = Trash::entriesFor(tree.path(QStringLiteral("dest/a.txt")));
    ASSERT_EQ(entries.size(), 1);
    const QString place = entries.first().trashPath;
    ASSERT_TRUE(QFile::remove(Trash::infoPathFor(place)));
    ASSERT_TRUE(QFile::remove(place));
    const QString other = tree.writeFile(QStringLiteral("other/a.txt"), "other");
    ASSERT_EQ(Trash::moveToTrash(other), place);

    ASSERT_FALSE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(job.services.undoProblems.last(),
        QStringLiteral("Undo could not restore all items:\na.txt: it is no longer in Trash."));
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/a.txt")));
    EXPECT_EQ(fileBytes(place), "other");
    EXPECT_EQ(Trash::entriesFor(other).size(), 1);
    EXPECT_EQ(tree.read(QStringLiteral("src/a.txt")), "new");
}

// One answer holds for every taken name of the request, for a move as for a copy and whether
// the items go by rename or by copy (from another file system): a.txt and c.txt are taken, the
// free b.txt between them ends a run of items.
TEST(LocalTransferJob, EachConflictAnswerHoldsForEveryTakenNameOfAMoveOrCopy)
{
    using Policy = FileConflictPolicy;
    const struct {
        Policy policy;
        const char *atTakenNames; // what dest/a.txt and dest/c.txt hold afterwards
        bool keptBoth; // "a 2.txt" and "c 2.txt" beside them
        int skipped;
    } cases[] = { { Policy::replace, "new", false, 0 }, { Policy::keepBoth, "old", true, 0 },
        { Policy::skip, "old", false, 2 } };
    for (const bool isMove : { true, false }) {
        for (const QString &base : { QString(), QStringLiteral("/dev/shm") }) {
            for (const auto &c : cases) {
                SCOPED_TRACE(QStringLiteral("%1 from %2, policy %3")
                                 .arg(isMove ? "move" : "copy", base.isEmpty() ? "beside" : base)
                                 .arg(int(c.policy))
                                 .toStdString());
                TempTree from(base.isEmpty() ? QDir::tempPath() : base);
                TempTree to;
                QList<QUrl> sources;
                for (const QString &name :
                    { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") })
                    sources << url(from.writeFile(QStringLiteral("src/") + name, "new " + name.toUtf8()));
                to.writeFile(QStringLiteral("dest/a.txt"), "old a.txt");
                to.writeFile(QStringLiteral("dest/c.txt"), "old c.txt");
                TransferRun job;
                const auto outcome = job.run(sources, to.path(QStringLiteral("dest")), isMove, c.policy);
                EXPECT_TRUE(outcome.success);
                EXPECT_TRUE(outcome.errorLines.isEmpty()) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
                const int placed = 3 - c.skipped;
                QString message = QStringLiteral("%1 %2 item%3 to dest")
                                      .arg(isMove ? "Moved" : "Copied")
                                      .arg(placed)
                                      .arg(placed == 1 ? "" : "s");
                if (c.skipped)
                    message += QStringLiteral(" — skipped %1").arg(c.skipped);
                EXPECT_EQ(outcome.message, message);
                EXPECT_EQ(to.read(QStringLiteral("dest/b.txt")), "new b.txt");
                for (const QString &stem : { QStringLiteral("a"), QStringLiteral("c") }) {
                    EXPECT_EQ(to.read(QStringLiteral("dest/%1.txt").arg(stem)),
                        c.atTakenNames + (" " + stem + ".txt").toUtf8());
                    EXPECT_EQ(to.exists(QStringLiteral("dest/%1 2.txt").arg(stem)), c.keptBoth);
                    if (c.keptBoth) {
                        EXPECT_EQ(to.read(QStringLiteral("dest/%1 2.txt").arg(stem)), "new " + stem.toUtf8() + ".txt");
                    }
                    // A skipped item stays where it was, even when it was to move.
                    EXPECT_EQ(from.exists(QStringLiteral("src/%1.txt").arg(stem)), !isMove || c.skipped);
                    EXPECT_EQ(Trash::entriesFor(to.path(QStringLiteral("dest/%1.txt").arg(stem))).size(),
                        c.policy == Policy::replace ? 1 : 0);
                }
                EXPECT_EQ(from.exists(QStringLiteral("src/b.txt")), !isMove);
            }
        }
    }
}

TEST(LocalTransferJob, MovesAcrossFileSystemsAndUndoNeverOverwrites)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    tree.writeFile(QStringLiteral("src/Album/one.jpg"), "1");
    tree.writeFile(QStringLiteral("src/Album/deep/two.jpg"), "2");
    const QString b = tree.writeFile(QStringLiteral("src/b.txt"), "b");
    TransferRun job;

    const auto outcome = job.run({ url(tree.path(QStringLiteral("src/Album"))), url(b) }, shm.path(), true);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 2 items to ") + QFileInfo(shm.path()).fileName());
    EXPECT_EQ(shm.read(QStringLiteral("Album/deep/two.jpg")), "2");
    EXPECT_FALSE(tree.exists(QStringLiteral("src/Album")));
    EXPECT_EQ(job.services.undo.undoStack().first().name, QStringLiteral("Move"));

    // A new item took one source name: undo puts the other back, reports this one, overwrites nothing.
    tree.writeFile(QStringLiteral("src/b.txt"), "newer");
    EXPECT_FALSE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("src/Album/deep/two.jpg")), "2");
    EXPECT_EQ(tree.read(QStringLiteral("src/b.txt")), "newer");
    EXPECT_EQ(shm.read(QStringLiteral("b.txt")), "b");
    ASSERT_EQ(job.services.undoProblems.size(), 1);
    EXPECT_TRUE(
        job.services.undoProblems.first().startsWith(QStringLiteral("Undo could not restore all items:\nb.txt: ")))
        << job.services.undoProblems.first().toStdString();
    EXPECT_EQ(job.services.undo.undoStack().size(), 1); // the step stays to be repeated

    // Once the name is free again, the repeated undo finishes the step without touching the Album twice.
    QFile::remove(tree.path(QStringLiteral("src/b.txt")));
    EXPECT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("src/b.txt")), "b");
    EXPECT_EQ(tree.read(QStringLiteral("src/Album/one.jpg")), "1");
}

// A move renames the items whose names are free in runs; a taken name, a name given twice and an
// item that cannot be renamed each go alone, and the whole move is still one undo step.
TEST(LocalTransferJob, AMoveGoesInRunsAroundTakenAndRepeatedNamesAndMissingItems)
{
    TempTree tree;
    const QString x = tree.writeFile(QStringLiteral("src/a/x.txt"), "a's x");
    const QString otherX = tree.writeFile(QStringLiteral("src/b/x.txt"), "b's x");
    const QString y = tree.writeFile(QStringLiteral("src/a/y.txt"), "new y");
    const QString z = tree.writeFile(QStringLiteral("src/a/z.txt"), "z");
    const QString gone = tree.path(QStringLiteral("src/a/gone.txt"));
    tree.writeFile(QStringLiteral("dest/y.txt"), "old y");
    TransferRun job;

    const auto outcome
        = job.run({ url(x), url(otherX), url(gone), url(y), url(z) }, tree.path(QStringLiteral("dest")), true);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 4 items to dest"));
    EXPECT_EQ(outcome.failedSources, QList<QUrl> { url(gone) });
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("gone.txt: ")))
        << outcome.errorLines.first().toStdString();
    EXPECT_EQ(tree.read(QStringLiteral("dest/x.txt")), "a's x");
    EXPECT_EQ(tree.read(QStringLiteral("dest/x 2.txt")), "b's x");
    EXPECT_EQ(tree.read(QStringLiteral("dest/y.txt")), "old y");
    EXPECT_EQ(tree.read(QStringLiteral("dest/y 2.txt")), "new y");
    EXPECT_EQ(tree.read(QStringLiteral("dest/z.txt")), "z");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("src/a"))), QStringList());
    EXPECT_EQ(job.journalAtEnd.value(QStringLiteral("gone.txt")), QStringLiteral("failed"));
    EXPECT_EQ(job.journalAtEnd.value(QStringLiteral("y.txt")), QStringLiteral("completed"));
    // The last run moved every item of it: the journal's deletion settles it, without lines.
    EXPECT_EQ(job.journalAtEnd.value(QStringLiteral("z.txt")), QStringLiteral("inProgress"));
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
    // Items that went alone may have been renamed, replaced or skipped: the pane lists the folder.
    EXPECT_TRUE(outcome.arrivedItems.isEmpty());

    ASSERT_EQ(job.services.undo.undoStack().size(), 1);
    EXPECT_TRUE(awaitTask(job.services.undo.undo()));
    EXPECT_EQ(tree.read(QStringLiteral("src/a/x.txt")), "a's x");
    EXPECT_EQ(tree.read(QStringLiteral("src/b/x.txt")), "b's x");
    EXPECT_EQ(tree.read(QStringLiteral("src/a/y.txt")), "new y");
    EXPECT_EQ(tree.read(QStringLiteral("src/a/z.txt")), "z");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("y.txt") });
}

// The copies of a run go several at once: each outcome and file stays its own item's.
TEST(LocalTransferJob, ACopyRunKeepsEachItemsBytesAndFailureAsItsOwn)
{
    TempTree tree;
    QList<QUrl> sources;
    QList<QUrl> gone;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("src/file%1").arg(i, 2, 10, QLatin1Char('0'));
        // Sizes differ, so a copy that took another item's bytes shows.
        sources << url(tree.writeFile(name, QByteArray(1 + i * 37, char('a' + i % 26))));
        if (i % 17 == 5)
            gone << sources.last();
    }
    tree.makeFolder(QStringLiteral("dest"));
    for (const QUrl &missing : std::as_const(gone))
        ASSERT_TRUE(QFile::remove(missing.toLocalFile()));
    TransferRun job;

    const auto outcome = job.run(sources, tree.path(QStringLiteral("dest")), false);
    EXPECT_EQ(outcome.message, QStringLiteral("Copied 56 items to dest"));
    EXPECT_EQ(outcome.failedSources, gone);
    ASSERT_EQ(outcome.errorLines.size(), 4);
    for (qsizetype k = 0; k < gone.size(); ++k) {
        const QString name = QFileInfo(gone.at(k).toLocalFile()).fileName();
        // The item's own reason: its source is gone.
        EXPECT_TRUE(outcome.errorLines.at(k).startsWith(name + QStringLiteral(": "))
            && outcome.errorLines.at(k).contains(QStringLiteral("No such file or directory")))
            << outcome.errorLines.at(k).toStdString();
    }
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))).size(), 56); // no sidecar left behind
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("file%1").arg(i, 2, 10, QLatin1Char('0'));
        if (i % 17 == 5) {
            EXPECT_FALSE(tree.exists(QStringLiteral("dest/") + name));
            continue;
        }
        EXPECT_EQ(tree.read(QStringLiteral("dest/") + name), QByteArray(1 + i * 37, char('a' + i % 26))) << i;
    }
    EXPECT_FALSE(job.services.journal.hasPendingOperation());
}

// A move that went wholly by renames hands over its items as a listing of the destination gives
// them: a link resolved from where it now lies, a folder read anew, hidden items too.
TEST(LocalTransferJob, AMoveByRenamesReportsItsItemsAsTheDestinationListsThem)
{
    TempTree tree;
    const QStringList names { QStringLiteral("a.txt"), QStringLiteral("Folder"), QStringLiteral("toA"),
        QStringLiteral(".hidden") };
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.writeFile(QStringLiteral("src/Folder/inside"), "i");
    tree.makeLink(QStringLiteral("src/toA"), QStringLiteral("a.txt"));
    tree.writeFile(QStringLiteral("src/.hidden"), "h");
    tree.writeFile(QStringLiteral("dest/b.txt"), "b");
    QList<QUrl> sources;
    for (const QString &name : names)
        sources << url(tree.path(QStringLiteral("src/") + name));
    TransferRun job;
    const auto outcome = job.run(sources, tree.path(QStringLiteral("dest")), true);
    ASSERT_TRUE(outcome.success);

    QList<FileItem> listed = LocalFolderListing::read(tree.path(QStringLiteral("dest")), true).items;
    listed.removeIf([](const FileItem &item) { return item.name == QLatin1String("b.txt"); });
    QList<FileItem> arrived = outcome.arrivedItems;
    const auto byLocation = [](const FileItem &a, const FileItem &b) { return a.location() < b.location(); };
    std::sort(listed.begin(), listed.end(), byLocation);
    std::sort(arrived.begin(), arrived.end(), byLocation);
    EXPECT_EQ(arrived, listed);
    ASSERT_EQ(arrived.size(), 4);
    const auto link = std::find_if(
        arrived.begin(), arrived.end(), [](const FileItem &item) { return item.name == QLatin1String("toA"); });
    ASSERT_NE(link, arrived.end());
    EXPECT_EQ(link->symlinkTargetPath(), tree.path(QStringLiteral("dest/a.txt")));

    // A copy never hands its items over.
    tree.writeFile(QStringLiteral("src/c.txt"), "c");
    EXPECT_TRUE(job.run({ url(tree.path(QStringLiteral("src/c.txt"))) }, tree.path(QStringLiteral("dest")), false)
                    .arrivedItems.isEmpty());
}

TEST(LocalTransferJob, UndoOfACopyWhoseResultIsGoneReportsIt)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeFolder(QStringLiteral("dest"));
    TransferRun job;
    job.run({ url(a) }, tree.path(QStringLiteral("dest")), false);
    QFile::remove(tree.path(QStringLiteral("dest/a.txt")));
    EXPECT_FALSE(awaitTask(job.services.undo.undo()));
    ASSERT_EQ(job.services.undoProblems.size(), 1);
    EXPECT_EQ(job.services.undoProblems.first(),
        QStringLiteral("Undo could not restore all items:\na.txt: it is no longer at ")
            + tree.path(QStringLiteral("dest")) + QStringLiteral("."));
}

TEST(LocalTransferJob, CancelFinishesTheCurrentItemAndSkipsTheRest)
{
    TempTree tree;
    QList<QUrl> sources;
    for (int i = 1; i <= 10; ++i)
        sources << url(tree.writeFile(QStringLiteral("src/item%1").arg(i, 2, 10, QLatin1Char('0')), "x"));
    tree.makeFolder(QStringLiteral("dest"));
    TransferRun job;
    // Queued, as a click on Cancel arrives: while item 4 is under way.
    QObject::connect(
        &job.services.progress, &ProgressCenter::changed, &job.services.progress,
        [&] {
            if (job.services.progress.isRunning() && job.services.progress.detail() == QStringLiteral("item04"))
                job.services.progress.requestCancellation();
        },
        Qt::QueuedConnection);
    // Runs of two: the cancel given on seeing item04 reaches the job before its third run copies.
    const auto outcome = job.run(sources, tree.path(QStringLiteral("dest")), false, FileConflictPolicy::keepBoth, 2);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, QStringLiteral("Copied 4 items to dest"));
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))).size(), 4);
    EXPECT_TRUE(tree.exists(QStringLiteral("dest/item04")));
    EXPECT_FALSE(job.services.journal.hasPendingOperation()); // skipped items need no review
    QMap<QString, QString> expected;
    for (int i = 1; i <= 10; ++i)
        expected.insert(QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0')),
            i <= 4 ? QStringLiteral("completed") : QStringLiteral("skipped"));
    EXPECT_EQ(job.journalAtEnd, expected);
}

TEST(LocalTransferJob, AFailedFolderCopyLeavesNothingAndIsOfferedForRetry)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("src/Folder/small"), "s");
    tree.writeFile(QStringLiteral("src/Folder/large"), QByteArray(256 * 1024, 'x'));
    const QString other = tree.writeFile(QStringLiteral("src/other"), "o");
    tree.makeFolder(QStringLiteral("dest"));
    TransferRun job;

    LocalTransferOutcome outcome;
    withSmallFiles([&] {
        outcome = job.run(
            { url(tree.path(QStringLiteral("src/Folder"))), url(other) }, tree.path(QStringLiteral("dest")), false);
    });

    EXPECT_FALSE(outcome.success);
    ASSERT_EQ(outcome.errorLines.size(), 1);
    EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("Folder: ")));
    EXPECT_FALSE(outcome.errorLines.first().contains(QStringLiteral("recovery")));
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/Folder")));
    EXPECT_TRUE(tree.exists(QStringLiteral("dest/other")));
    EXPECT_EQ(outcome.message, QStringLiteral("Copied 1 item to dest"));
    EXPECT_EQ(job.services.lastActivity().failedCount, 1);
    EXPECT_TRUE(job.services.lastActivity().canRetry);
    EXPECT_FALSE(job.services.journal.hasPendingOperation()); // the reversal was clean

    job.services.progress.retry(job.services.lastActivity().id);
    EXPECT_EQ(job.retried, QList<QUrl> { url(tree.path(QStringLiteral("src/Folder"))) });
}

// A copy or a move (from another file system) that was to replace an item and fails halfway puts
// the replaced item back from the Trash; so does a redo of a replacing copy that fails.
TEST(LocalTransferJob, AFailedReplacingTransferPutsTheReplacedItemBack)
{
    const QByteArray large(256 * 1024, 'x');
    for (const bool isMove : { false, true }) {
        SCOPED_TRACE(isMove ? "move" : "copy");
        TempTree from(isMove ? QStringLiteral("/dev/shm") : QDir::tempPath());
        TempTree to;
        const QString source = from.writeFile(QStringLiteral("large.bin"), large);
        const QString target = to.writeFile(QStringLiteral("dest/large.bin"), "old");
        TransferRun job;
        LocalTransferOutcome outcome;
        withSmallFiles([&] {
            outcome = job.run({ url(source) }, to.path(QStringLiteral("dest")), isMove, FileConflictPolicy::replace);
        });
        EXPECT_FALSE(outcome.success);
        ASSERT_EQ(outcome.errorLines.size(), 1);
        EXPECT_TRUE(outcome.errorLines.first().startsWith(QStringLiteral("large.bin: ")));
        EXPECT_FALSE(outcome.errorLines.first().contains(QStringLiteral("recovery")));
        EXPECT_EQ(to.read(QStringLiteral("dest/large.bin")), "old");
        EXPECT_EQ(entryNames(to.path(QStringLiteral("dest"))), QStringList { QStringLiteral("large.bin") });
        EXPECT_TRUE(Trash::entriesFor(target).isEmpty());
        EXPECT_EQ(from.read(QStringLiteral("large.bin")), large);
        EXPECT_FALSE(job.services.journal.hasPendingOperation());
    }

    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("src/large.bin"), large);
    const QString target = tree.writeFile(QStringLiteral("dest/large.bin"), "old");
    TransferRun job;
    ASSERT_TRUE(
        job.run({ url(source) }, tree.path(QStringLiteral("dest")), false, FileConflictPolicy::replace).success);
    ASSERT_TRUE(awaitTask(job.services.undo.undo()));
    ASSERT_EQ(tree.read(QStringLiteral("dest/large.bin")), "old");
    // The undone copy went there.
    ASSERT_EQ(Trash::entriesFor(target).size(), 1);
    bool redone = true;
    withSmallFiles([&] { redone = awaitTask(job.services.undo.redo()); });
    EXPECT_FALSE(redone);
    EXPECT_EQ(tree.read(QStringLiteral("dest/large.bin")), "old");
    EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("large.bin") });
    EXPECT_EQ(Trash::entriesFor(target).size(), 1);
}

TEST(LocalTransferJob, RefusesWhenTheJournalCannotBegin)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeFolder(QStringLiteral("dest"));
    TransferRun job;
    ASSERT_TRUE(awaitTask(job.services.journal.beginOperation(RecoverableOperationKind::copy, { url(a) })));

    const auto outcome = job.run({ url(a) }, tree.path(QStringLiteral("dest")), false);
    EXPECT_FALSE(outcome.began);
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(job.started);
    EXPECT_TRUE(job.services.progress.activities().isEmpty());
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/a.txt")));
}

TEST(LocalTransferJob, PaneQueuesTheCopyAndReportsThroughItsCompletion)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel pane;
    pane.navigate(url(tree.path(QStringLiteral("dest"))));
    std::optional<bool> result;
    pane.enqueueLocalTransfer({ url(a) }, url(tree.path(QStringLiteral("dest"))), false, FileConflictPolicy::keepBoth,
        [&](bool success) { result = success; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(waitUntil([&] { return pane.items().size() == 1; }));
    EXPECT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }));
    EXPECT_EQ(ProgressCenter::shared().completionMessageText(), QStringLiteral("Copied 1 item to dest"));
}

TEST(LocalTransferJob, ALinkMovedBesideItsTargetIsAnItemOfItsOwn)
{
    // The link has its target's name: the items are compared themselves, not through the link.
    TempTree tree;
    const QString target = tree.writeFile(QStringLiteral("dest/notes.txt"), "target");
    const QString link = tree.makeLink(QStringLiteral("src/notes.txt"), target);
    const QString dest = tree.path(QStringLiteral("dest"));
    {
        TransferRun job;
        const auto outcome = job.run({ url(link) }, dest, true, FileConflictPolicy::skip);
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to dest — skipped 1"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    TransferRun job;
    const auto outcome = job.run({ url(link) }, dest, true, FileConflictPolicy::keepBoth);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 1 item to dest"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(tree.path(QStringLiteral("dest/notes 2.txt"))).symLinkTarget(), target);
    EXPECT_EQ(tree.read(QStringLiteral("dest/notes.txt")), "target");
}

TEST(LocalTransferJob, AnItemAlreadyInTheDestinationIsPassedOver)
{
    // A move onto the folder that holds the item (a drop or Retry onto its own folder), also
    // through another path to the same folder: nothing moves, nothing is renamed, no line.
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("dest/a.txt"), "a");
    tree.makeLink(QStringLiteral("alias"), tree.path(QStringLiteral("dest")));
    for (const QString &folder : { tree.path(QStringLiteral("dest")), tree.path(QStringLiteral("alias")) }) {
        TransferRun job;
        const auto outcome = job.run({ url(a) }, folder, true, FileConflictPolicy::keepBoth);
        EXPECT_TRUE(outcome.success);
        EXPECT_TRUE(outcome.errorLines.isEmpty());
        EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to ") + QFileInfo(folder).fileName());
        EXPECT_EQ(entryNames(tree.path(QStringLiteral("dest"))), QStringList { QStringLiteral("a.txt") });
        EXPECT_TRUE(job.services.undo.undoStack().isEmpty());
        EXPECT_FALSE(job.services.journal.hasPendingOperation());
    }
}

TEST(LocalTransferJob, RetryWaitsInTheQueueAndTheFirstCompletionRunsOnce)
{
    TempTree tree;
    const QString late = tree.path(QStringLiteral("src/late.txt")); // missing on the first run
    tree.makeFolder(QStringLiteral("src"));
    tree.makeFolder(QStringLiteral("dest"));
    PaneViewModel pane;
    int completions = 0;
    pane.enqueueLocalTransfer({ url(late) }, url(tree.path(QStringLiteral("dest"))), false,
        FileConflictPolicy::keepBoth, [&](bool) { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return completions == 1 && FileOperationQueue::shared().operations().isEmpty(); }));
    ProgressCenter &progress = ProgressCenter::shared();
    const auto failed = std::find_if(progress.activities().begin(), progress.activities().end(),
        [](const FileOperationActivity &activity) { return activity.canRetry; });
    ASSERT_NE(failed, progress.activities().end());
    const QUuid activity = failed->id;

    // Another exclusive operation holds the queue: the retry waits behind it.
    FileOperationCompletion hold;
    bool holding = false;
    FileOperationQueue::shared().enqueue(QStringLiteral("Other"), false, [&](FileOperationCompletion done) {
        hold = done;
        holding = true;
    });
    ASSERT_TRUE(waitUntil([&] { return holding; }));
    tree.writeFile(QStringLiteral("src/late.txt"), "late");
    progress.retry(activity);
    EXPECT_EQ(FileOperationQueue::shared().operations().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/late.txt")));

    hold();
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("dest/late.txt")); }));
    ASSERT_TRUE(waitUntil([] { return FileOperationQueue::shared().operations().isEmpty(); }));
    EXPECT_EQ(tree.read(QStringLiteral("dest/late.txt")), "late");
    EXPECT_EQ(completions, 1);
}

TEST(LocalTransferJob, ACopyRefusedBesideARunningOperationSaysToWait)
{
    TempTree tree;
    const QString a = tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.makeFolder(QStringLiteral("dest"));
    // A Trash runs outside the queue: its journal is open when the queued copy starts.
    OperationRecovery &journal = RecoveryManager::shared().operations();
    const auto trash = awaitTask(journal.beginOperation(RecoverableOperationKind::trash, { url(a) }));
    ASSERT_TRUE(trash.has_value());
    PaneViewModel pane;
    std::optional<bool> result;
    pane.enqueueLocalTransfer({ url(a) }, url(tree.path(QStringLiteral("dest"))), false, FileConflictPolicy::keepBoth,
        [&](bool success) { result = success; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(
        pane.errorMessage().value_or(QString()), QStringLiteral("Wait for the current file operation to finish."));
    EXPECT_FALSE(tree.exists(QStringLiteral("dest/a.txt")));
    // Settled, so the journal closes: an item left pending would keep it as an interrupted
    // operation that refuses every later one of the process.
    ASSERT_TRUE(awaitTask(journal.markPendingItemsSkipped(trash->id, { url(a) })));
    EXPECT_TRUE(awaitTask(journal.finishOperation(trash->id)));
}

// A move across file systems from a read-only disk, and a user's from a folder they may not change.
TEST(LocalTransferJob, AMoveWhoseSourcesCouldNotLeaveTheirFolderIsRefusedBeforeAnythingIsCopied)
{
    CORVALENT_REQUIRE_ROOT();
    checkEachFolderItemsCannotLeave(expectMoveRefused);
}

// A copy, unlike a move, takes nothing from its source's folder: the items of a folder the user may
// not change, read-only folders among them, are copied, in a run of copies (free names) and alone (a
// taken name, kept both).
TEST(LocalTransferJob, ACopyFromAFolderTheUserMayNotChangeGoesAhead)
{
    runAsUnprivilegedUser([] {
        TempTree tree;
        tree.writeFile(QStringLiteral("shared/film.mkv"), "film");
        tree.writeFile(QStringLiteral("shared/Photos/two.jpg"), "two");
        tree.writeFile(QStringLiteral("shared/Album/one.jpg"), "one");
        tree.writeFile(QStringLiteral("dest/Album/kept.jpg"), "kept");
        const QString shared = tree.path(QStringLiteral("shared"));
        const QStringList closed { shared + QStringLiteral("/Photos"), shared + QStringLiteral("/Album"), shared };
        for (const QString &folder : closed)
            changeMode(folder, 0555);
        TransferRun job;
        const auto outcome
            = job.run({ url(shared + QStringLiteral("/film.mkv")), url(shared + QStringLiteral("/Photos")),
                          url(shared + QStringLiteral("/Album")) },
                tree.path(QStringLiteral("dest")), false);
        EXPECT_TRUE(outcome.errorLines.isEmpty()) << outcome.errorLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("Copied 3 items to dest"));
        EXPECT_EQ(tree.read(QStringLiteral("dest/film.mkv")), "film");
        EXPECT_EQ(tree.read(QStringLiteral("dest/Photos/two.jpg")), "two");
        EXPECT_EQ(tree.read(QStringLiteral("dest/Album 2/one.jpg")), "one");
        EXPECT_EQ(tree.read(QStringLiteral("dest/Album/kept.jpg")), "kept");
        EXPECT_EQ(tree.read(QStringLiteral("shared/Album/one.jpg")), "one");
        for (const QString &folder : closed)
            changeMode(folder, 0755);
    });
}

// A move across file systems of folders holding one the user could not empty (a read-only folder
// inside each), in a run of copies and alone (a taken name, replaced): the copy's reading of the
// tree refuses each before its first byte, naming that folder. Nothing is left written at the
// destination (the item the second would replace is back from the Trash), the journal is finished
// and the sources are whole.
TEST(LocalTransferJob, AMoveOfAFolderHoldingOneTheUserCouldNotEmptyIsRefusedBeforeAnythingIsCopied)
{
    runAsUnprivilegedUser([] {
        TempTree shm(QStringLiteral("/dev/shm"));
        TempTree destination;
        for (const QString &name : { QStringLiteral("Album"), QStringLiteral("Photos") }) {
            shm.writeFile(name + QStringLiteral("/one.jpg"), "one");
            shm.writeFile(name + QStringLiteral("/inner/locked/two.jpg"), "two");
            changeMode(shm.path(name + QStringLiteral("/inner/locked")), 0555);
        }
        destination.writeFile(QStringLiteral("Photos/other.jpg"), "other");
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
        const QStringList trashedBefore = entryNames(trash);
        TransferRun job;
        const auto outcome
            = job.run({ url(shm.path(QStringLiteral("Album"))), url(shm.path(QStringLiteral("Photos"))) },
                destination.path(), true, FileConflictPolicy::replace);
        const QString line = QStringLiteral("%1: %2: Permission denied");
        EXPECT_EQ(outcome.errorLines,
            (QStringList { line.arg(QStringLiteral("Album"), shm.path(QStringLiteral("Album/inner/locked"))),
                line.arg(QStringLiteral("Photos"), shm.path(QStringLiteral("Photos/inner/locked"))) }));
        EXPECT_EQ(outcome.failedSources,
            (QList<QUrl> { url(shm.path(QStringLiteral("Album"))), url(shm.path(QStringLiteral("Photos"))) }));
        EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to ") + QFileInfo(destination.path()).fileName());
        EXPECT_TRUE(job.services.undo.undoStack().isEmpty());
        EXPECT_EQ(entryNames(destination.path()), QStringList { QStringLiteral("Photos") });
        EXPECT_EQ(destination.read(QStringLiteral("Photos/other.jpg")), "other");
        EXPECT_EQ(entryNames(trash), trashedBefore);
        EXPECT_FALSE(job.services.journal.hasPendingOperation());
        for (const QString &name : { QStringLiteral("Album"), QStringLiteral("Photos") }) {
            EXPECT_EQ(shm.read(name + QStringLiteral("/one.jpg")), "one");
            EXPECT_EQ(shm.read(name + QStringLiteral("/inner/locked/two.jpg")), "two");
            changeMode(shm.path(name + QStringLiteral("/inner/locked")), 0755);
        }
    });
}

// A move across file systems whose copies are whole while their removal still fails, in a run of
// copies and alone (a taken name, kept both): an append-only folder in an album keeps its emptied
// folder, an immutable file stays whole. An album's line says its source went only in part and
// where the rest stays; the file's that it could not be removed. The recovery keeps both.
TEST(LocalTransferJob, AMovedSourceOnlyPartlyRemovedAfterItsCopyIsReportedWithWhereItsRestStays)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    for (const QString &name : { QStringLiteral("Album"), QStringLiteral("Photos") }) {
        tree.writeFile(name + QStringLiteral("/Best/one.jpg"), "one");
        tree.writeFile(name + QStringLiteral("/Best/two.jpg"), "two");
    }
    const QString key = tree.writeFile(QStringLiteral("key.txt"), "key");
    shm.writeFile(QStringLiteral("Photos/other.jpg"), "other");
    const InodeFlag albumAppendOnly(tree.path(QStringLiteral("Album")), FS_APPEND_FL);
    const InodeFlag photosAppendOnly(tree.path(QStringLiteral("Photos")), FS_APPEND_FL);
    const InodeFlag immutable(key, FS_IMMUTABLE_FL);
    ASSERT_TRUE(albumAppendOnly.isSet() && photosAppendOnly.isSet() && immutable.isSet());
    TransferRun job;
    const auto outcome
        = job.run({ url(tree.path(QStringLiteral("Album"))), url(key), url(tree.path(QStringLiteral("Photos"))) },
            shm.path(), true);
    const QString partly = QStringLiteral("%1: the copy at %2 is complete, but the source was only partly removed; "
                                          "the rest of it stays at %3: %3/Best: Operation not permitted");
    EXPECT_EQ(outcome.errorLines,
        (QStringList {
            partly.arg(QStringLiteral("Album"), shm.path(QStringLiteral("Album")), tree.path(QStringLiteral("Album"))),
            QStringLiteral("key.txt: the copy at %1 is complete, but the source could not be removed: Operation not "
                           "permitted")
                .arg(shm.path(QStringLiteral("key.txt"))),
            partly.arg(QStringLiteral("Photos"), shm.path(QStringLiteral("Photos 2")),
                tree.path(QStringLiteral("Photos"))) }));
    // None arrived: the move has nothing to undo.
    EXPECT_EQ(outcome.message, QStringLiteral("Moved 0 items to ") + QFileInfo(shm.path()).fileName());
    EXPECT_TRUE(job.services.undo.undoStack().isEmpty());
    for (const QString &copy : { QStringLiteral("Album"), QStringLiteral("Photos 2") }) {
        EXPECT_EQ(shm.read(copy + QStringLiteral("/Best/one.jpg")), "one");
        EXPECT_EQ(shm.read(copy + QStringLiteral("/Best/two.jpg")), "two");
    }
    EXPECT_EQ(shm.read(QStringLiteral("key.txt")), "key");
    for (const QString &name : { QStringLiteral("Album"), QStringLiteral("Photos") })
        EXPECT_EQ(entryNames(tree.path(name + QStringLiteral("/Best"))), QStringList());
    EXPECT_EQ(tree.read(QStringLiteral("key.txt")), "key");
    ASSERT_TRUE(job.services.journal.hasPendingOperation());

    const auto recovered = awaitTask(job.services.journal.recoverInterruptedOperation());
    ASSERT_TRUE(recovered.has_value());
    const QString kept
        = QStringLiteral("%1: the copy at %2 is complete, but the source could not be removed; both were kept");
    EXPECT_EQ(recovered->errors,
        (QStringList { kept.arg(QStringLiteral("Photos"), shm.path(QStringLiteral("Photos 2"))),
            kept.arg(QStringLiteral("key.txt"), shm.path(QStringLiteral("key.txt"))),
            kept.arg(QStringLiteral("Album"), shm.path(QStringLiteral("Album"))) }));
    EXPECT_EQ(shm.read(QStringLiteral("Album/Best/one.jpg")), "one");
    EXPECT_EQ(tree.read(QStringLiteral("key.txt")), "key");
}

// The user's own file whose group is another of the user's groups, mode 0660: a copy and a move
// across file systems keep that group, where a new file gets the user's default group, and the mode.
TEST(LocalTransferJob, ACopyAndAMoveKeepTheGroupOfTheUsersOwnFile)
{
    CORVALENT_REQUIRE_ROOT();
    const gid_t otherGroup = unprivilegedUserOtherGroup();
    ASSERT_NE(otherGroup, 0u);
    runAsUnprivilegedUser([&] {
        ASSERT_NE(::getegid(), otherGroup);
        TempTree tree;
        TempTree shm(QStringLiteral("/dev/shm"));
        for (const QString &name : { QStringLiteral("copied.txt"), QStringLiteral("moved.txt") }) {
            const QByteArray path = QFile::encodeName(tree.writeFile(name, "shared"));
            ASSERT_EQ(::chown(path.constData(), uid_t(-1), otherGroup), 0);
            changeMode(QFile::decodeName(path), 0660);
        }
        TransferRun copying;
        EXPECT_TRUE(copying.run({ url(tree.path(QStringLiteral("copied.txt"))) }, shm.path(), false).success);
        TransferRun moving;
        EXPECT_TRUE(moving.run({ url(tree.path(QStringLiteral("moved.txt"))) }, shm.path(), true).success);
        EXPECT_FALSE(tree.exists(QStringLiteral("moved.txt")));
        for (const QString &name : { QStringLiteral("copied.txt"), QStringLiteral("moved.txt") }) {
            SCOPED_TRACE(name.toStdString());
            struct stat made { };
            ASSERT_EQ(::lstat(QFile::encodeName(shm.path(name)).constData(), &made), 0);
            EXPECT_EQ(made.st_uid, ::geteuid());
            EXPECT_EQ(made.st_gid, otherGroup);
            EXPECT_EQ(made.st_mode & 07777, 0660u);
            EXPECT_EQ(shm.read(name), "shared");
        }
    });
}
