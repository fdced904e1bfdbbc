/*
 * Runs the remote commands of GitCommands against real repositories, reached as bare folders on
 * disk, through a local HTTP server and over SSH. A test prepares a repository with plain git,
 * awaits the command under test, and then asks git what changed in the work tree and at the
 * remote. Commands other than clone work from a snapshot that holds the branch and upstream as
 * they were when read, so a new one is read after each switch or commit.
 */
#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "support/LocalHTTPServer.h"
#include "support/SSHTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// For a reference that does not exist, --verify with -q prints nothing and mayFail accepts the
// exit code, so the result is an empty string. The tests compare with that to show that a
// reference is gone.
QString headOf(const GitRepositoryFixture &repository, const QString &reference = QStringLiteral("HEAD"))
{
    return repository
        .git({ QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), reference }, true)
        .trimmed();
}

// A work tree with one commit on main, published to the bare repository `origin` as its upstream.
void publishToOrigin(GitRepositoryFixture &repository, const QString &origin)
{
    makeBareRepository(origin);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin });
    // The commit has to come first, as main does not exist before it. -u records origin/main as
    // the upstream, which the later pulls on main need.
    repository.git({ QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"),
        QStringLiteral("main") });
}

} // namespace

// Git would take a bare "-x" argument for an option. One remote with that name goes through
// listing, fetch, push, a change of URL and removal, so each command has to pass the name in a
// form git reads as a remote.
TEST(GitRemoteCommands, ARemoteNamedLikeAnOptionListsFetchesAndGoes)
{
    GitRepositoryFixture repository;
    const QString origin = repository.tree().path(QStringLiteral("origin.git"));
    publishToOrigin(repository, origin);
    // Written straight into the configuration, where the name sits inside the key, so the setup
    // itself never hands git an argument that starts with a dash.
    repository.git({ QStringLiteral("config"), QStringLiteral("remote.-x.url"), origin });
    repository.git({ QStringLiteral("config"), QStringLiteral("remote.-x.fetch"),
        QStringLiteral("+refs/heads/*:refs/remotes/-x/*") });

    // -x is listed first although origin was added earlier. No separate push URL is configured, so
    // both fields after the name hold the same one.
    EXPECT_EQ(awaitTask(GitCommands::listRemotes(repository.snapshot())),
        (QList<GitRemote> { { QStringLiteral("-x"), origin, origin }, { QStringLiteral("origin"), origin, origin } }));
    awaitTask(GitCommands::fetch(QStringLiteral("-x"), repository.snapshot()));
    EXPECT_EQ(headOf(repository, QStringLiteral("refs/remotes/-x/main")), headOf(repository));
    // A branch without an upstream is published on it by that name, and the upstream recorded.
    repository.git({ QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic") });
    awaitTask(GitCommands::push(QStringLiteral("-x"), repository.snapshot()));
    // The third argument runs rev-parse inside the bare repository, so this reads what arrived
    // there and not a local tracking reference. Both outputs end with a line feed and can be
    // compared untrimmed.
    EXPECT_EQ(repository.git({ QStringLiteral("rev-parse"), QStringLiteral("topic") }, false, origin),
        repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }));
    EXPECT_EQ(repository.snapshot().upstream(), QStringLiteral("-x/topic"));

    const QString other = repository.tree().path(QStringLiteral("other.git"));
    // The blank before the new URL must not reach the configuration; the value read back next
    // equals the bare path.
    awaitTask(GitCommands::setRemoteURL(
        { QStringLiteral("-x"), origin, origin }, QStringLiteral(" ") + other, repository.snapshot()));
    EXPECT_EQ(repository.git({ QStringLiteral("config"), QStringLiteral("remote.-x.url") }).trimmed(), other);
    awaitTask(GitCommands::removeRemote({ QStringLiteral("-x"), other, other }, repository.snapshot()));
    EXPECT_EQ(repository.git({ QStringLiteral("remote") }), QStringLiteral("origin\n"));
    // Removing the remote also takes away the tracking references fetched from it.
    EXPECT_EQ(headOf(repository, QStringLiteral("refs/remotes/-x/main")), QString());

    // Name and URL are both given with blanks around them: " -y " has to arrive as "-y", or the
    // key remote.-y.url would not be found.
    awaitTask(GitCommands::addRemote(QStringLiteral(" -y "), QStringLiteral(" ") + origin, repository.snapshot()));
    EXPECT_EQ(repository.git({ QStringLiteral("config"), QStringLiteral("remote.-y.url") }).trimmed(), origin);
    // A name already in use is refused by git, and its own text reaches the caller in the error.
    const QString taken = gitFailureOf(GitCommands::addRemote(QStringLiteral("origin"), origin, repository.snapshot()));
    EXPECT_TRUE(taken.contains(QLatin1String("already exists"))) << taken.toStdString();
}

TEST(GitRemoteCommands, PushPublishesAndRecordsFetchPrunesAndPullOnlyFastForwards)
{
    // The fixture's own git calls ignore the account's configuration, so this file matters only to
    // git started by other code, such as GitCommands.
    configureTestGitHome();
    GitRepositoryFixture repository;
    const QString origin = repository.tree().path(QStringLiteral("origin.git"));
    publishToOrigin(repository, origin);
    // A second work tree on the same origin. It starts without commits, and the hard reset puts
    // its main on the published commit; without that shared history its later pushes to main would
    // be rejected.
    GitRepositoryFixture colleague(QStringLiteral("colleague"));
    colleague.git({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin });
    colleague.git({ QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin") });
    colleague.git(
        { QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("origin/main") });

    // A branch without an upstream is published under its own name, and the upstream recorded.
    repository.git({ QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic") });
    repository.write(QStringLiteral("topic.txt"), "t\n");
    repository.commitAll(QStringLiteral("topic"));
    // The push below is meant to take the publishing path, which needs a branch without an
    // upstream.
    ASSERT_EQ(repository.snapshot().upstream(), std::nullopt);
    awaitTask(GitCommands::push(QStringLiteral("origin"), repository.snapshot()));
    EXPECT_EQ(repository.git({ QStringLiteral("rev-parse"), QStringLiteral("topic") }, false, origin),
        repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }));
    EXPECT_EQ(repository.snapshot().upstream(), QStringLiteral("origin/topic"));

    // With an upstream, a plain push.
    repository.write(QStringLiteral("topic.txt"), "t2\n");
    repository.commitAll(QStringLiteral("topic 2"));
    // No remote is called "ignored": the push succeeds only because the recorded upstream, not the
    // argument, decides where it goes.
    awaitTask(GitCommands::push(QStringLiteral("ignored"), repository.snapshot()));
    EXPECT_EQ(repository.git({ QStringLiteral("rev-parse"), QStringLiteral("topic") }, false, origin),
        repository.git({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }));

    // A branch deleted there goes from the remote-tracking branches.
    repository.git({ QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("topic") }, false, origin);
    // The local branch topic is still checked out here and survives; only its remote-tracking
    // reference is pruned.
    awaitTask(GitCommands::fetch(QStringLiteral("origin"), repository.snapshot()));
    EXPECT_EQ(headOf(repository, QStringLiteral("refs/remotes/origin/topic")), QString());

    // Pull fast-forwards main to the colleague's commit.
    repository.git({ QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main") });
    colleague.write(QStringLiteral("b.txt"), "b\n");
    colleague.commitAll(QStringLiteral("colleague"));
    colleague.git({ QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main") });
    // The local main has no commit of its own since the shared one, so it can simply move forward
    // to the colleague's.
    awaitTask(GitCommands::pull(repository.snapshot()));
    EXPECT_EQ(headOf(repository), headOf(colleague));

    // Diverged: refused with git's text, nothing merged.
    repository.write(QStringLiteral("mine.txt"), "m\n");
    repository.commitAll(QStringLiteral("mine"));
    // Kept before the pull, so that a merge commit made by mistake would show as a changed HEAD.
    // The two sides touch different files, so a merge would have met no conflict: the refusal
    // comes from the diverged history alone.
    const QString mine = headOf(repository);
    colleague.write(QStringLiteral("theirs.txt"), "t\n");
    colleague.commitAll(QStringLiteral("theirs"));
    colleague.git({ QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main") });
    const QString refused = gitFailureOf(GitCommands::pull(repository.snapshot()));
    EXPECT_TRUE(refused.contains(QLatin1String("Not possible to fast-forward"))) << refused.toStdString();
    EXPECT_EQ(headOf(repository), mine);
}

TEST(GitRemoteCommands, AnHTTPRemoteThatWantsAPasswordFailsAtOnce)
{
    LocalHTTPServer server;
    LocalHTTPServer::Response refusal;
    // The 401 status with a Basic challenge makes git look for a user name and password, which it
    // would normally ask for on the terminal.
    refusal.status = "401 Unauthorized";
    refusal.headers = { { "WWW-Authenticate", "Basic realm=\"git\"" } };
    // The address git asks for first when it clones over smart HTTP; the refusal therefore comes
    // before any data.
    server.setResponse(QStringLiteral("/repo.git/info/refs?service=git-upload-pack"), refusal);
    TempTree tree;
    const QString message = gitFailureOf(
        GitCommands::clone(server.url(QStringLiteral("/repo.git")).toString(), tree.path(QStringLiteral("clone"))));
    // Git prints this when it needs credentials and prompting is switched off, so the command
    // ended by itself instead of waiting for input.
    EXPECT_TRUE(message.contains(QLatin1String("terminal prompts disabled"))) << message.toStdString();
    // Shows that the failure followed an answer from the server. The exact number is left open,
    // since git may ask more than once.
    EXPECT_GE(server.requestCount(), 1);
}

TEST(GitRemoteCommands, ClonesFetchesPullsAndPushesOverSSH)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures);
    TempTree keys;
    // A throw-away copy of the fixture key without its passphrase: nothing may ask for one.
    const QString key = keys.path(QStringLiteral("id_ed25519"));
    // ssh-keygen -p rewrites the key file in place, so it must work on a copy and leave the shared
    // fixture key as it is.
    ASSERT_TRUE(QFile::copy(fixtures.keyFile, key));
    // The OpenSSH tools refuse a private key that other accounts can read.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess keygen;
    keygen.setStandardOutputFile(QProcess::nullDevice());
    keygen.setStandardErrorFile(QProcess::nullDevice());
    // -P passes the old passphrase and -N the new, empty one; with both on the command line
    // ssh-keygen has nothing to ask.
    keygen.start(QStringLiteral("ssh-keygen"),
        { QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("-P"), fixtures.keyPassphrase,
            QStringLiteral("-N"), QString(), QStringLiteral("-f"), key });
    ASSERT_TRUE(keygen.waitForFinished(-1));
    ASSERT_EQ(keygen.exitCode(), 0);
    // A known_hosts line is the host followed by its key, and ssh writes a host on a port other
    // than the default as [host]:port. Strict host key checking is on below, so without a matching
    // line every connection would fail.
    const QString knownHosts = keys.writeFile(QStringLiteral("known_hosts"),
        QStringLiteral("[%1]:%2 ").arg(fixtures.host).arg(fixtures.port).toUtf8()
            + fileBytes(fixtures.hostKeyPublicFile));
    // ssh reads the account's home from the user database, never HOME: everything it needs is named.
    configureTestGitHome(
        QStringLiteral("[core]\n\tsshCommand = ssh -F /dev/null -o BatchMode=yes -o IdentitiesOnly=yes "
                       "-o StrictHostKeyChecking=yes -i %1 -o UserKnownHostsFile=%2\n")
            .arg(key, knownHosts));

    GitRepositoryFixture seed(QStringLiteral("seed"));
    seed.write(QStringLiteral("a.txt"), "a\n");
    seed.commitAll(QStringLiteral("first"));
    // Both clones receive this branch as origin/old, which gives the last fetch something to
    // prune.
    seed.git({ QStringLiteral("branch"), QStringLiteral("old") });
    // Placed in the home directory of the account that logs in over SSH; the directory is removed
    // when the test ends.
    QTemporaryDir serverSide(fixtures.keyUserHome + QStringLiteral("/git-XXXXXX"));
    ASSERT_TRUE(serverSide.isValid());
    const QString bare = serverSide.filePath(QStringLiteral("shared.git"));
    seed.git({ QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), seed.root(), bare });
    // The clone was written by the account that runs the test. On the server git runs as the login
    // user, who must own the repository: git rejects one that belongs to somebody else, and a push
    // has to write into it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                  { QStringLiteral("-R"), fixtures.keyUser + QLatin1Char(':') + fixtures.keyUser, serverSide.path() }),
        0);
    // The path is absolute and brings its own leading slash, so %4 follows the port directly.
    const QString url
        = QStringLiteral("ssh://%1@%2:%3%4").arg(fixtures.keyUser, fixtures.host).arg(fixtures.port).arg(bare);

    TempTree tree;
    const QString mine = tree.path(QStringLiteral("mine"));
    const QString theirs = tree.path(QStringLiteral("theirs"));
    // Both clones are made before anything changes, so theirs lags behind once mine has pushed.
    awaitTask(GitCommands::clone(url, mine));
    awaitTask(GitCommands::clone(url, theirs));
    EXPECT_EQ(tree.read(QStringLiteral("mine/a.txt")), QByteArray("a\n"));
    const auto inMine = [&](const QStringList &arguments) {
        return GitCommands::run(QStringList { QStringLiteral("-C"), mine } + arguments);
    };
    // The file's name is also its content and the commit message, which is why theirs/b.txt is
    // later expected to hold "b.txt".
    const auto commitInMine = [&](const QString &name) {
        tree.writeFile(QStringLiteral("mine/") + name, name.toUtf8());
        inMine({ QStringLiteral("add"), name });
        inMine({ QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), name });
    };

    // A new branch has no upstream: the push publishes it and records one.
    inMine({ QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic") });
    commitInMine(QStringLiteral("topic.txt"));
    const auto topic = GitRepositorySnapshot::read(mine);
    ASSERT_TRUE(topic.has_value());
    ASSERT_EQ(topic->upstream(), std::nullopt);
    awaitTask(GitCommands::push(QStringLiteral("origin"), *topic));
    // The bare repository now belongs to the login user, so git started by the test's account
    // would refuse it over its ownership. The setting applies to this one call and has to stand
    // before the subcommand.
    const QStringList inBare = { QStringLiteral("-c"), QStringLiteral("safe.directory=*") };
    EXPECT_EQ(seed.git(inBare + QStringList { QStringLiteral("rev-parse"), QStringLiteral("topic") }, false, bare),
        inMine({ QStringLiteral("rev-parse"), QStringLiteral("HEAD") }));
    EXPECT_EQ(GitRepositorySnapshot::read(mine)->upstream(), QStringLiteral("origin/topic"));

    // On main, a plain push; the other clone's pull fast-forwards to it.
    inMine({ QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main") });
    commitInMine(QStringLiteral("b.txt"));
    // Read again after the switch and the commit: the earlier snapshot still describes topic.
    awaitTask(GitCommands::push(QStringLiteral("origin"), *GitRepositorySnapshot::read(mine)));
    awaitTask(GitCommands::pull(*GitRepositorySnapshot::read(theirs)));
    EXPECT_EQ(tree.read(QStringLiteral("theirs/b.txt")), QByteArray("b.txt"));

    // Fetch prunes the branch deleted there.
    seed.git(
        inBare + QStringList { QStringLiteral("branch"), QStringLiteral("-D"), QStringLiteral("old") }, false, bare);
    awaitTask(GitCommands::fetch(QStringLiteral("origin"), *GitRepositorySnapshot::read(theirs)));
    // Here execute is used for its exit code, since a failure is the expected result: rev-parse
    // --verify exits with non-zero for a missing reference.
    EXPECT_NE(
        GitCommands::execute({ QStringLiteral("-C"), theirs, QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                 QStringLiteral("-q"), QStringLiteral("refs/remotes/origin/old") })
            .exitCode,
        0);
    // topic still exists on the server, so its tracking reference must stay; pruning takes only
    // what is gone there.
    EXPECT_EQ(
        GitCommands::execute({ QStringLiteral("-C"), theirs, QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                 QStringLiteral("-q"), QStringLiteral("refs/remotes/origin/topic") })
            .exitCode,
        0);
}
