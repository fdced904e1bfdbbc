#include "GitRepositoryFixture.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "git/GitRepositorySnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString errorOf(const QStringList &arguments)
{
    try {
        GitCommands::run(arguments);
    } catch (const GitCommandError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// What a shell alias run by git sees of its environment: the variables, and whether git leads a
// session of its own (no controlling terminal to prompt on).
QString probe(GitCommands::Caller caller)
{
    const QString alias = QStringLiteral("alias.probe=!echo \"prompt=$GIT_TERMINAL_PROMPT locks=$GIT_OPTIONAL_LOCKS "
                                         "fsmonitor=$(git config core.fsmonitor)\"; "
                                         "echo \"$PPID $(cut -d' ' -f6 /proc/$PPID/stat)\"");
    return GitCommands::run({ QStringLiteral("-c"), alias, QStringLiteral("probe") }, caller);
}

} // namespace

TEST(GitCommands, SuccessReturnsOutputUntrimmed)
{
    GitRepositoryFixture repository(QStringLiteral("ends in space "));
    const QString output = GitCommands::run(
        { QStringLiteral("-C"), repository.root(), QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel") });
    EXPECT_EQ(output, repository.root() + QLatin1Char('\n'));
    EXPECT_EQ(withoutTrailingNewline(output), repository.root());
    EXPECT_EQ(withoutTrailingNewline(QStringLiteral("a \n\n")), QStringLiteral("a \n"));
}

TEST(GitCommands, FailureCarriesGitsTrimmedTextOrAGenericMessage)
{
    TempTree tree;
    const QString notARepository = tree.makeFolder(QStringLiteral("plain"));
    const QString message
        = errorOf({ QStringLiteral("-C"), notARepository, QStringLiteral("status"), QStringLiteral("--porcelain") });
    EXPECT_TRUE(message.startsWith(QLatin1String("fatal: not a git repository"))) << message.toStdString();
    EXPECT_EQ(message, message.trimmed());

    // `config --get` of a missing key exits 1 and prints nothing.
    EXPECT_EQ(errorOf({ QStringLiteral("-C"), notARepository, QStringLiteral("config"), QStringLiteral("--get"),
                  QStringLiteral("corvalent.missing") }),
        QStringLiteral("Git command failed."));
    // A git killed by a signal has no exit status, and has not succeeded.
    EXPECT_EQ(errorOf({ QStringLiteral("-c"), QStringLiteral("alias.die=!kill -KILL $PPID"), QStringLiteral("die") }),
        QStringLiteral("Git command failed."));
}

TEST(GitCommands, NeverPromptsAndAutomaticReadsTakeNoLocksAndNoMonitor)
{
    const QString user = probe(GitCommands::Caller::User);
    EXPECT_TRUE(user.startsWith(QLatin1String("prompt=0 locks= "))) << user.toStdString();
    const QString automatic = probe(GitCommands::Caller::Automatic);
    EXPECT_TRUE(automatic.startsWith(QLatin1String("prompt=0 locks=0 fsmonitor=false"))) << automatic.toStdString();

    // git leads its own session: no controlling terminal it or ssh could open to ask.
    const QStringList session = automatic.section(QLatin1Char('\n'), 1, 1).split(QLatin1Char(' '));
    ASSERT_EQ(session.size(), 2) << automatic.toStdString();
    EXPECT_EQ(session[0], session[1]);
}

TEST(GitCommands, GitGetsTheEnvironmentByteForByteWithItsOwnVariablesInPlace)
{
    // A value that is not UTF-8 arrives unchanged; a variable the runner sets replaces the user's.
    qputenv("CORVALENT_RAW_PROBE", QByteArray("\xff\xfe caf\xc3\xa9"));
    qputenv("GIT_TERMINAL_PROMPT", "1");
    const QString alias = QStringLiteral("alias.raw=!printf %s \"$CORVALENT_RAW_PROBE\" | od -An -tx1; "
                                         "env | grep -c '^GIT_TERMINAL_PROMPT='; echo \"$GIT_TERMINAL_PROMPT\"");
    const QString output = GitCommands::run({ QStringLiteral("-c"), alias, QStringLiteral("raw") });
    qunsetenv("CORVALENT_RAW_PROBE");
    qunsetenv("GIT_TERMINAL_PROMPT");
    EXPECT_EQ(output.simplified(), QStringLiteral("ff fe 20 63 61 66 c3 a9 1 0"));
}

TEST(GitCommands, BackgroundRunGivesTheOutputAndRethrowsGitsError)
{
    GitRepositoryFixture repository;
    EXPECT_EQ(withoutTrailingNewline(awaitTask(GitCommands::runInBackground({ QStringLiteral("-C"), repository.root(),
                  QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel") }))),
        repository.root());
    EXPECT_THROW(awaitTask(GitCommands::runInBackground({ QStringLiteral("-C"), repository.root(),
                     QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("no-such-ref") })),
        GitCommandError);
}

TEST(GitCommands, GitPathResolvesInsideTheGitFolder)
{
    GitRepositoryFixture repository;
    EXPECT_EQ(GitCommands::gitPath(QStringLiteral("MERGE_HEAD"), repository.root()),
        repository.root() + QStringLiteral("/.git/MERGE_HEAD"));

    // A linked work tree keeps its state in its own git folder, given as an absolute path.
    repository.write(QStringLiteral("f.txt"), "x");
    repository.commitAll(QStringLiteral("first"));
    const QString linked = repository.tree().path(QStringLiteral("linked"));
    repository.git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), linked });
    EXPECT_EQ(GitCommands::gitPath(QStringLiteral("MERGE_HEAD"), linked),
        repository.root() + QStringLiteral("/.git/worktrees/linked/MERGE_HEAD"));

    // Several names at once; a line break in that folder's path splits each answer over two lines.
    GitRepositoryFixture broken(QStringLiteral("line\nbreak"));
    broken.write(QStringLiteral("f.txt"), "x");
    broken.commitAll(QStringLiteral("first"));
    const QString other = broken.tree().path(QStringLiteral("other"));
    broken.git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), other });
    const QString gitFolder = broken.root() + QStringLiteral("/.git/worktrees/other/");
    EXPECT_EQ(GitCommands::gitPaths({ QStringLiteral("MERGE_HEAD"), QStringLiteral("rebase-merge") }, other),
        (QList<std::optional<QString>> {
            gitFolder + QStringLiteral("MERGE_HEAD"), gitFolder + QStringLiteral("rebase-merge") }));
}

// A work tree whose own configuration names commands that would leave marker files behind: the
// file system monitor, a clean/smudge/process filter, a textconv, a diff command and an external
// diff. Automatic reads must start none of them, however the filter is declared: as `git config`
// writes it, in the old dotted header form, or in a file the configuration includes.
TEST(GitCommands, AutomaticReadsRunNothingTheRepositoryConfigurationNames)
{
    enum class Declared { byGitConfig, dottedHeader, included };
    for (const Declared declared : { Declared::byGitConfig, Declared::dottedHeader, Declared::included }) {
        SCOPED_TRACE(int(declared));
        GitRepositoryFixture repository;
        repository.write(QStringLiteral(".gitattributes"), "* filter=trap diff=trap\n");
        repository.write(QStringLiteral("tracked.txt"), "hello\n");
        repository.commitAll(QStringLiteral("first"));
        const QString markers = repository.tree().makeFolder(QStringLiteral("markers"));
        const auto marker
            = [&](const QString &name) { return QStringLiteral("touch '%1/%2'; cat").arg(markers, name); };
        const auto setConfig = [&](const QString &key, const QString &value) {
            repository.git({ QStringLiteral("config"), key, value });
        };
        setConfig(QStringLiteral("core.fsmonitor"), marker(QStringLiteral("fsmonitor")));
        const QString filter = QStringLiteral("\tclean = %1\n\tsmudge = %2\n\tprocess = %3\n\trequired = true\n")
                                   .arg(marker(QStringLiteral("clean")), marker(QStringLiteral("smudge")),
                                       marker(QStringLiteral("process")));
        switch (declared) {
        case Declared::byGitConfig:
            setConfig(QStringLiteral("filter.trap.clean"), marker(QStringLiteral("clean")));
            setConfig(QStringLiteral("filter.trap.smudge"), marker(QStringLiteral("smudge")));
            setConfig(QStringLiteral("filter.trap.process"), marker(QStringLiteral("process")));
            setConfig(QStringLiteral("filter.trap.required"), QStringLiteral("true"));
            break;
        case Declared::dottedHeader: {
            QFile config(repository.path(QStringLiteral(".git/config")));
            ASSERT_TRUE(config.open(QIODevice::Append));
            config.write(("[filter.TRAP]\n" + filter).toUtf8());
            break;
        }
        case Declared::included:
            repository.tree().writeFile(QStringLiteral("trap.inc"), ("[filter \"trap\"]\n" + filter).toUtf8());
            setConfig(QStringLiteral("include.path"), repository.tree().path(QStringLiteral("trap.inc")));
            break;
        }
        setConfig(QStringLiteral("diff.trap.textconv"), marker(QStringLiteral("textconv")));
        setConfig(QStringLiteral("diff.trap.command"), marker(QStringLiteral("diffcommand")));
        setConfig(QStringLiteral("diff.external"), marker(QStringLiteral("external")));
        // Same size, new time and content: git must read the file to tell, which is where filters run.
        repository.write(QStringLiteral("tracked.txt"), "HELLO\n");
        repository.write(QStringLiteral("new.txt"), "new\n");

        const auto snapshot = GitRepositorySnapshot::read(repository.root());
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_TRUE(QDir(markers).isEmpty()) << QDir(markers).entryList(QDir::Files).join(' ').toStdString();
        ASSERT_TRUE(snapshot->changeForPath(repository.path(QStringLiteral("new.txt"))).has_value());
        ASSERT_TRUE(snapshot->changeForPath(repository.path(QStringLiteral("tracked.txt"))).has_value());
        EXPECT_EQ(snapshot->changeForPath(repository.path(QStringLiteral("tracked.txt")))->workTreeStatus, u'M');

        // The fixture is live: the same status without the protections does start them.
        repository.git({ QStringLiteral("status"), QStringLiteral("--porcelain=v1") }, true);
        EXPECT_FALSE(QDir(markers).isEmpty());
    }
}

TEST(GitCommands, InputReachesGitWholeOrIsLeftWhenGitEndsFirst)
{
    GitRepositoryFixture repository;
    // Far more than a pipe holds: written while the output is read.
    QByteArray objects;
    for (int i = 0; i < 200000; ++i)
        objects += "object " + QByteArray::number(i) + '\n';
    const QString hash = GitCommands::run(
        { QStringLiteral("-C"), repository.root(), QStringLiteral("hash-object"), QStringLiteral("--stdin") },
        GitCommands::Caller::User, {}, objects)
                             .trimmed();
    EXPECT_EQ(hash,
        repository
            .git({ QStringLiteral("hash-object"), repository.tree().writeFile(QStringLiteral("objects"), objects) })
            .trimmed());

    // git gives up before it reads a byte: its message, not a broken pipe.
    const GitCommands::Outcome outcome
        = GitCommands::execute({ QStringLiteral("-C"), repository.path(QStringLiteral("missing")),
                                   QStringLiteral("hash-object"), QStringLiteral("--stdin") },
            GitCommands::Caller::User, {}, objects);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.output.contains(QLatin1String("cannot change to"))) << outcome.output.toStdString();
}
