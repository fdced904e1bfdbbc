/*
 * Runs the branch, remote, history and stash commands against real repositories and checks the
 * outcome through git itself or through the files in the work tree. Each command gets a snapshot
 * taken just before it, so it sees the state the previous one left. Failures are compared by
 * message, which tells the application's own refusals from git's errors. The steps inside a test
 * build on each other, so their order matters.
 */
#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"

#include <gtest/gtest.h>

namespace {

// git ends the name with a line break, hence the trim; on a detached HEAD the result is empty.
QString currentBranch(const GitRepositoryFixture &repository)
{
    return repository.git({ QStringLiteral("branch"), QStringLiteral("--show-current") }).trimmed();
}

} // namespace

TEST(GitBranchCommands, BranchesAreListedAndSwitchedCreatedMergedAndDeleted)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    // Before the first commit HEAD names a branch that has no ref yet, so the list is empty.
    EXPECT_TRUE(awaitTask(GitCommands::listBranches(repository.snapshot())).isEmpty());
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));

    // The blanks and the line break around the name are dropped, and the new branch is switched to
    // at once.
    awaitTask(GitCommands::createBranch(QStringLiteral("  feature/login \n"), repository.snapshot()));
    EXPECT_EQ(currentBranch(repository), QStringLiteral("feature/login"));
    repository.write(QStringLiteral("b.txt"), "b\n");
    repository.commitAll(QStringLiteral("feature work"));
    EXPECT_EQ(awaitTask(GitCommands::listBranches(repository.snapshot())),
        (QList<GitBranch> { { QStringLiteral("feature/login"), true, {} }, { QStringLiteral("main"), false, {} } }));

    awaitTask(GitCommands::switchBranch(QStringLiteral("main"), repository.snapshot()));
    EXPECT_EQ(currentBranch(repository), QStringLiteral("main"));
    // The commit with b.txt is only on feature/login, so deleting that branch from main would lose
    // it and git refuses. After the merge below, the same call succeeds.
    const QString unmerged
        = gitFailureOf(GitCommands::deleteBranch(QStringLiteral("feature/login"), repository.snapshot()));
    EXPECT_TRUE(unmerged.contains(QLatin1String("not fully merged"))) << unmerged.toStdString();
    awaitTask(GitCommands::mergeBranch(QStringLiteral("feature/login"), repository.snapshot()));
    // b.txt was never written on main, so its presence shows that the merge took place.
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("b.txt"))), QByteArray("b\n"));
    awaitTask(GitCommands::deleteBranch(QStringLiteral("feature/login"), repository.snapshot()));
    EXPECT_EQ(awaitTask(GitCommands::listBranches(repository.snapshot())),
        (QList<GitBranch> { { QStringLiteral("main"), true, {} } }));
}

// git makes no such branch itself, yet a cloned repository may carry one: each command takes the
// name as a name, never as an option of its own.
TEST(GitBranchCommands, NamesThatLookLikeOptionsAreTakenAsNames)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    // update-ref writes the ref directly and skips the check on branch names that git branch would
    // make.
    for (const char *name : { "-f", "--force" })
        repository.git({ QStringLiteral("update-ref"), QStringLiteral("refs/heads/") + QLatin1String(name),
            QStringLiteral("HEAD") });
    // The order is by character: "--force" precedes "-f" because "-" sorts before "f", and both
    // precede "main".
    EXPECT_EQ(awaitTask(GitCommands::listBranches(repository.snapshot())),
        (QList<GitBranch> { { QStringLiteral("--force"), false, {} }, { QStringLiteral("-f"), false, {} },
            { QStringLiteral("main"), true, {} } }));

    // Taken as an option, -f would mean a forced switch with no branch named, and HEAD would stay
    // on main.
    awaitTask(GitCommands::switchBranch(QStringLiteral("-f"), repository.snapshot()));
    EXPECT_EQ(currentBranch(repository), QStringLiteral("-f"));
    // Gives "-f" a commit of its own, so that the merge below has something to bring over.
    repository.write(QStringLiteral("b.txt"), "b\n");
    repository.commitAll(QStringLiteral("on -f"));
    awaitTask(GitCommands::switchBranch(QStringLiteral("main"), repository.snapshot()));
    awaitTask(GitCommands::mergeBranch(QStringLiteral("-f"), repository.snapshot()));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("b.txt"))), QByteArray("b\n"));
    // Taken as an option, --force would leave the delete without a branch name. The list
    // afterwards shows that just the named branches went.
    awaitTask(GitCommands::deleteBranch(QStringLiteral("--force"), repository.snapshot()));
    awaitTask(GitCommands::deleteBranch(QStringLiteral("-f"), repository.snapshot()));
    EXPECT_EQ(awaitTask(GitCommands::listBranches(repository.snapshot())),
        (QList<GitBranch> { { QStringLiteral("main"), true, {} } }));
    // Creating is stricter than using: git's own rule against a leading dash applies, and no
    // switch happens.
    EXPECT_TRUE(gitFailureOf(GitCommands::createBranch(QStringLiteral("-x"), repository.snapshot()))
                    .contains(QLatin1String("not a valid branch name")));
    EXPECT_EQ(currentBranch(repository), QStringLiteral("main"));
}

TEST(GitBranchCommands, BlankInputsAreRefusedBeforeGitRuns)
{
    // No repository is needed, because blank input is answered with the application's own text.
    const GitRepositorySnapshot nowhere = snapshotNowhere();
    const GitRemote remote { QStringLiteral("origin"), QStringLiteral("/x"), QStringLiteral("/x") };
    EXPECT_EQ(gitFailureOf(GitCommands::createBranch(QStringLiteral(" \n\t"), nowhere)),
        QStringLiteral("Enter a branch name."));
    EXPECT_EQ(gitFailureOf(GitCommands::addRemote(QStringLiteral(" "), QStringLiteral("/x"), nowhere)),
        QStringLiteral("Enter a remote name and URL."));
    EXPECT_EQ(gitFailureOf(GitCommands::addRemote(QStringLiteral("origin"), QStringLiteral("\n"), nowhere)),
        QStringLiteral("Enter a remote name and URL."));
    EXPECT_EQ(gitFailureOf(GitCommands::setRemoteURL(remote, QStringLiteral("  "), nowhere)),
        QStringLiteral("Enter a remote URL."));
    // The counterpart: a URL that is not blank passes the check, so the answer has to be a
    // different one.
    EXPECT_NE(gitFailureOf(GitCommands::setRemoteURL(remote, QStringLiteral("/y"), nowhere)),
        QStringLiteral("Enter a remote URL."));
}

TEST(GitBranchCommands, HistoryIsNewestFirstAndAtLeastOneCommit)
{
    GitRepositoryFixture repository;
    // Called on the spot to turn the exception into a text; if nothing is thrown, the empty text
    // fails the check below.
    const QString empty = [&] {
        try {
            awaitTask(GitCommands::loadHistory(repository.snapshot(), 80));
        } catch (const GitCommandError &error) {
            return error.message();
        }
        return QString();
    }();
    EXPECT_TRUE(empty.contains(QLatin1String("does not have any commits yet"))) << empty.toStdString();

    // Each subject is also the file's new content, so every round has a change to commit. The last
    // one is empty, which git accepts only with --allow-empty-message.
    for (const char *subject : { "first", "second", "" }) {
        repository.write(QStringLiteral("a.txt"), subject);
        repository.git({ QStringLiteral("add"), QStringLiteral("-A") });
        repository.git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty-message"),
            QStringLiteral("-m"), QString::fromUtf8(subject) });
    }
    const QList<GitCommit> history = awaitTask(GitCommands::loadHistory(repository.snapshot(), 80));
    ASSERT_EQ(history.size(), 3);
    // A commit without a subject still takes its own row and does not shift the fields of the
    // others.
    EXPECT_EQ(history[0].subject, QString());
    EXPECT_EQ(history[1].subject, QStringLiteral("second"));
    EXPECT_EQ(history[2].subject, QStringLiteral("first"));
    EXPECT_EQ(history[0].hash, repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }).trimmed());
    EXPECT_TRUE(history[0].hash.startsWith(history[0].shortHash));
    EXPECT_EQ(history[1].author, QStringLiteral("Test"));
    ASSERT_TRUE(history[1].date.has_value());
    // Ten minutes either way allow for a slow run, yet a date read in the wrong time zone would
    // usually be off by more.
    EXPECT_LE(std::abs(history[1].date->secsTo(QDateTime::currentDateTimeUtc())), 600);

    // A limit of 0 is raised to 1; with three commits present, the limit of 2 shows that larger
    // values are kept.
    EXPECT_EQ(awaitTask(GitCommands::loadHistory(repository.snapshot(), 0)).size(), 1);
    EXPECT_EQ(awaitTask(GitCommands::loadHistory(repository.snapshot(), 2)).size(), 2);
}

TEST(GitBranchCommands, StashesArePushedListedAppliedByTheirOwnReferenceAndDropped)
{
    configureTestGitHome();
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "base\n");
    repository.write(QStringLiteral("staged.txt"), "base\n");
    repository.commitAll(QStringLiteral("first"));

    // Three kinds of change go into the first stash: an edit left unstaged, a staged edit and an
    // untracked file.
    repository.write(QStringLiteral("a.txt"), "first stash\n");
    repository.write(QStringLiteral("staged.txt"), "staged\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("staged.txt") });
    repository.write(QStringLiteral("untracked.txt"), "u\n");
    // A blank message counts as none, so git writes its own "WIP on main:" subject, checked below.
    awaitTask(GitCommands::pushStash(QStringLiteral("   "), repository.snapshot()));
    // A plain git stash leaves untracked files in place; here they are put away too.
    EXPECT_FALSE(QFileInfo::exists(repository.path(QStringLiteral("untracked.txt"))));
    repository.write(QStringLiteral("a.txt"), "second stash\n");
    awaitTask(GitCommands::pushStash(QStringLiteral("  named \n"), repository.snapshot()));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("base\n"));

    const QList<GitStash> stashes = awaitTask(GitCommands::listStashes(repository.snapshot()));
    ASSERT_EQ(stashes.size(), 2);
    // The newest stash has index 0, so the named one, pushed second, comes first.
    EXPECT_EQ(stashes[0].reference, QStringLiteral("stash@{0}"));
    EXPECT_EQ(stashes[0].subject, QStringLiteral("On main: named"));
    EXPECT_EQ(stashes[1].reference, QStringLiteral("stash@{1}"));
    EXPECT_TRUE(stashes[1].subject.startsWith(QLatin1String("WIP on main:"))) << stashes[1].subject.toStdString();
    for (const GitStash &stash : stashes)
        EXPECT_EQ(stash.hash, repository.git({ QStringLiteral("rev-parse"), stash.reference }).trimmed());
    EXPECT_NE(stashes[0].hash, stashes[1].hash);

    // Applies the older stash while a newer one lies above it; taking the top by mistake would
    // give "second stash".
    awaitTask(GitCommands::applyStash(stashes[1], repository.snapshot()));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("a.txt"))), QByteArray("first stash\n"));
    EXPECT_EQ(fileBytes(repository.path(QStringLiteral("untracked.txt"))), QByteArray("u\n"));
    // What was staged comes back staged, the rest as work-tree edits.
    EXPECT_EQ(repository.statusOf(QStringLiteral("staged.txt")), QStringLiteral("M "));
    // The first status column is the index and the second the work tree, so "M " means staged and
    // " M" means not staged.
    EXPECT_EQ(repository.statusOf(QStringLiteral("a.txt")), QStringLiteral(" M"));
    // Applying kept the stash, so two are still there, and dropping the newest leaves one.
    awaitTask(GitCommands::dropStash(stashes[0], repository.snapshot()));
    const QList<GitStash> left = awaitTask(GitCommands::listStashes(repository.snapshot()));
    ASSERT_EQ(left.size(), 1);
    // Compared by subject because the remaining stash has moved from stash@{1} to stash@{0}.
    EXPECT_EQ(left[0].subject, stashes[1].subject);
}
