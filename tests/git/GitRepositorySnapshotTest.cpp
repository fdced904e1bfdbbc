/*
 * Checks what GitRepositorySnapshot reports, mostly against real repositories driven by git and,
 * for plain lookups, against a snapshot built by hand. The usual path is that a fixture brings a
 * work tree into some state, read() or load() turns it into an optional snapshot, and the test
 * compares root, branch, counts, operation and changes. load() takes a URL and is a task that
 * awaitTask() runs to its end, while read() takes a path and gives its result directly. An empty
 * optional means there is no work tree to describe; a git run that fails inside one arrives as an
 * exception instead.
 */
#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/GitRepositorySnapshot.h"
#include "platform/NativeNames.h"

#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Builds an expected record from git's two status letters, the staged one first: ' ' and 'M' stand
// for an edit that is not staged. The original path stays empty, so a rename cannot be written
// with it.
GitFileChange change(const char *path, char16_t index, char16_t workTree)
{
    return GitFileChange { QString::fromUtf8(path), std::nullopt, QChar(index), QChar(workTree) };
}

// Needs no repository on disk: the root is just a path, and branch, upstream, counts and operation
// get fixed values that the lookups do not depend on.
GitRepositorySnapshot snapshotOf(const QString &root, QList<GitFileChange> changes)
{
    return GitRepositorySnapshot(
        QUrl::fromLocalFile(root), QStringLiteral("main"), std::move(changes), std::nullopt, 0, 0, std::nullopt);
}

// Reduces the found change to its path, so that "nothing found" and a path can both be compared
// with one optional in the tables of cases below.
std::optional<QString> pathFor(const GitRepositorySnapshot &snapshot, const QString &item)
{
    const auto found = snapshot.changeForURL(QUrl::fromLocalFile(item));
    return found ? std::optional<QString>(found->path) : std::nullopt;
}

} // namespace

TEST(GitRepositorySnapshot, LookupGivesItsOwnChangeTheFirstBeneathAFolderAndTheFirstForTheRoot)
{
    // In a/ and in docs/ an ordinary change stands before a conflicted one. Asking for docs must
    // therefore give docs/a.txt, though docs/b.txt is in conflict: the order of the list decides,
    // not how serious a state is.
    const GitRepositorySnapshot snapshot = snapshotOf(QStringLiteral("/x/repo"),
        { change("a/b.txt", ' ', 'M'), change("a/y/z.txt", 'U', 'U'), change("b/x.txt", '?', '?'),
            change("docs/a.txt", ' ', 'M'), change("docs/b.txt", 'U', 'D') });
    // The rows without a result mark the borders of the lookup. /x/repo2 begins with the text
    // /x/repo but is a different folder, so comparing bare string prefixes would wrongly match it;
    // /x lies above the root; and a path below a/b.txt has a changed file, not a folder, as its
    // parent.
    const struct {
        const char *item;
        std::optional<QString> expected;
    } cases[] = {
        { "/x/repo", QStringLiteral("a/b.txt") },
        { "/x/repo/", QStringLiteral("a/b.txt") },
        { "/x/repo/a", QStringLiteral("a/b.txt") },
        { "/x/repo/a/y", QStringLiteral("a/y/z.txt") },
        { "/x/repo/b", QStringLiteral("b/x.txt") },
        { "/x/repo/docs", QStringLiteral("docs/a.txt") },
        { "/x/repo/docs/b.txt", QStringLiteral("docs/b.txt") },
        { "/x/repo/docs/./b.txt", QStringLiteral("docs/b.txt") },
        { "/x/repo/docs/c.txt", std::nullopt },
        { "/x/repo/a/b.txt/deeper", std::nullopt },
        { "/x/repo2/f", std::nullopt },
        { "/x/repo2", std::nullopt },
        { "/x", std::nullopt },
    };
    for (const auto &test : cases)
        EXPECT_EQ(pathFor(snapshot, QString::fromUtf8(test.item)), test.expected) << test.item;

    // The root answers with the first change, so with an empty list even the root has nothing to
    // give.
    EXPECT_FALSE(
        snapshotOf(QStringLiteral("/x/repo"), {}).changeForURL(QUrl::fromLocalFile(QStringLiteral("/x/repo"))));
    // The path part alone would match a/b.txt; the sftp scheme has to rule it out.
    EXPECT_FALSE(snapshot.changeForURL(QUrl(QStringLiteral("sftp://host/x/repo/a/b.txt"))));
    // Both UU and UD count as conflicts, and they keep the order they have in the list.
    EXPECT_EQ(snapshot.conflictedChanges(),
        (QList<GitFileChange> { change("a/y/z.txt", 'U', 'U'), change("docs/b.txt", 'U', 'D') }));
}

TEST(GitRepositorySnapshot, FreshRepositoryHasNoCommitsNoUpstreamAndListsItsFiles)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("File2.txt"), "2");
    repository.write(QStringLiteral("file10.txt"), "10");
    repository.write(QStringLiteral("dir/file1.txt"), "1");
    repository.git({ QStringLiteral("add"), QStringLiteral("file10.txt") });

    // The load starts in a subfolder, yet the root and the paths below must be those of the whole
    // work tree.
    const auto snapshot
        = awaitTask(GitRepositorySnapshot::load(QUrl::fromLocalFile(repository.path(QStringLiteral("dir")))));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->rootPath(), repository.root());
    // The branch has no commit to point at yet, so this text takes the place of its name.
    EXPECT_EQ(snapshot->branch(), QStringLiteral("No commits"));
    EXPECT_FALSE(snapshot->upstream().has_value());
    EXPECT_EQ(snapshot->aheadCount(), 0);
    EXPECT_EQ(snapshot->behindCount(), 0);
    EXPECT_FALSE(snapshot->operation().has_value());
    // The order ignores case and compares digits as numbers. By bytes File2.txt would come before
    // dir/file1.txt, and by letters alone file10.txt would come before File2.txt.
    EXPECT_EQ(snapshot->changes(),
        (QList<GitFileChange> {
            change("dir/file1.txt", '?', '?'), change("File2.txt", '?', '?'), change("file10.txt", 'A', ' ') }));
    // Only file10.txt was added; the two untracked files do not count as staged.
    EXPECT_TRUE(snapshot->hasStagedChanges());
}

TEST(GitRepositorySnapshot, BranchUpstreamAndTheCountsOnEitherSide)
{
    GitRepositoryFixture origin(QStringLiteral("origin"));
    origin.write(QStringLiteral("a.txt"), "a");
    origin.commitAll(QStringLiteral("first"));
    const QString clone = origin.tree().path(QStringLiteral("clone"));
    origin.git({ QStringLiteral("clone"), QStringLiteral("-q"), origin.root(), clone });
    // These commits are made after the clone, so the clone lacks all three of them: that is the 3
    // expected as its behind count.
    for (int i = 0; i < 3; ++i) {
        origin.write(QStringLiteral("a.txt"), QByteArray::number(i));
        origin.commitAll(QStringLiteral("upstream %1").arg(i));
    }
    // Run in the clone's folder. With no file changed, git refuses a commit unless --allow-empty
    // is given.
    for (int i = 0; i < 2; ++i) {
        origin.git({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                       QStringLiteral("-m"), QStringLiteral("local") },
            false, clone);
    }
    // The fetch moves origin/main in the clone but leaves its main alone. Without it the clone
    // would not know of the three new commits and would be 0 behind.
    origin.git({ QStringLiteral("fetch"), QStringLiteral("-q") }, false, clone);

    const auto snapshot = GitRepositorySnapshot::read(clone);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->branch(), QStringLiteral("main"));
    EXPECT_EQ(snapshot->upstream(), QStringLiteral("origin/main"));
    EXPECT_EQ(snapshot->behindCount(), 3);
    EXPECT_EQ(snapshot->aheadCount(), 2);
    EXPECT_TRUE(snapshot->changes().isEmpty());

    // A detached HEAD shows its abbreviated hash and has no upstream.
    origin.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach") }, false, clone);
    const auto detached = GitRepositorySnapshot::read(clone);
    ASSERT_TRUE(detached.has_value());
    // The expected hash is asked of git, as git chooses how many digits an abbreviated hash has;
    // trimmed() takes off the line break after it.
    EXPECT_EQ(detached->branch(),
        origin.git({ QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD") }, false, clone)
            .trimmed());
    EXPECT_FALSE(detached->upstream().has_value());
    EXPECT_EQ(detached->aheadCount(), 0);
    EXPECT_EQ(detached->behindCount(), 0);
}

TEST(GitRepositorySnapshot, RecognisesTheOperationInProgress)
{
    // Rebase appears twice because git's two backends keep their state in different folders,
    // rebase-merge and rebase-apply, and both must be recognised as the same operation.
    const struct {
        const char *name;
        QStringList command;
        GitRepositoryOperation expected;
    } cases[] = {
        { "merge", { "merge", "-q", "other" }, GitRepositoryOperation::merge },
        { "rebase (merge backend)", { "rebase", "--merge", "other" }, GitRepositoryOperation::rebase },
        { "rebase (apply backend)", { "rebase", "--apply", "other" }, GitRepositoryOperation::rebase },
        { "cherry-pick", { "cherry-pick", "other" }, GitRepositoryOperation::cherryPick },
    };
    for (const auto &test : cases) {
        GitRepositoryFixture repository;
        repository.prepareConflict();
        // Read before the command runs, this shows that the operation seen later comes from the
        // command and not from the way the fixture was prepared.
        const auto before = GitRepositorySnapshot::read(repository.root());
        ASSERT_TRUE(before.has_value());
        EXPECT_FALSE(before->operation().has_value()) << test.name;

        // Stopping on a conflict makes git exit with an error, so the failure has to be allowed
        // here.
        repository.git(test.command, true);
        const auto during = GitRepositorySnapshot::read(repository.root());
        ASSERT_TRUE(during.has_value()) << test.name;
        EXPECT_EQ(during->operation(), test.expected) << test.name;
        // Must be an ASSERT: first() on an empty list is not allowed, so the test has to stop here
        // if no conflict was found.
        ASSERT_EQ(during->conflictedChanges().size(), 1) << test.name;
        EXPECT_EQ(during->conflictedChanges().first().path, QStringLiteral("shared.txt")) << test.name;
        EXPECT_EQ(during->conflictedChanges().first().statusLabel(), QStringLiteral("Conflict")) << test.name;
    }
}

TEST(GitRepositorySnapshot, OutsideAWorkTreeThereIsNoSnapshot)
{
    // A folder without a repository, a folder that does not exist and a remote address all give an
    // empty result without throwing.
    TempTree tree;
    EXPECT_FALSE(awaitTask(GitRepositorySnapshot::load(QUrl::fromLocalFile(tree.makeFolder(QStringLiteral("plain"))))));
    EXPECT_FALSE(awaitTask(GitRepositorySnapshot::load(QUrl::fromLocalFile(tree.path(QStringLiteral("missing"))))));
    EXPECT_FALSE(awaitTask(GitRepositorySnapshot::load(QUrl(QStringLiteral("sftp://host/srv/repo")))));

    GitRepositoryFixture repository;
    // This folder belongs to a repository but lies inside .git, where there is no work tree, so it
    // gives no snapshot either.
    EXPECT_FALSE(GitRepositorySnapshot::read(repository.path(QStringLiteral(".git/refs"))));
}

TEST(GitRepositorySnapshot, AStatusThatFailsIsAnError)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("a.txt"), "a");
    repository.commitAll(QStringLiteral("first"));
    // Overwriting the index leaves a repository that git still finds but whose status it cannot
    // read. That must throw: an empty result would look the same as a folder outside any
    // repository.
    QFile index(repository.path(QStringLiteral(".git/index")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("not an index");
    index.close();

    try {
        awaitTask(GitRepositorySnapshot::load(QUrl::fromLocalFile(repository.root())));
        // Reached only when nothing was thrown; without it the test would pass on a load that
        // succeeds.
        ADD_FAILURE() << "the read succeeded";
    } catch (const GitCommandError &error) {
        // Looks for one word of the message instead of the whole text, whose wording is git's own.
        EXPECT_TRUE(error.message().contains(QLatin1String("index"))) << error.message().toStdString();
    }
}

TEST(GitRepositorySnapshot, ItemsAnswerThroughTheLinkThePaneUsed)
{
    GitRepositoryFixture repository(QStringLiteral("work tree "));
    repository.write(QStringLiteral("deep/dir/new.txt"), "n");
    repository.write(QStringLiteral("top.txt"), "t");
    // One link leads to the root from outside, the other lies inside the work tree and leads to a
    // folder deeper in it. The inner link is itself an untracked entry, which is why the cases
    // check single lookups and not the full list of changes.
    const QString outerLink = repository.tree().makeLink(QStringLiteral("outer"), repository.root());
    const QString innerLink = repository.tree().makeLink(
        QStringLiteral("work tree /shortcut"), repository.path(QStringLiteral("deep/dir")));

    // Each row reads the snapshot from `folder` and then asks for `item`, which may be spelled
    // through the link or by the real path. Through outer/deep, the item outer/top.txt lies above
    // the folder that was read, but still has to be found as top.txt.
    const struct {
        QString folder;
        QString item;
        std::optional<QString> expected;
    } cases[] = {
        // The folder name ends in a space: only git's line break is taken off the root.
        { repository.root(), repository.path(QStringLiteral("top.txt")), QStringLiteral("top.txt") },
        { outerLink + QStringLiteral("/deep"), outerLink + QStringLiteral("/deep/dir"),
            QStringLiteral("deep/dir/new.txt") },
        { outerLink + QStringLiteral("/deep"), outerLink + QStringLiteral("/top.txt"), QStringLiteral("top.txt") },
        { outerLink + QStringLiteral("/deep"), repository.path(QStringLiteral("top.txt")), QStringLiteral("top.txt") },
        { innerLink, innerLink + QStringLiteral("/new.txt"), QStringLiteral("deep/dir/new.txt") },
        { innerLink, repository.path(QStringLiteral("top.txt")), QStringLiteral("top.txt") },
    };
    for (const auto &test : cases) {
        const auto snapshot = GitRepositorySnapshot::read(test.folder);
        ASSERT_TRUE(snapshot.has_value()) << test.folder.toStdString();
        // However the folder was reached, the root is the real path and never the link.
        EXPECT_EQ(snapshot->rootPath(), repository.root());
        EXPECT_EQ(pathFor(*snapshot, test.item), test.expected) << test.item.toStdString();
    }
}

TEST(GitRepositorySnapshot, ALineBreakInTheRootStillGivesRootBranchAndOperation)
{
    // This name fills two lines of git's output, so a reader that takes one line per answer would
    // cut the root short and mistake the rest of it for the next answer.
    GitRepositoryFixture repository(QStringLiteral("line\nbreak"));
    repository.prepareConflict();
    repository.write(QStringLiteral("new.txt"), "n");
    const auto clean = GitRepositorySnapshot::read(repository.root());
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(clean->rootPath(), repository.root());
    EXPECT_EQ(clean->branch(), QStringLiteral("main"));
    EXPECT_FALSE(clean->operation().has_value());
    EXPECT_EQ(clean->changes(), (QList<GitFileChange> { change("new.txt", '?', '?') }));

    repository.git({ QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("other") }, true);
    const auto merging = GitRepositorySnapshot::read(repository.root());
    ASSERT_TRUE(merging.has_value());
    EXPECT_EQ(merging->operation(), GitRepositoryOperation::merge);
}

// A root whose name is not UTF-8 keeps git's bytes: the snapshot names the very folder, finds the
// operation in progress, and answers for items spelled through it or through a link to it; also
// when a line break in the name makes the root and the markers be asked one at a time.
TEST(GitRepositorySnapshot, ARootThatIsNotUTF8KeepsItsBytes)
{
    // The bytes ff and fe never occur in UTF-8, so neither name can be read as text without an
    // escape. The second one has a line break as well.
    for (const char *name : { "repo-\xff", "line\n\xfe" }) {
        // Percent encoding keeps the trace printable, as the raw name would put a broken byte into
        // the test's output.
        SCOPED_TRACE(QByteArray(name).toPercentEncoding().toStdString());
        GitRepositoryFixture repository(NativeNames::decode(name));
        repository.prepareConflict();
        repository.write(QStringLiteral("new.txt"), "n");
        const QString link = repository.tree().path(QStringLiteral("link"));
        // The link is made from encoded bytes, so that its target is the folder on disk; the
        // escaped form of the name would lead to a path that does not exist.
        ASSERT_EQ(
            ::symlink(NativeNames::encode(repository.root()).constData(), NativeNames::encode(link).constData()), 0);

        const auto clean = GitRepositorySnapshot::read(repository.root());
        ASSERT_TRUE(clean.has_value());
        EXPECT_EQ(clean->rootPath(), repository.root());
        EXPECT_EQ(clean->branch(), QStringLiteral("main"));
        EXPECT_FALSE(clean->operation().has_value());
        EXPECT_EQ(clean->changes(), (QList<GitFileChange> { change("new.txt", '?', '?') }));
        EXPECT_EQ(pathFor(*clean, repository.path(QStringLiteral("new.txt"))), QStringLiteral("new.txt"));
        // Read through the link, the snapshot still names the real folder as its root and finds an
        // item spelled through the link.
        const auto linked = GitRepositorySnapshot::read(link);
        ASSERT_TRUE(linked.has_value());
        EXPECT_EQ(linked->rootPath(), repository.root());
        EXPECT_EQ(pathFor(*linked, link + QStringLiteral("/new.txt")), QStringLiteral("new.txt"));

        repository.git({ QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("other") }, true);
        const auto merging = GitRepositorySnapshot::read(repository.root());
        ASSERT_TRUE(merging.has_value());
        EXPECT_EQ(merging->operation(), GitRepositoryOperation::merge);
    }
}

// Renames as git itself records them: `git mv` of a name with a space and of a file into another
// folder, beside an edit, reach the snapshot with both paths, and the pane finds them by the new one.
TEST(GitRepositorySnapshot, RenamesFromGitMvCarryTheirOriginalPaths)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("old name.txt"), "first file, long enough for git to see the rename\n");
    repository.write(QStringLiteral("src/moved.txt"), "second file, long enough for git to see the rename\n");
    repository.write(QStringLiteral("edited.txt"), "before\n");
    repository.commitAll(QStringLiteral("base"));
    // `git mv` stages the move at once, so both renames show R in the index and nothing in the
    // work tree, while the edit made after them stays unstaged.
    repository.git({ QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new name.txt") });
    repository.git({ QStringLiteral("mv"), QStringLiteral("src/moved.txt"), QStringLiteral("docs-moved.txt") });
    repository.write(QStringLiteral("edited.txt"), "after\n");

    const auto snapshot = awaitTask(GitRepositorySnapshot::load(QUrl::fromLocalFile(repository.root())));
    ASSERT_TRUE(snapshot.has_value());
    // Unlike change(), this fills in the original path, which is part of what the list is compared
    // on.
    const auto renamed = [](const char *path, const char *from) {
        return GitFileChange { QString::fromUtf8(path), QString::fromUtf8(from), QChar(u'R'), QChar(u' ') };
    };
    // Sorted by the new paths: src/moved.txt stands first because it is now docs-moved.txt.
    EXPECT_EQ(snapshot->changes(),
        (QList<GitFileChange> { renamed("docs-moved.txt", "src/moved.txt"), change("edited.txt", ' ', 'M'),
            renamed("new name.txt", "old name.txt") }));
    const auto found = snapshot->changeForURL(QUrl::fromLocalFile(repository.path(QStringLiteral("new name.txt"))));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->originalPath, QStringLiteral("old name.txt"));
    // The old name is only kept as a detail of the rename and does not lead to it.
    EXPECT_FALSE(snapshot->changeForURL(QUrl::fromLocalFile(repository.path(QStringLiteral("old name.txt")))));
    EXPECT_TRUE(snapshot->hasStagedChanges());
}
