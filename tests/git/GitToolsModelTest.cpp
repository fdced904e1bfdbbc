/*
 * Drives GitToolsModel against real git repositories in temporary folders, without a window. A
 * test usually builds a repository, reloads the model, calls an operation, waits until isWorking()
 * is false and compares the model's lists, texts and error with the files and with git. The model
 * works in the background, so an expectation right after a call checks the state in between, and
 * one after the wait checks the result. Inputs such as the commit message, the new branch name and
 * the selection live in the model: they are set before the operation, and the tests check whether
 * it clears or keeps them.
 */
#include "GitRepositoryFixture.h"

#include "git/GitToolsModel.h"

#include "support/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// diffText() holds this whenever the selection is not a single file: the tests meet it with
// nothing selected and with two paths selected.
const QString selectOne = QStringLiteral("Select one changed file to view its diff.");

// Reloads and waits until the reload, and the .gitignore read it starts, have ended.
bool reloaded(GitToolsModel &model)
{
    // refresh() sets isWorking() before it returns, so the wait below cannot succeed before the
    // reload has begun.
    model.refresh();
    return waitUntil([&] { return !model.isWorking(); });
}

// Starts nothing itself: it is for use after an operation that has already set isWorking(). False
// means that the time ran out, so callers wrap it in ASSERT_TRUE.
bool idle(GitToolsModel &model)
{
    return waitUntil([&] { return !model.isWorking(); });
}

// Keeps the model's order, so comparing the result with a list checks the sorting too.
QStringList changedPaths(const GitToolsModel &model)
{
    QStringList paths;
    for (const GitFileChange &change : model.changes())
        paths.append(change.path);
    return paths;
}

// An executable shell script at `path` that creates `marker`, then runs `rest`.
void writeMarkerScript(const QString &path, const QString &marker, const QByteArray &rest = {})
{
    // A failed ASSERT leaves only this helper, not the test that called it; it also needs the
    // function to return void.
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The single quotes keep a marker path with spaces in one piece. With an empty `rest` the
    // script ends with the exit status of touch.
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n" + rest);
    // Closed before it is made executable, so that the bytes are on disk and git never starts a
    // script that is still open for writing.
    script.close();
    // A newly written file has no execute bit, and git skips a hook without one. The bit is added
    // to the permissions the file already has.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// A folder without a repository is a valid result, not a failure: both the snapshot and the error
// stay std::nullopt.
TEST(GitToolsModel, OutsideARepositoryThereIsNothingAndNoError)
{
    TempTree tree;
    GitToolsModel model(QUrl::fromLocalFile(tree.makeFolder(QStringLiteral("plain"))));
    model.refresh();
    // Checked before any wait. If the flag were set later, idle() could return before the read had
    // started and the checks below would see only initial values.
    EXPECT_TRUE(model.isWorking());
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.snapshot(), std::nullopt);
    EXPECT_TRUE(model.branches().isEmpty());
    EXPECT_TRUE(model.commits().isEmpty());
    EXPECT_TRUE(model.stashes().isEmpty());
    EXPECT_TRUE(model.remotes().isEmpty());
    EXPECT_EQ(model.selectedBranchName(), QString());
    EXPECT_EQ(model.selectedRemoteName(), QString());
    EXPECT_EQ(model.gitIgnoreText(), QString());
    EXPECT_EQ(model.diffText(), selectOne);
    EXPECT_EQ(model.errorMessage(), std::nullopt);

    // No repository: the operations do nothing at all.
    model.setCommitMessage(QStringLiteral("message"));
    // The message was filled in first, so that a blank one cannot be the reason why commit() does
    // nothing here.
    model.commit();
    model.stageSelection();
    model.saveGitIgnore();
    EXPECT_FALSE(model.isWorking());
    EXPECT_FALSE(model.isSavingGitIgnore());
}

// The model is opened on `sub`, yet paths are relative to the top of the work tree: the change is
// listed as “sub/a.txt”, not “a.txt”.
TEST(GitToolsModel, ASubfolderLoadsTheWholeRepositoryAndPointsTheSelectionsAtTheCurrentOnes)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral(".gitignore"), "*.log\n");
    // A decoy: if the model read the .gitignore of the folder it was opened on, its text would be
    // “*.tmp” and not the “*.log” expected below.
    repository.write(QStringLiteral("sub/.gitignore"), "*.tmp\n");
    repository.write(QStringLiteral("sub/a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("branch"), QStringLiteral("zeta") });
    // Added before origin, so that the selection of origin after the reload cannot come from the
    // order in which the remotes were made.
    repository.git(
        { QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("upstream"), QStringLiteral("/u") });
    repository.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("/o") });
    // Stashing puts the committed “a” back, so the file has to be edited again afterwards. Only
    // then does the reload find a stash and a change at once.
    repository.write(QStringLiteral("sub/a.txt"), "stashed\n");
    repository.git({ QStringLiteral("stash"), QStringLiteral("-q") });
    repository.write(QStringLiteral("sub/a.txt"), "edited\n");

    GitToolsModel model(QUrl::fromLocalFile(repository.path(QStringLiteral("sub"))));
    // Set while no branch is loaded yet. The first reload must replace it with the branch that is
    // checked out, main.
    model.setSelectedBranchName(QStringLiteral("zeta"));
    ASSERT_TRUE(reloaded(model));
    ASSERT_TRUE(model.snapshot().has_value());
    EXPECT_EQ(model.snapshot()->rootPath(), repository.root());
    EXPECT_EQ(changedPaths(model), QStringList { QStringLiteral("sub/a.txt") });
    EXPECT_EQ(model.branches().size(), 2);
    EXPECT_EQ(model.selectedBranchName(), QStringLiteral("main"));
    ASSERT_EQ(model.commits().size(), 1);
    EXPECT_EQ(model.commits().first().subject, QStringLiteral("first"));
    ASSERT_EQ(model.stashes().size(), 1);
    EXPECT_EQ(model.selectedStashReference(), QStringLiteral("stash@{0}"));
    ASSERT_EQ(model.remotes().size(), 2);
    EXPECT_EQ(model.selectedRemoteName(), QStringLiteral("origin"));
    EXPECT_TRUE(waitUntil([&] { return model.gitIgnoreText() == QStringLiteral("*.log\n"); }));

    // Choosing the current branch to switch to, merge or delete does nothing.
    model.switchToSelectedBranch();
    model.deleteSelectedBranch();
    // An operation that starts sets isWorking() at once, so false right after the calls shows that
    // neither began.
    EXPECT_FALSE(model.isWorking());

    // Copies the selected remote into the two input fields, so the values below come from git's
    // configuration and not from typing.
    model.fillRemoteFields();
    EXPECT_EQ(model.newRemoteName(), QStringLiteral("origin"));
    EXPECT_EQ(model.newRemoteURL(), QStringLiteral("/o"));
}

// Follows loadDiff() through one file, two files and an untracked file. A later call must win over
// an earlier one whose result is still on its way.
TEST(GitToolsModel, OneSelectedFileShowsItsDiffAndASecondDropsIt)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "old a\n");
    repository.write(QStringLiteral("b.txt"), "old b\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("a.txt"), "new a\n");
    repository.write(QStringLiteral("b.txt"), "new b\n");
    // Left untracked: it is listed as a change, but git has no earlier version to compare it with,
    // which leads to the “No textual diff” text below.
    repository.write(QStringLiteral("new.txt"), "n\n");
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(model));

    model.setSelection({ QStringLiteral("a.txt") });
    model.loadDiff();
    // The placeholder is there as soon as loadDiff() returns, before git has answered.
    EXPECT_EQ(model.diffText(), QStringLiteral("Loading diff…"));
    ASSERT_TRUE(waitUntil([&] { return model.diffText().contains(QLatin1String("+new a")); }))
        << model.diffText().toStdString();

    // No wait follows this first loadDiff(), so the diff of b.txt is still being read when the
    // selection grows to two files and the second call makes it obsolete.
    model.setSelection({ QStringLiteral("b.txt") });
    model.loadDiff();
    model.setSelection({ QStringLiteral("b.txt"), QStringLiteral("a.txt") });
    model.loadDiff();
    EXPECT_EQ(model.diffText(), selectOne);
    // Created after the text has gone back to the hint, so that it counts only what a late result
    // would publish.
    QSignalSpy diffChanges(&model, &GitToolsModel::diffTextChanged);
    // Long enough for the dropped diff to arrive; it must publish nothing.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(diffChanges.count(), 0);
    EXPECT_EQ(model.diffText(), selectOne);

    model.setSelection({ QStringLiteral("new.txt") });
    model.loadDiff();
    EXPECT_TRUE(
        waitUntil([&] { return model.diffText() == QStringLiteral("No textual diff is available for this item."); }));

    // The reload keeps only the selected paths that are still changed.
    model.setSelection({ QStringLiteral("a.txt"), QStringLiteral("gone.txt") });
    ASSERT_TRUE(reloaded(model));
    // gone.txt was never in the repository, so it is dropped; a.txt is still edited, so it stays
    // selected.
    EXPECT_EQ(model.selection(), QSet<QString> { QStringLiteral("a.txt") });
}

// A failed read must not empty the window: the error is set while the snapshot, branches and
// commits of the last good read remain.
TEST(GitToolsModel, AFailingSnapshotReadShowsTheErrorAndKeepsTheLists)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    // The good reload comes first, because a model that never loaded would have empty lists anyway
    // and there would be nothing to keep.
    ASSERT_TRUE(reloaded(model));
    ASSERT_EQ(model.branches().size(), 1);

    QFile index(repository.path(QStringLiteral(".git/index")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // git checks the signature at the start of the index, and these bytes do not have it, so
    // reading the status fails with a message that mentions the index.
    index.write("this is no index at all, only damage");
    index.close();
    // True here means only that the work has ended. Success or failure shows in errorMessage().
    ASSERT_TRUE(reloaded(model));
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->contains(QLatin1String("index"))) << model.errorMessage()->toStdString();
    EXPECT_TRUE(model.snapshot().has_value());
    EXPECT_EQ(model.branches().size(), 1);
    EXPECT_EQ(model.commits().size(), 1);
}

TEST(GitToolsModel, CommitsStagedChangesRefusesNothingToCommitAndIgnoresABlankMessage)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("a.txt"), "edited\n");
    repository.write(QStringLiteral("b.txt"), "new\n");
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(model));

    // Both spies are made after the first reload, so they count only what the calls to commit()
    // cause.
    QSignalSpy working(&model, &GitToolsModel::isWorkingChanged);
    QSignalSpy snapshots(&model, &GitToolsModel::snapshotChanged);
    // Blank once trimmed, so commit() returns without starting git. That nothing is staged is not
    // what stops it: the next attempt has nothing staged either, and it does run.
    model.setCommitMessage(QStringLiteral("  \n\t "));
    model.commit();
    EXPECT_EQ(working.count(), 0);
    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_FALSE(model.canCommit());

    // Nothing staged: git refuses, the message stays and everything is reloaded.
    model.setCommitMessage(QStringLiteral("  my change \n"));
    model.commit();
    EXPECT_TRUE(model.isWorking());
    ASSERT_TRUE(idle(model));
    ASSERT_TRUE(model.errorMessage().has_value());
    // git's wording for changes that exist but are not staged. With a clean tree it would speak of
    // nothing to commit.
    EXPECT_TRUE(model.errorMessage()->contains(QLatin1String("no changes added to commit")))
        << model.errorMessage()->toStdString();
    // The message is kept exactly as typed, spaces and line break included, so the user can stage
    // something and try again without retyping it.
    EXPECT_EQ(model.commitMessage(), QStringLiteral("  my change \n"));
    // A failed operation reloads as well. How many signals that takes is left open, hence at least
    // one.
    EXPECT_GE(snapshots.count(), 1);

    model.setSelection({ QStringLiteral("a.txt"), QStringLiteral("b.txt") });
    // a.txt is modified and b.txt is untracked, so both have something to stage and neither has
    // anything staged. Staging swaps the two answers.
    EXPECT_TRUE(model.canStageSelection());
    EXPECT_FALSE(model.canUnstageSelection());
    model.stageSelection();
    ASSERT_TRUE(idle(model));
    EXPECT_TRUE(model.canCommit());
    // The selection is still there after the reload that followed the staging, because both paths
    // are still listed as changed.
    EXPECT_TRUE(model.canUnstageSelection());
    EXPECT_FALSE(model.canStageSelection());
    model.commit();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.commitMessage(), QString());
    EXPECT_TRUE(model.changes().isEmpty());
    // Nothing was cleared by hand: the commit leaves no changed path, and a reload keeps only
    // selected paths that are still changed.
    EXPECT_TRUE(model.selection().isEmpty());
    ASSERT_EQ(model.commits().size(), 2);
    // The message was “  my change \n”, so it was trimmed on its way into the commit. The newest
    // commit comes first.
    EXPECT_EQ(model.commits().first().subject, QStringLiteral("my change"));
}

// One model goes through branch, stash and remote operations in turn, each step building on the
// repository state the step before left behind.
TEST(GitToolsModel, BranchStashAndRemoteOperationsClearTheirInputsOnlyOnSuccess)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(model));

    // A clean tree has nothing to stash, and without an upstream there is nothing to pull.
    model.pushStash();
    model.pull();
    EXPECT_FALSE(model.isWorking());

    // A blank branch name gives an error, unlike a blank commit message, which is ignored without
    // a word.
    model.setNewBranchName(QStringLiteral("  "));
    model.createBranch();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter a branch name."));
    model.setNewBranchName(QStringLiteral("topic"));
    model.createBranch();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.newBranchName(), QString());
    EXPECT_EQ(model.selectedBranchName(), QStringLiteral("topic"));

    repository.write(QStringLiteral("a.txt"), "stash me\n");
    // The model does not see an edit made on disk until it reloads. Without this, pushStash()
    // would still take the tree for clean and do nothing, as above.
    ASSERT_TRUE(reloaded(model));
    model.setStashMessage(QStringLiteral("kept aside"));
    model.pushStash();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.stashMessage(), QString());
    ASSERT_EQ(model.stashes().size(), 1);
    // git writes “On <branch>: <message>”, so this subject also proves that createBranch()
    // switched to topic.
    EXPECT_EQ(model.stashes().first().subject, QStringLiteral("On topic: kept aside"));
    model.applySelectedStash();
    ASSERT_TRUE(idle(model));
    // Applying brings the edit back but leaves the stash in the list, which is why it can still be
    // dropped in the next step.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("stash me\n"));
    model.dropSelectedStash();
    ASSERT_TRUE(idle(model));
    EXPECT_TRUE(model.stashes().isEmpty());

    const QString origin = repository.tree().path(QStringLiteral("origin.git"));
    // Bare, because git refuses by default to push to a branch that is checked out in the
    // receiving repository.
    makeBareRepository(origin);
    // The leading space has to be trimmed, or git would be given a path that does not exist. No
    // name is set, so the field's default “origin” is used.
    model.setNewRemoteURL(QStringLiteral(" ") + origin);
    model.addRemote();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.newRemoteURL(), QString());
    EXPECT_EQ(model.newRemoteName(), QStringLiteral("origin"));
    EXPECT_EQ(model.selectedRemoteName(), QStringLiteral("origin"));
    // A line break alone counts as blank. The update is refused, and the field keeps what was
    // typed, unlike after the successful addRemote() above.
    model.setNewRemoteURL(QStringLiteral("\n"));
    model.updateSelectedRemoteURL();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter a remote URL."));
    EXPECT_EQ(model.newRemoteURL(), QStringLiteral("\n"));

    model.pushToSelectedRemote();
    ASSERT_TRUE(idle(model));
    ASSERT_TRUE(model.snapshot().has_value());
    // The branch had no upstream before, so the push has to record one as well as send the
    // commits.
    EXPECT_EQ(model.snapshot()->upstream(), QStringLiteral("origin/topic"));
    model.removeSelectedRemote();
    ASSERT_TRUE(idle(model));
    EXPECT_TRUE(model.remotes().isEmpty());
    EXPECT_EQ(model.selectedRemoteName(), QString());
}

// Three situations in turn: no file, a file with its own permissions, and a file whose bytes
// cannot be shown as text.
TEST(GitToolsModel, TheGitIgnoreIsCreatedReplacedInItsModeAndNeverSavedOverWhenUnreadable)
{
    GitRepositoryFixture repository;
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(model));
    // A missing file reads as empty text and not as a failed read, so saving is allowed and
    // creates it.
    EXPECT_EQ(model.gitIgnoreText(), QString());
    model.setGitIgnoreText(QStringLiteral("*.o\n"));
    model.saveGitIgnore();
    EXPECT_TRUE(model.isSavingGitIgnore());
    // Both flags are needed: the save has one of its own, and the reload that follows it is
    // reported by isWorking().
    ASSERT_TRUE(waitUntil([&] { return !model.isSavingGitIgnore() && !model.isWorking(); }));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral(".gitignore"))), QByteArray("*.o\n"));

    // Read and write for the owner (6), read for the group (4), nothing for others (0) gives 0640.
    // A save that made a new file without copying the mode would be likely to end with other bits.
    ASSERT_TRUE(QFile::setPermissions(repository.path(QStringLiteral(".gitignore")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    model.setGitIgnoreText(QStringLiteral("*.o\n*.a\n"));
    model.saveGitIgnore();
    ASSERT_TRUE(waitUntil([&] { return !model.isSavingGitIgnore() && !model.isWorking(); }));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral(".gitignore"))), QByteArray("*.o\n*.a\n"));
    EXPECT_EQ(permissionBits(repository.path(QStringLiteral(".gitignore"))), 0640u);

    // A new model, so that no read of the file above arrives late; what it reads replaces the text.
    repository.write(QStringLiteral(".gitignore"), "caf\xe9\n");
    GitToolsModel reopened(QUrl::fromLocalFile(repository.root()));
    // A new model's text is already empty. With text in place, the wait below can only succeed
    // once the read has replaced it.
    reopened.setGitIgnoreText(QStringLiteral("typed early\n"));
    ASSERT_TRUE(reloaded(reopened));
    ASSERT_TRUE(waitUntil([&] { return reopened.gitIgnoreText().isEmpty(); }));
    reopened.setGitIgnoreText(QStringLiteral("replacement\n"));
    reopened.saveGitIgnore();
    // The byte 0xE9 opens a three-byte sequence in UTF-8, and the line break after it cannot
    // continue one, so decoding fails. The refusal is there without a wait: the model remembers
    // the failed read and does not start a save.
    EXPECT_EQ(reopened.errorMessage(),
        QStringLiteral("“.gitignore” was not saved, because it could not be read: The file is not UTF-8 text."));
    EXPECT_FALSE(reopened.isSavingGitIgnore());
    // Had the replacement been written, the original bytes would be lost, though the user was only
    // ever shown an empty editor.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral(".gitignore"))), QByteArray("caf\xe9\n"));
}

TEST(GitToolsModel, AGitIgnoreTheUserMayNotReadIsShownEmptyAndNeverSavedOver)
{
    // Root may read a file whatever its mode says, so the denied read can only be produced as
    // another user. An ASSERT in the lambda ends only the lambda.
    runAsUnprivilegedUser([] {
        GitRepositoryFixture repository;
        repository.write(QStringLiteral(".gitignore"), "secret/\n");
        const QString gitIgnore = repository.path(QStringLiteral(".gitignore"));
        // Writing stays allowed, so a save could go through. The refusal must therefore come from
        // the failed read and not from a failed write.
        ASSERT_TRUE(QFile::setPermissions(gitIgnore, QFileDevice::WriteOwner));
        GitToolsModel model(QUrl::fromLocalFile(repository.root()));
        model.setGitIgnoreText(QStringLiteral("typed early\n"));
        ASSERT_TRUE(reloaded(model));
        EXPECT_EQ(model.gitIgnoreText(), QString());

        model.setGitIgnoreText(QStringLiteral("replacement\n"));
        model.saveGitIgnore();
        EXPECT_EQ(model.errorMessage(),
            QStringLiteral("“.gitignore” was not saved, because it could not be read: Permission denied"));
        EXPECT_FALSE(model.isSavingGitIgnore());
        // Gives the right to read back, because the check below has to open the file itself.
        ASSERT_TRUE(QFile::setPermissions(gitIgnore, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(fileBytes(gitIgnore), QByteArray("secret/\n"));
    });
}

// Discarding restores tracked files and deletes untracked ones. The test fixes what has been done,
// and what has not, when a deletion in the middle fails.
TEST(GitToolsModel, ADiscardThatCannotRemoveAnItemNamesItAndKeepsThoseAfterIt)
{
    runAsUnprivilegedUser([] {
        GitRepositoryFixture repository;
        repository.write(QStringLiteral("tracked.txt"), "committed\n");
        repository.commitAll(QStringLiteral("first"));
        repository.write(QStringLiteral("tracked.txt"), "edited\n");
        repository.write(QStringLiteral("earlier.txt"), "e");
        repository.write(QStringLiteral("locked/inside.txt"), "i");
        repository.write(QStringLiteral("zz later.txt"), "z");
        const QString locked = repository.path(QStringLiteral("locked"));
        // Deleting a file needs write permission on its folder. Read and execute remain, so git
        // can still list inside.txt as untracked.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        GitToolsModel model(QUrl::fromLocalFile(repository.root()));
        ASSERT_TRUE(reloaded(model));
        const QStringList all = changedPaths(model);
        // The order decides what the failure leaves behind: earlier.txt comes before the locked
        // item and “zz later.txt” after it. The name with a space must also arrive without quotes.
        ASSERT_EQ(all,
            (QStringList { QStringLiteral("earlier.txt"), QStringLiteral("locked/inside.txt"),
                QStringLiteral("tracked.txt"), QStringLiteral("zz later.txt") }));
        model.setSelection(QSet<QString>(all.begin(), all.end()));

        model.discardSelection();
        ASSERT_TRUE(idle(model));
        EXPECT_EQ(model.errorMessage(), QStringLiteral("“locked/inside.txt” could not be removed: Permission denied"));
        // tracked.txt is restored although it is listed after the item that failed, so restoring
        // tracked files does not depend on the deletions listed before them.
        EXPECT_EQ(fileBytes(repository.path(QStringLiteral("tracked.txt"))), QByteArray("committed\n"));
        EXPECT_FALSE(QFileInfo::exists(repository.path(QStringLiteral("earlier.txt"))));
        EXPECT_EQ(fileBytes(repository.path(QStringLiteral("locked/inside.txt"))), QByteArray("i"));
        EXPECT_EQ(fileBytes(repository.path(QStringLiteral("zz later.txt"))), QByteArray("z"));
        EXPECT_EQ(
            changedPaths(model), (QStringList { QStringLiteral("locked/inside.txt"), QStringLiteral("zz later.txt") }));
        // Write permission is given back so that the temporary folder can be deleted.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
}

TEST(GitToolsModel, AReloadIsWorkingUntilTheGitIgnoreTextIsRead)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral(".gitignore"), "build/\n");
    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    // What the editor holds when the window lets the user type again.
    QString textWhenIdle;
    // The slot runs at the moment the flag changes and so records the text at the first idle
    // instant. A check after the wait alone could miss a text that arrives slightly too late.
    QObject::connect(&model, &GitToolsModel::isWorkingChanged, [&] {
        if (!model.isWorking())
            textWhenIdle = model.gitIgnoreText();
    });
    ASSERT_TRUE(reloaded(model));
    EXPECT_EQ(textWhenIdle, QStringLiteral("build/\n"));
}

TEST(GitToolsModel, InitializeShowsTheNewRepositoryAndACloneBelowKeepsShowingTheFolder)
{
    configureTestGitHome();
    TempTree tree;
    const QString folder = tree.makeFolder(QStringLiteral("plain"));
    // Has two uses: the folder is not empty when it is initialized, and the file is the one change
    // the new repository has to list.
    tree.writeFile(QStringLiteral("plain/file.txt"), "f");
    GitToolsModel model(QUrl::fromLocalFile(folder));
    ASSERT_TRUE(reloaded(model));
    GitRepositoryFixture source;
    source.write(QStringLiteral("s.txt"), "s\n");
    source.commitAll(QStringLiteral("first"));

    // The target is usable, so the blank source alone causes the error.
    model.clone(QStringLiteral(" "), folder + QStringLiteral("/blank"));
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter a repository URL or local Git path."));
    model.clone(source.root(), folder + QStringLiteral("/copy"));
    ASSERT_TRUE(
        waitUntil([&] { return !model.isWorking() && QFileInfo::exists(folder + QStringLiteral("/copy/s.txt")); }));
    ASSERT_TRUE(idle(model));
    // git looks for a repository in the folder and above it, not below, so a clone in `copy` does
    // not turn the folder the model shows into one.
    EXPECT_EQ(model.snapshot(), std::nullopt);

    // A leftover `copy` folder would be listed as untracked next to file.txt and break the last
    // comparison.
    QDir(folder + QStringLiteral("/copy")).removeRecursively();
    model.initializeRepository();
    EXPECT_TRUE(model.isWorking());
    ASSERT_TRUE(waitUntil([&] { return model.snapshot().has_value() && !model.isWorking(); }));
    // The new repository has a branch but no commit, and the snapshot then gives this text in
    // place of a branch name.
    EXPECT_EQ(model.snapshot()->branch(), QStringLiteral("No commits"));
    EXPECT_EQ(changedPaths(model), QStringList { QStringLiteral("file.txt") });
}

// The repository's configuration and attributes name four programs, and each leaves a marker file
// when started. Reloading and diffing must leave no marker, while a commit must run the pre-commit
// hook.
TEST(GitToolsModel, ReadsStartNothingTheRepositoryNamesButACommitRunsItsHook)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    TempTree scripts;
    const QString markers = scripts.makeFolder(QStringLiteral("markers"));
    const auto marker = [&](const char *name) { return markers + QLatin1Char('/') + QLatin1String(name); };
    writeMarkerScript(scripts.path(QStringLiteral("fsmonitor")), marker("fsmonitor"));
    // The filters pass the content through, clean from its input and textconv from the file given
    // as argument. If git did start them, it would carry on normally and only the marker would
    // tell.
    writeMarkerScript(scripts.path(QStringLiteral("clean")), marker("clean"), "exec cat\n");
    writeMarkerScript(scripts.path(QStringLiteral("textconv")), marker("textconv"), "exec cat \"$1\"\n");
    writeMarkerScript(scripts.path(QStringLiteral("gpg")), marker("gpg"), "exit 1\n");
    writeMarkerScript(repository.path(QStringLiteral(".git/hooks/pre-commit")), marker("pre-commit"));

    // A signed commit on top, with the same tree.
    const QString tree = repository.git({ QStringLiteral("write-tree") }).trimmed();
    const QString head = repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }).trimmed();
    // The commit is written by hand, since a real signature would need a key. Signature lines
    // after the first begin with a space, even the empty one, because a line that is really empty
    // ends the header.
    const QString commitText = repository.tree().writeFile(QStringLiteral("commit.txt"),
        QStringLiteral(
            "tree %1\nparent %2\nauthor Test <test@example.org> 1700000000 +0000\n"
            "committer Test <test@example.org> 1700000000 +0000\n"
            "gpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----\n\nsigned\n")
            .arg(tree, head)
            .toUtf8());
    const QString signedCommit = repository
                                     .git({ QStringLiteral("hash-object"), QStringLiteral("-t"),
                                         QStringLiteral("commit"), QStringLiteral("-w"), commitText })
                                     .trimmed();
    // Moves the branch straight to the new object without touching index or files, so no hook runs
    // at this point.
    repository.git({ QStringLiteral("update-ref"), QStringLiteral("HEAD"), signedCommit });

    // Attributes only name a driver; the commands behind `evil` come from the configuration below.
    // Both halves are needed before git would run them for *.txt.
    repository.write(QStringLiteral(".gitattributes"), "*.txt filter=evil diff=evil\n");
    // log.showSignature makes git log verify signatures, and that is what would start gpg.program
    // for the signed commit.
    for (const auto &[key, value] : { std::pair { "core.fsmonitor", scripts.path(QStringLiteral("fsmonitor")) },
             std::pair { "filter.evil.clean", scripts.path(QStringLiteral("clean")) },
             std::pair { "diff.evil.textconv", scripts.path(QStringLiteral("textconv")) },
             std::pair { "gpg.program", scripts.path(QStringLiteral("gpg")) },
             std::pair { "log.showSignature", QStringLiteral("true") } })
        repository.git({ QStringLiteral("config"), QLatin1String(key), value });
    // The work tree now differs from the index, so a diff has to read the file, the point where
    // the clean filter and textconv would come in.
    repository.write(QStringLiteral("a.txt"), "edited\n");
    // The git commands of the setup may have started some of the scripts themselves, so the folder
    // is emptied just before the model begins.
    QDir(markers).removeRecursively();
    QDir().mkpath(markers);

    GitToolsModel model(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(model));
    ASSERT_EQ(model.commits().size(), 2);
    // Shows that the signed commit really was read, so the missing gpg marker means that its
    // signature was not checked.
    EXPECT_EQ(model.commits().first().subject, QStringLiteral("signed"));
    model.setSelection({ QStringLiteral("a.txt") });
    model.loadDiff();
    ASSERT_TRUE(waitUntil([&] { return model.diffText().contains(QLatin1String("+edited")); }))
        << model.diffText().toStdString();
    EXPECT_EQ(entryNames(markers), QStringList());

    // The fsmonitor script leaves a marker but prints nothing git could use, so the setting is
    // removed before the index is changed.
    repository.git({ QStringLiteral("config"), QStringLiteral("--unset"), QStringLiteral("core.fsmonitor") });
    // Gives the commit something staged; otherwise git would refuse it, as an earlier test shows.
    repository.git({ QStringLiteral("add"), QStringLiteral(".gitattributes") });
    model.setCommitMessage(QStringLiteral("through the model"));
    model.commit();
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(marker("pre-commit")));
}

TEST(GitToolsModel, AModelDeletedDuringAPushPublishesNothing)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    const QString origin = repository.tree().path(QStringLiteral("origin.git"));
    makeBareRepository(origin);
    repository.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin });

    // Held by pointer so that the test can choose the moment of deletion.
    auto model = std::make_unique<GitToolsModel>(QUrl::fromLocalFile(repository.root()));
    ASSERT_TRUE(reloaded(*model));
    ASSERT_EQ(model->selectedRemoteName(), QStringLiteral("origin"));
    // Nothing waits between this call and the reset, so the model is gone before it can handle the
    // end of the push.
    model->pushToSelectedRemote();
    model.reset();
    // The push runs to its end, and what follows it finds no model.
    ASSERT_TRUE(waitUntil([&] {
        // With -q and --verify, rev-parse prints nothing while main is missing from the bare
        // repository, so any output means that the push has arrived.
        return repository
                   .git({ QStringLiteral("rev-parse"), QStringLiteral("-q"), QStringLiteral("--verify"),
                            QStringLiteral("main") },
                       true, origin)
                   .size()
            > 0;
    }));
    // Leaves time for whatever follows the push. A callback that still used the deleted model
    // would strike here, inside the test.
    waitUntil([] { return false; }, 500);
}
