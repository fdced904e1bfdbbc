/*
 * Runs GitCommands against repositories made by GitRepositoryFixture and judges each result from
 * outside, by asking git for its status, diff or log and by reading the files left on disk. A
 * typical test lays out files, reads a snapshot, picks changes out of it and hands them back to a
 * command together with that snapshot. The two status letters of a change steer what a command
 * does with it, so a test that goes on after the index has moved reads a new snapshot before it
 * picks again. Expected failures go through gitFailureOf, which gives the error's text, or "<no
 * error>" when the command succeeded.
 */
#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Finds a change by its exact path and returns a copy, so the result outlives the snapshot. A
// missing path marks the test as failed but does not stop it: the caller goes on with a
// default-made change, and later checks may fail as a consequence.
GitFileChange changeOf(const GitRepositorySnapshot &snapshot, const QString &path)
{
    for (const GitFileChange &change : snapshot.changes()) {
        if (change.path == path)
            return change;
    }
    // GoogleTest's fatal assertions only compile in functions that return void, so this one
    // records a non-fatal failure.
    ADD_FAILURE() << path.toStdString();
    return {};
}

// edited.txt with a work-tree edit, staged.txt with a staged one only, and two untracked files,
// "new one.txt" and "deep/new two.txt".
void layOutMixedChanges(GitRepositoryFixture &repository)
{
    repository.write(QStringLiteral("edited.txt"), "committed\n");
    repository.write(QStringLiteral("staged.txt"), "committed\n");
    // Both files must be committed first: the writes that follow then count as modifications, not
    // as untracked files.
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("edited.txt"), "edited\n");
    repository.write(QStringLiteral("staged.txt"), "staged\n");
    // Adding this one file gives the two tracked files opposite states: staged.txt reads "M " and
    // edited.txt stays " M".
    repository.git({ QStringLiteral("add"), QStringLiteral("staged.txt") });
    repository.write(QStringLiteral("new one.txt"), "1");
    repository.write(QStringLiteral("deep/new two.txt"), "2");
}

} // namespace

TEST(GitWorkTreeCommands, UniquePathsGiveARenamesNewThenOldPathOnce)
{
    // The fields are the path, the path before a rename, the index letter and the work-tree
    // letter. The rename gives b.txt and then a.txt, the untracked a.txt is already in the list
    // and adds nothing, and c.txt comes last.
    const QList<GitFileChange> changes = {
        { QStringLiteral("b.txt"), QStringLiteral("a.txt"), QChar(u'R'), QChar(u'M') },
        { QStringLiteral("a.txt"), std::nullopt, QChar(u'?'), QChar(u'?') },
        { QStringLiteral("c.txt"), std::nullopt, QChar(u' '), QChar(u'M') },
    };
    EXPECT_EQ(GitCommands::uniqueChangePaths(changes),
        (QStringList { QStringLiteral("b.txt"), QStringLiteral("a.txt"), QStringLiteral("c.txt") }));
}

// Shows that no process was started by pointing the snapshot at a folder that does not exist: git
// run there would fail, so "<no error>" means that the command ended before it got that far.
TEST(GitWorkTreeCommands, StagingOrUnstagingNothingThatQualifiesRunsNoGit)
{
    const QList<GitFileChange> onlyStaged = { { QStringLiteral("a.txt"), std::nullopt, QChar(u'M'), QChar(u' ') } };
    // "M " has a blank work-tree letter, so there is nothing left to stage and the list is empty
    // once filtered.
    EXPECT_EQ(gitFailureOf(GitCommands::stage(onlyStaged, snapshotNowhere(onlyStaged))), QStringLiteral("<no error>"));
    const QList<GitFileChange> unstaged = { { QStringLiteral("a.txt"), std::nullopt, QChar(u' '), QChar(u'M') },
        { QStringLiteral("n.txt"), std::nullopt, QChar(u'?'), QChar(u'?') } };
    // Neither a blank nor a "?" in the index column is a staged change, so both entries drop out.
    EXPECT_EQ(gitFailureOf(GitCommands::unstage(unstaged, snapshotNowhere(unstaged))), QStringLiteral("<no error>"));
    EXPECT_EQ(gitFailureOf(GitCommands::discard({}, snapshotNowhere())), QStringLiteral("<no error>"));
    // The same run in a folder that is not there does reach git.
    EXPECT_NE(gitFailureOf(GitCommands::stage(unstaged, snapshotNowhere(unstaged))), QStringLiteral("<no error>"));
}

TEST(GitWorkTreeCommands, StagesTwentyFiveThousandLongPathsInOneRun)
{
    GitRepositoryFixture repository;
    // 25,000 relative paths of 81 bytes: far past what the kernel takes as arguments of one program.
    const QString folder = QStringLiteral("folder-of-many-files-with-a-long-name");
    QDir().mkpath(repository.path(folder));
    for (int i = 0; i < 25000; ++i) {
        // Padding the number to five digits, from 00000 to 24999, keeps the names equally long: 37
        // characters of folder, 23 up to the number, 5 digits and 16 after them make 81.
        const QString name
            = folder + QStringLiteral("/untracked-file-number-%1-padded-name.txt").arg(i, 5, 10, QChar(u'0'));
        ASSERT_EQ(name.size(), 81);
        // The file closes when it goes out of scope at the end of each pass, so the loop does not
        // pile up open descriptors.
        QFile file(repository.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const GitRepositorySnapshot snapshot = repository.snapshot();
    // The count also shows that the status lists the files one by one and does not fold them into
    // a single entry for their untracked folder.
    ASSERT_EQ(snapshot.changes().size(), 25000);
    awaitTask(GitCommands::stage(snapshot.changes(), snapshot));
    const QString staged
        = repository.git({ QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only") });
    // --name-only prints one path a line, the last one ended by a newline too, so the newlines
    // count the staged files.
    EXPECT_EQ(staged.count(QLatin1Char('\n')), 25000);
}

// Stages in one call an edit, a deletion, a file replaced by a folder, a folder replaced by a file
// and a nested repository. One further edit is held back to show that the call touches only what
// it was given.
TEST(GitWorkTreeCommands, StagesEveryKindOfChangeAStatusLists)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("edited.txt"), "one\n");
    repository.write(QStringLiteral("deleted.txt"), "gone soon\n");
    // The deleted and the added files below hold different text on purpose: git pairs a deletion
    // with an addition of similar content as a rename, and the rows would then not read "D " and
    // "A ".
    repository.write(QStringLiteral("became-folder"), "a file\n");
    repository.write(QStringLiteral("became-file/inner.txt"), "in a folder\n");
    repository.write(QStringLiteral("left alone.txt"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("edited.txt"), "two\n");
    repository.write(QStringLiteral("left alone.txt"), "two\n");
    QFile::remove(repository.path(QStringLiteral("deleted.txt")));
    // The file has to go before the next write, since a folder cannot be made where a file has the
    // same name. The index still holds became-folder as a file, and it cannot keep that entry
    // beside became-folder/inside.txt.
    QFile::remove(repository.path(QStringLiteral("became-folder")));
    repository.write(QStringLiteral("became-folder/inside.txt"), "now a folder\n");
    QDir(repository.path(QStringLiteral("became-file"))).removeRecursively();
    repository.write(QStringLiteral("became-file"), "now a file\n");
    // An untracked repository with a commit, which status names with a trailing "/".
    repository.write(QStringLiteral("nested/inside.txt"), "nested\n");
    repository.git({ QStringLiteral("init"), QStringLiteral("-q") }, false, repository.path(QStringLiteral("nested")));
    repository.git({ QStringLiteral("add"), QStringLiteral("-A") }, false, repository.path(QStringLiteral("nested")));
    // The commit is needed because git records a nested repository by the commit its HEAD names,
    // and refuses to add one that has none.
    repository.git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("nested") },
        false, repository.path(QStringLiteral("nested")));

    const GitRepositorySnapshot snapshot = repository.snapshot();
    QList<GitFileChange> chosen;
    for (const GitFileChange &change : snapshot.changes()) {
        if (change.path != QStringLiteral("left alone.txt"))
            chosen.append(change);
    }
    // Makes sure the entry with the trailing slash is among the changes, as that spelling is what
    // the stage command has to cope with.
    ASSERT_TRUE(std::any_of(snapshot.changes().cbegin(), snapshot.changes().cend(),
        [](const GitFileChange &change) { return change.path == QStringLiteral("nested/"); }));
    awaitTask(GitCommands::stage(chosen, snapshot));

    // Status letters are index first, work tree second. Once staged, the nested repository is a
    // single index entry without the trailing slash, so its row says "nested".
    const struct {
        const char *path;
        const char *status;
    } expected[] = {
        { "edited.txt", "M " },
        { "deleted.txt", "D " },
        { "became-folder", "D " },
        { "became-folder/inside.txt", "A " },
        { "became-file", "A " },
        { "became-file/inner.txt", "D " },
        { "nested", "A " },
        { "left alone.txt", " M" },
    };
    for (const auto &row : expected)
        EXPECT_EQ(repository.statusOf(QLatin1String(row.path)), QLatin1String(row.status)) << row.path;
    // ls-files -s starts each line with the six-digit mode, and 160000 is git's mode for a link to
    // another repository's commit. Had the files inside been added instead, the mode would be that
    // of a plain file.
    EXPECT_EQ(repository.git({ QStringLiteral("ls-files"), QStringLiteral("-s"), QStringLiteral("nested") }).left(6),
        QStringLiteral("160000"));
}

TEST(GitWorkTreeCommands, PathsAreLiteralNeverPatterns)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("*.txt"), "star\n");
    repository.write(QStringLiteral("notes.txt"), "notes\n");
    repository.write(QStringLiteral(":(glob)x"), "magic\n");
    repository.write(QStringLiteral("x"), "plain\n");
    const GitRepositorySnapshot snapshot = repository.snapshot();
    awaitTask(GitCommands::stage(
        { changeOf(snapshot, QStringLiteral("*.txt")), changeOf(snapshot, QStringLiteral(":(glob)x")) }, snapshot));
    EXPECT_EQ(repository.statusOf(QStringLiteral("*.txt")), QStringLiteral("A "));
    EXPECT_EQ(repository.statusOf(QStringLiteral(":(glob)x")), QStringLiteral("A "));
    EXPECT_EQ(repository.statusOf(QStringLiteral("notes.txt")), QStringLiteral("??"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("x")), QStringLiteral("??"));
}

TEST(GitWorkTreeCommands, UnstageAndDiscardTakeNamesLikePatternsAsThoseFilesOnly)
{
    // git prefers a glob's exact match when it restores, but never a magic pathspec's.
    const QStringList named = { QStringLiteral("*.txt"), QStringLiteral(":(icase)A.TXT") };
    GitRepositoryFixture repository;
    // a.txt is the bystander: both names would match it if git read them as patterns, the second
    // by ignoring case.
    for (const QString &name : named + QStringList { QStringLiteral("a.txt") })
        repository.write(name, "committed\n");
    repository.commitAll(QStringLiteral("first"));
    for (const QString &name : named + QStringList { QStringLiteral("a.txt") })
        repository.write(name, "staged\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("-A") });
    // Takes the snapshot as a parameter because the same two names are looked up again after the
    // unstage, when their letters have changed.
    const auto namedChanges = [&](const GitRepositorySnapshot &snapshot) {
        return QList<GitFileChange> { changeOf(snapshot, named[0]), changeOf(snapshot, named[1]) };
    };
    GitRepositorySnapshot snapshot = repository.snapshot();

    awaitTask(GitCommands::unstage(namedChanges(snapshot), snapshot));
    // " M" shows that only the index went back to the commit, while the staged text is still in
    // the work tree.
    for (const QString &name : named)
        EXPECT_EQ(repository.statusOf(name), QStringLiteral(" M")) << name.toStdString();
    EXPECT_EQ(repository.statusOf(QStringLiteral("a.txt")), QStringLiteral("M "));

    // Until now the work tree and the index agree on a.txt, so a restore that reached too far
    // would leave no trace. This edit gives it something to lose.
    repository.write(QStringLiteral("a.txt"), "edited after staging\n");
    // The old snapshot lists the two names as "M ", which leaves discard nothing to do; the new
    // one lists them as " M".
    snapshot = repository.snapshot();
    awaitTask(GitCommands::discard(namedChanges(snapshot), snapshot));
    for (const QString &name : named)
        EXPECT_EQ(fileBytes(repository.path(name)), QByteArray("committed\n")) << name.toStdString();
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("edited after staging\n"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("a.txt")), QStringLiteral("MM"));
}

// Names that are not UTF-8 keep git's bytes from the status through every command.
TEST(GitWorkTreeCommands, NamesThatAreNotUTF8AreListedDiffedStagedUnstagedCommittedAndDiscarded)
{
    // The commit further down goes through GitCommands and needs a name and an email for git to
    // record.
    configureTestGitHome();
    GitRepositoryFixture repository;
    // 0xff occurs nowhere in valid UTF-8. A hex escape takes in as many hex digits as follow it,
    // so the character after each one here has to be something else, such as the dot.
    repository.writeNamedBytes("bad\xff.txt", "committed\n");
    repository.commitAll(QStringLiteral("first"));
    repository.writeNamedBytes("bad\xff.txt", "edited\n");
    repository.writeNamedBytes("new-\xfe.txt", "new\n");
    repository.writeNamedBytes("deep\xfd/inner\xfc.txt", "inner\n");
    GitRepositorySnapshot snapshot = repository.snapshot();
    QList<QByteArray> listed;
    for (const GitFileChange &change : snapshot.changes())
        listed << NativeNames::encode(change.path);
    // Encoding the paths must give back the very bytes that were written. The check is fatal
    // because first() below needs a list that is not empty.
    ASSERT_EQ(listed, (QList<QByteArray> { "bad\xff.txt", "deep\xfd/inner\xfc.txt", "new-\xfe.txt" }));
    const GitFileChange edited = snapshot.changes().first();

    const QString diff = awaitTask(GitCommands::diff(edited, snapshot));
    EXPECT_TRUE(diff.contains(QLatin1String("-committed\n+edited\n"))) << diff.toStdString();

    awaitTask(GitCommands::stage(snapshot.changes(), snapshot));
    // The entries end in NUL bytes, so the length is given: without it the array would stop at the
    // first one. The three entries take 12, 20 and 13 bytes, 45 in all.
    EXPECT_EQ(repository.rawStatus(), QByteArray("M  bad\xff.txt\0A  deep\xfd/inner\xfc.txt\0A  new-\xfe.txt\0", 45));
    snapshot = repository.snapshot();
    awaitTask(GitCommands::unstage({ snapshot.changes().first(), snapshot.changes().last() }, snapshot));
    EXPECT_EQ(repository.rawStatus(), QByteArray(" M bad\xff.txt\0A  deep\xfd/inner\xfc.txt\0?? new-\xfe.txt\0", 45));

    snapshot = repository.snapshot();
    awaitTask(GitCommands::stage(snapshot.changes(), snapshot));
    // This snapshot was read before the stage above, yet the commit takes in what that stage
    // added, as the empty status shows.
    awaitTask(GitCommands::commit(QStringLiteral("second"), snapshot));
    EXPECT_EQ(repository.rawStatus(), QByteArray());

    repository.writeNamedBytes("bad\xff.txt", "edited again\n");
    repository.writeNamedBytes("untracked\xfb/x\xfa", "x");
    snapshot = repository.snapshot();
    awaitTask(GitCommands::discard(snapshot.changes(), snapshot));
    EXPECT_EQ(repository.rawStatus(), QByteArray());
    // The file goes back to the text of the second commit, "edited", not to that of the first.
    EXPECT_EQ(repository.readNamedBytes("bad\xff.txt"), QByteArray("edited\n"));
    EXPECT_EQ(repository.readNamedBytes("untracked\xfb/x\xfa"), QByteArray("(missing)"));
}

TEST(GitWorkTreeCommands, AnEditedRenameStagesAndUnstagesWithBothPaths)
{
    GitRepositoryFixture repository;
    // Four lines keep the rename recognisable after the edit: 19 of the new file's 24 bytes are
    // unchanged, about 79 percent, above the 50 percent that git asks for by default.
    repository.write(QStringLiteral("old name.txt"), "one\ntwo\nthree\nfour\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new name.txt") });
    // The edit comes after git mv, so the index holds the rename alone and the work tree differs
    // from it, which gives "RM".
    repository.write(QStringLiteral("new name.txt"), "one\ntwo\nthree\nfour\nfive\n");
    GitRepositorySnapshot snapshot = repository.snapshot();
    const GitFileChange renamed = changeOf(snapshot, QStringLiteral("new name.txt"));
    ASSERT_EQ(renamed.originalPath, QStringLiteral("old name.txt"));
    ASSERT_EQ(renamed.workTreeStatus, QChar(u'M'));

    awaitTask(GitCommands::stage({ renamed }, snapshot));
    // A plain diff compares the work tree with the index, so no output means that nothing was left
    // unstaged.
    EXPECT_EQ(repository.git({ QStringLiteral("diff"), QStringLiteral("--name-only") }), QString());
    snapshot = repository.snapshot();
    EXPECT_EQ(changeOf(snapshot, QStringLiteral("new name.txt")).workTreeStatus, QChar(u' '));

    awaitTask(GitCommands::unstage({ changeOf(snapshot, QStringLiteral("new name.txt")) }, snapshot));
    // Empty only if both halves of the rename left the index. Resetting the new path alone would
    // leave the deletion of the old one staged.
    EXPECT_EQ(repository.git({ QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only") }),
        QString());
    EXPECT_EQ(repository.statusOf(QStringLiteral("old name.txt")), QStringLiteral(" D"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("new name.txt")), QStringLiteral("??"));
}

// With no commit there is no HEAD to restore the index from, so unstaging here means taking the
// entries out of the index. The files themselves must stay, with their content.
TEST(GitWorkTreeCommands, UnstagingBeforeTheFirstCommitKeepsTheFiles)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.write(QStringLiteral("sub/b.txt"), "b\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("-A") });
    const GitRepositorySnapshot snapshot = repository.snapshot();
    ASSERT_EQ(snapshot.changes().size(), 2);
    awaitTask(GitCommands::unstage(snapshot.changes(), snapshot));
    EXPECT_EQ(repository.statusOf(QStringLiteral("a.txt")), QStringLiteral("??"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("sub/b.txt")), QStringLiteral("??"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("sub/b.txt"))), QByteArray("b\n"));
}

// The three files take three different ways: edited.txt has a work-tree diff, staged.txt has none
// there and falls to its staged one, and an untracked file appears in neither, so it gets the
// fixed text.
TEST(GitWorkTreeCommands, DiffShowsTheWorkTreeThenTheStagedSideThenAFixedText)
{
    GitRepositoryFixture repository;
    layOutMixedChanges(repository);
    const GitRepositorySnapshot snapshot = repository.snapshot();

    const QString edited = awaitTask(GitCommands::diff(changeOf(snapshot, QStringLiteral("edited.txt")), snapshot));
    EXPECT_TRUE(edited.contains(QLatin1String("-committed\n+edited\n"))) << edited.toStdString();
    const QString staged = awaitTask(GitCommands::diff(changeOf(snapshot, QStringLiteral("staged.txt")), snapshot));
    EXPECT_TRUE(staged.contains(QLatin1String("-committed\n+staged\n"))) << staged.toStdString();
    EXPECT_EQ(awaitTask(GitCommands::diff(changeOf(snapshot, QStringLiteral("new one.txt")), snapshot)),
        QStringLiteral("No textual diff is available for this item."));
}

// Without the "--" git would take the name as its option and write the diff to a file.
TEST(GitWorkTreeCommands, DiffTakesANameThatReadsAsAnOptionAsThatFile)
{
    GitRepositoryFixture repository;
    const QString name = QStringLiteral("--output=written.txt");
    repository.write(name, "committed\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(name, "edited\n");
    const GitRepositorySnapshot snapshot = repository.snapshot();

    const QString diff = awaitTask(GitCommands::diff(changeOf(snapshot, name), snapshot));
    EXPECT_TRUE(diff.contains(QLatin1String("-committed\n+edited\n"))) << diff.toStdString();
    EXPECT_FALSE(QFileInfo::exists(repository.path(QStringLiteral("written.txt"))));
}

TEST(GitWorkTreeCommands, DiscardRestoresTrackedFilesThenRemovesUntrackedOnesInOrder)
{
    GitRepositoryFixture repository;
    layOutMixedChanges(repository);
    const GitRepositorySnapshot snapshot = repository.snapshot();

    awaitTask(GitCommands::discard(snapshot.changes(), snapshot));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("edited.txt"))), QByteArray("committed\n"));
    EXPECT_FALSE(QFileInfo::exists(repository.path(QStringLiteral("new one.txt"))));
    EXPECT_FALSE(QFileInfo::exists(repository.path(QStringLiteral("deep/new two.txt"))));
    // Only staged: neither restored nor removed.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("staged.txt"))), QByteArray("staged\n"));
    EXPECT_EQ(repository.statusOf(QStringLiteral("staged.txt")), QStringLiteral("M "));
}

TEST(GitWorkTreeCommands, DiscardStopsAtAConflictBeforeRemovingAnything)
{
    GitRepositoryFixture repository;
    repository.prepareConflict();
    // The merge stops at the conflict and git exits with an error, leaving shared.txt unmerged in
    // the index.
    repository.git({ QStringLiteral("merge"), QStringLiteral("other") }, true);
    repository.write(QStringLiteral("untracked.txt"), "u");
    const GitRepositorySnapshot snapshot = repository.snapshot();
    ASSERT_EQ(snapshot.conflictedChanges().size(), 1);

    const QString message = gitFailureOf(GitCommands::discard(snapshot.changes(), snapshot));
    EXPECT_TRUE(message.contains(QLatin1String("shared.txt"))) << message.toStdString();
    // Git will not restore an unmerged path. That the untracked file survives shows that restoring
    // comes before removing, and that a failure there ends the command.
    EXPECT_TRUE(QFileInfo::exists(repository.path(QStringLiteral("untracked.txt"))));
}

TEST(GitWorkTreeCommands, DiscardRemovesALinkNotWhatItLeadsToAndRefusesANestedRepository)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("tracked.txt"), "t\n");
    repository.commitAll(QStringLiteral("first"));
    const QString outside = repository.tree().writeFile(QStringLiteral("outside/keep.txt"), "keep");
    // The link is made through the surrounding tree, in which the repository is the folder "repo";
    // the link's target lies beside it.
    repository.tree().makeLink(QStringLiteral("repo/link"), QFileInfo(outside).absolutePath());
    GitRepositoryFixture nested(QStringLiteral("nested"));
    // From here on the nested fixture's own root no longer exists, so its files are reached
    // through the outer repository.
    ASSERT_TRUE(QDir().rename(nested.root(), repository.path(QStringLiteral("nested"))));
    repository.write(QStringLiteral("nested/inner.txt"), "inner");
    const GitRepositorySnapshot snapshot = repository.snapshot();

    awaitTask(GitCommands::discard({ changeOf(snapshot, QStringLiteral("link")) }, snapshot));
    // isSymLink looks at the link itself, whereas exists() would follow it to its target and so
    // would not tell whether the link is gone.
    EXPECT_FALSE(QFileInfo(repository.path(QStringLiteral("link"))).isSymLink());
    EXPECT_EQ(fileBytes(outside), QByteArray("keep"));

    const QString message
        = gitFailureOf(GitCommands::discard({ changeOf(snapshot, QStringLiteral("nested/")) }, snapshot));
    // The message names the folder without the trailing slash that its entry carries.
    EXPECT_EQ(message, QStringLiteral("“nested” holds a Git repository of its own and was not removed."));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("nested/inner.txt"))), QByteArray("inner"));
}

// An untracked item that changed its kind since the list was read is not what the user chose: a
// folder in a listed file's place stays with every file in it, ignored ones included, and a file
// in a listed folder's place stays too.
TEST(GitWorkTreeCommands, DiscardKeepsAnItemThatIsNoLongerTheKindListed)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral(".gitignore"), "*.log\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("notes"), "n");
    GitRepositoryFixture nested(QStringLiteral("nested"));
    ASSERT_TRUE(QDir().rename(nested.root(), repository.path(QStringLiteral("nested"))));
    // Has to be read before the swaps below: the test is about a list that has gone out of date.
    // The kind is in the spelling, "notes" for a file and "nested/" for a folder.
    const GitRepositorySnapshot snapshot = repository.snapshot();
    const GitFileChange notes = changeOf(snapshot, QStringLiteral("notes"));
    const GitFileChange folder = changeOf(snapshot, QStringLiteral("nested/"));

    ASSERT_TRUE(QFile::remove(repository.path(QStringLiteral("notes"))));
    // The ignored file appears in no status, so the user would never have seen it listed before
    // losing it.
    repository.write(QStringLiteral("notes/debug.log"), "ignored");
    repository.write(QStringLiteral("notes/draft.txt"), "draft");
    EXPECT_EQ(gitFailureOf(GitCommands::discard({ notes }, snapshot)),
        QStringLiteral("“notes” could not be removed: Is a directory"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("notes/debug.log"))), QByteArray("ignored"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("notes/draft.txt"))), QByteArray("draft"));

    // The reverse swap: the listed folder gives way to a file of the same name, which the old
    // entry must not remove.
    ASSERT_TRUE(QDir(repository.path(QStringLiteral("nested"))).removeRecursively());
    repository.write(QStringLiteral("nested"), "a file now");
    EXPECT_EQ(gitFailureOf(GitCommands::discard({ folder }, snapshot)),
        QStringLiteral("“nested” could not be removed: Not a directory"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("nested"))), QByteArray("a file now"));
}

TEST(GitWorkTreeCommands, DiscardRefusesAnUntrackedPathThatLeadsOutOfTheWorkTree)
{
    GitRepositoryFixture repository;
    const QString outside = repository.tree().writeFile(QStringLiteral("outside/victim.txt"), "v");
    repository.tree().makeLink(QStringLiteral("repo/through"), QFileInfo(outside).absolutePath());
    // Built by hand, with no changes in it, because a status would not list the paths tried below.
    const GitRepositorySnapshot snapshot(
        QUrl::fromLocalFile(repository.root()), QStringLiteral("main"), {}, std::nullopt, 0, 0, std::nullopt);
    // Three ways out: climbing with "..", passing through a link, and an absolute path. The second
    // looks like an inside path when read as text, and only resolving the link shows where it
    // leads.
    for (const QString &path : { QStringLiteral("../outside/victim.txt"), QStringLiteral("through/victim.txt"),
             QStringLiteral("/outside/victim.txt") }) {
        const GitFileChange change { path, std::nullopt, QChar(u'?'), QChar(u'?') };
        EXPECT_EQ(gitFailureOf(GitCommands::discard({ change }, snapshot)),
            QStringLiteral("Refusing to remove a file outside this repository."))
            << path.toStdString();
    }
    EXPECT_EQ(fileBytes(outside), QByteArray("v"));
}

TEST(GitWorkTreeCommands, CloneTrimsItsSourceRefusesABlankOneAndRunsNoOptionItHolds)
{
    GitRepositoryFixture source;
    source.write(QStringLiteral("a.txt"), "a\n");
    source.commitAll(QStringLiteral("first"));
    TempTree tree;
    EXPECT_EQ(gitFailureOf(GitCommands::clone(QStringLiteral("  \n "), tree.path(QStringLiteral("blank")))),
        QStringLiteral("Enter a repository URL or local Git path."));
    EXPECT_FALSE(tree.exists(QStringLiteral("blank")));

    // The spaces and the newline around the path must be trimmed off, or git would look for a
    // folder with those characters in its name.
    awaitTask(GitCommands::clone(
        QStringLiteral("  ") + source.root() + QStringLiteral("\n"), tree.path(QStringLiteral("copy"))));
    EXPECT_EQ(tree.read(QStringLiteral("copy/a.txt")), QByteArray("a\n"));

    // A source that reads as an option is only a name: git starts nothing it holds.
    const QString optionLike
        = QStringLiteral("--upload-pack=touch '%1'; git-upload-pack").arg(tree.path(QStringLiteral("ran")));
    // The error quotes the whole text, leading dashes included, which shows that git took it as
    // the name of a repository.
    EXPECT_EQ(gitFailureOf(GitCommands::clone(optionLike, tree.path(QStringLiteral("option")))),
        QStringLiteral("fatal: repository '%1' does not exist").arg(optionLike));
    EXPECT_FALSE(tree.exists(QStringLiteral("ran")));
    EXPECT_FALSE(tree.exists(QStringLiteral("option")));
}

// Without a name and an email git records no commit: a commit and a merge that is no fast-forward
// say so in plain words and leave the repository as it was; with them, both go through.
TEST(GitWorkTreeCommands, ACommitOrAMergeWithoutAGitIdentitySaysWhatGitNeeds)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("base.txt"), "base\n");
    repository.commitAll(QStringLiteral("base"));
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("side") });
    repository.write(QStringLiteral("side.txt"), "side\n");
    repository.commitAll(QStringLiteral("on side"));
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    repository.write(QStringLiteral("main.txt"), "main\n");
    // Both branches now have a commit of their own on top of base, so merging side cannot be a
    // fast-forward and has to record a commit.
    repository.commitAll(QStringLiteral("on main"));
    repository.write(QStringLiteral("staged.txt"), "staged\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("staged.txt") });
    const QString head = repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") });
    const GitRepositorySnapshot snapshot = repository.snapshot();
    {
        // Holds until the end of the block. It needs a variable name, because an unnamed object
        // would be destroyed on this same line.
        const NoGitIdentity identity;
        EXPECT_EQ(gitFailureOf(GitCommands::commit(QStringLiteral("staged"), snapshot)), noGitIdentityText());
        EXPECT_EQ(gitFailureOf(GitCommands::mergeBranch(QStringLiteral("side"), snapshot)), noGitIdentityText());
        EXPECT_EQ(repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }), head);
        EXPECT_EQ(repository.statusOf(QStringLiteral("staged.txt")), QStringLiteral("A "));
        EXPECT_FALSE(QFile::exists(repository.path(QStringLiteral("side.txt"))));
    }
    // Gives git a name and an email again, so the same two calls can now succeed.
    configureTestGitHome();
    // The commit goes first because git refuses a merge like this while the index differs from
    // HEAD, and staged.txt is still staged.
    EXPECT_EQ(gitFailureOf(GitCommands::commit(QStringLiteral("staged"), snapshot)), QStringLiteral("<no error>"));
    EXPECT_EQ(gitFailureOf(GitCommands::mergeBranch(QStringLiteral("side"), snapshot)), QStringLiteral("<no error>"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("side.txt"))), QByteArray("side\n"));
    // %P prints the parents' hashes with a space between them. Two parts mean a merge commit; a
    // fast-forward would have left a commit with one parent on top.
    EXPECT_EQ(repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%P") })
                  .split(QLatin1Char(' '))
                  .size(),
        2);
}

TEST(GitWorkTreeCommands, InitializeAndAbort)
{
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("plain"));
    tree.writeFile(QStringLiteral("plain/file.txt"), "f");
    awaitTask(GitCommands::initializeRepository(folder));
    const auto snapshot = GitRepositorySnapshot::read(folder);
    ASSERT_TRUE(snapshot.has_value());
    // A repository without a commit shows this text in place of a branch name.
    EXPECT_EQ(snapshot->branch(), QStringLiteral("No commits"));
    ASSERT_EQ(snapshot->changes().size(), 1);
    EXPECT_TRUE(snapshot->changes().first().isUntracked());

    GitRepositoryFixture repository;
    repository.prepareConflict();
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("other") });
    // Picking main's commit onto other clashes in shared.txt, so git stops halfway and leaves the
    // cherry-pick open for the abort.
    repository.git({ QStringLiteral("cherry-pick"), QStringLiteral("main") }, true);
    GitRepositorySnapshot picking = repository.snapshot();
    ASSERT_EQ(picking.operation(), GitRepositoryOperation::cherryPick);
    awaitTask(GitCommands::abortOperation(GitRepositoryOperation::cherryPick, picking));
    // Read anew, since the earlier snapshot still holds the state from before the abort.
    EXPECT_EQ(repository.snapshot().operation(), std::nullopt);
    // The abort puts back the text of the branch that was checked out, without conflict markers.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("shared.txt"))), QByteArray("other\n"));
}
