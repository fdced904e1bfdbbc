/*
 * Checks how the names of git filter drivers are found and turned into configuration overrides.
 * GitFilterDrivers::declaredIn works on one configuration text and declaredFor on the files that
 * apply to a folder. Both answer with an empty optional when the configuration cannot be followed
 * for certain, which is not the same as an empty list. GitCommands::contentCommandOverrides has to
 * produce overrides in either case, so the tests drive it over repositories where declaredFor
 * succeeds and over one where it gives up.
 */
#include "GitRepositoryFixture.h"

#include "git/GitCommands.h"
#include "git/GitFilterDrivers.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each driver is counted by its ".clean" key, so its other overrides do not repeat the name.
// "filter.lfs.clean" loses the 7 characters of "filter." and then the 6 of ".clean", leaving
// "lfs"; a name with dots in it survives whole. A key that ends in ".clean" is taken to start with
// "filter." without a check.
QStringList driversOf(const QList<GitConfigOverride> &overrides)
{
    QStringList drivers;
    for (const GitConfigOverride &override : overrides) {
        if (override.key.endsWith(QLatin1String(".clean")))
            drivers << override.key.mid(7).chopped(6);
    }
    return drivers;
}

} // namespace

TEST(GitFilterDrivers, ReadsEverySpellingOfAFilterSectionAndGivesUpOnIncludes)
{
    // An expected empty list means the text surely declares no driver; std::nullopt means nobody
    // can tell. A quoted name keeps its case and loses its backslash escapes, the dotted form
    // comes out in lower case, and a repeated name is listed once, where it first appeared. One
    // refused header makes the whole text unclear, even after a header that names a driver.
    const struct {
        const char *text;
        std::optional<QStringList> expected;
    } cases[] = {
        { "[filter \"lfs\"]\n\tclean = git-lfs clean -- %f\n", QStringList { "lfs" } },
        { "[Filter \"Trap\"]\n", QStringList { "Trap" } },
        { "[filter.Legacy]\n", QStringList { "legacy" } },
        { "[core]\n[user] [filter \"same line\"] clean = x\n", QStringList { "same line" } },
        { "  \t[filter \"q\\\"uote\\\\\"]\n", QStringList { "q\"uote\\" } },
        { "\xEF\xBB\xBF[filter \"bom\"]\r\n[filter \"crlf\"]\r\n", QStringList { "bom", "crlf" } },
        { "[filter \"a\"]\n[filter \"b\"]\n[filter \"a\"]\n", QStringList { "a", "b" } },
        // Not headers: a value, a comment, a section without a driver name.
        { "[user]\n\tname = [filter \"no\"]\n# [filter \"no\"]\n; [filter \"no\"]\n[filter]\n", QStringList {} },
        { "", QStringList {} },
        // An include could name any file; a header git would refuse leaves the text unclear.
        { "[include]\n\tpath = other\n", std::nullopt },
        { "[includeIf \"gitdir:~/work/\"]\n\tpath = other\n", std::nullopt },
        { "[filter \"open\n", std::nullopt },
        { "[filter \"x\" ]\n", std::nullopt },
        { "[filter\t\"x\"]\n[bad name]\n", std::nullopt },
    };
    for (const auto &test : cases)
        EXPECT_EQ(GitFilterDrivers::declaredIn(QByteArray(test.text)), test.expected) << test.text;
}

TEST(GitFilterDrivers, ReadsTheUserFilesAndEveryRepositoryOnTheWayUp)
{
    // Four places each declare one driver of their own, so a missing name tells which file was not
    // read: the user's file, the repository around the work tree, the work tree's own folder, and
    // the repository it is linked to.
    GitRepositoryFixture outer(QStringLiteral("outer"));
    outer.git({ QStringLiteral("config"), QStringLiteral("filter.outer.clean"), QStringLiteral("x") });
    // A linked work tree nested inside: its own git folder, and the repository it belongs to.
    GitRepositoryFixture origin(QStringLiteral("origin"));
    origin.write(QStringLiteral("f.txt"), "f");
    // The linked work tree is checked out from a commit, so the origin needs one first.
    origin.commitAll(QStringLiteral("first"));
    origin.git({ QStringLiteral("config"), QStringLiteral("filter.shared.clean"), QStringLiteral("x") });
    const QString linked = outer.path(QStringLiteral("linked"));
    origin.git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), linked });
    // Git names this folder after the last part of the work tree's path, hence "linked". Git reads
    // config.worktree only with extensions.worktreeConfig on; this test does not set it and still
    // expects the name "own".
    QFile worktreeConfig(origin.path(QStringLiteral(".git/worktrees/linked/config.worktree")));
    ASSERT_TRUE(worktreeConfig.open(QIODevice::WriteOnly));
    worktreeConfig.write("[filter \"own\"]\n\tclean = x\n");
    worktreeConfig.close();

    const QString userFile = QDir::homePath() + QStringLiteral("/.gitconfig");
    // This replaces the .gitconfig of the current home folder and deletes it later, so the home
    // must be one that belongs to the tests.
    QFile user(userFile);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("[filter.user]\n\tclean = x\n");
    user.close();

    // Neither "deeper" nor "missing" exists: the way up has to start from a path that is not on
    // disk.
    const auto drivers = GitFilterDrivers::declaredFor(linked + QStringLiteral("/deeper/missing"));
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the file to the tests that follow.
    QFile::remove(userFile);
    ASSERT_TRUE(drivers.has_value());
    for (const char *name : { "user", "outer", "own", "shared" })
        EXPECT_TRUE(drivers->contains(QLatin1String(name))) << name << ": " << drivers->join(' ').toStdString();

    // What cannot be followed for certain is left to git.
    {
        // Git hands settings given with -c to its child processes in this variable. Its presence
        // makes the answer unclear; the driver it names is not picked out.
        const ScopedVariable parameters("GIT_CONFIG_PARAMETERS", "'filter.env.clean'='x'");
        EXPECT_FALSE(GitFilterDrivers::declaredFor(outer.root()).has_value());
    }
    TempTree tree;
    // A .git file should hold a "gitdir:" line. This one does not, and it is met one level above
    // the folder asked about.
    tree.writeFile(QStringLiteral("broken/.git"), "not a git file\n");
    EXPECT_FALSE(GitFilterDrivers::declaredFor(tree.makeFolder(QStringLiteral("broken/sub"))).has_value());
}

// A work tree whose folder name is not UTF-8 is read by its bytes: its own filters are known, so
// no read of its files can start them.
TEST(GitFilterDrivers, AWorkTreeWhoseFolderIsNotUTF8DeclaresItsOwnFilters)
{
    // The byte 0xFF occurs nowhere in valid UTF-8, so the lookup finds the folder only if the
    // decoded name is turned back into the same bytes.
    GitRepositoryFixture repository(NativeNames::decode("odd-\xff"));
    repository.git({ QStringLiteral("config"), QStringLiteral("filter.odd.clean"), QStringLiteral("x") });
    repository.write(QStringLiteral("sub/file.txt"), "f");
    for (const QString &folder : { repository.root(), repository.path(QStringLiteral("sub")) }) {
        const auto drivers = GitFilterDrivers::declaredFor(folder);
        ASSERT_TRUE(drivers.has_value());
        EXPECT_TRUE(drivers->contains(QStringLiteral("odd"))) << drivers->join(' ').toStdString();
        EXPECT_TRUE(driversOf(GitCommands::contentCommandOverrides(folder)).contains(QStringLiteral("odd")));
    }
}

TEST(GitFilterDrivers, OverridesFallBackToGitWhenTheFilesAreUnclear)
{
    GitRepositoryFixture repository;
    repository.write(QStringLiteral("more.inc"), "[filter \"included\"]\n\tclean = x\n");
    // The included file declares a driver that the repository's own configuration does not show,
    // so a list built from that configuration alone would miss it.
    repository.git(
        { QStringLiteral("config"), QStringLiteral("include.path"), repository.path(QStringLiteral("more.inc")) });
    repository.git({ QStringLiteral("config"), QStringLiteral("filter.direct.smudge"), QStringLiteral("x") });
    // Guards the premise: if the files were clear here, the checks below would not exercise the
    // fallback.
    ASSERT_FALSE(GitFilterDrivers::declaredFor(repository.root()).has_value());
    // "direct" is declared with a smudge command alone, yet it is looked for by its clean key: a
    // driver gets all its overrides whichever of its settings was declared.
    const QStringList asked = driversOf(GitCommands::contentCommandOverrides(repository.root()));
    EXPECT_TRUE(asked.contains(QLatin1String("included"))) << asked.join(' ').toStdString();
    EXPECT_TRUE(asked.contains(QLatin1String("direct"))) << asked.join(' ').toStdString();

    // Read from the files, each driver gets the same four overrides (the machine's own
    // configuration may add drivers of its own).
    GitRepositoryFixture plain(QStringLiteral("plain"));
    plain.git({ QStringLiteral("config"), QStringLiteral("filter.direct.smudge"), QStringLiteral("x") });
    const QList<GitConfigOverride> overrides = GitCommands::contentCommandOverrides(plain.root());
    const qsizetype at = overrides.indexOf(GitConfigOverride { QStringLiteral("filter.direct.clean"), QString() });
    // indexOf gives -1 for a missing entry. This check and the next keep at + 1 to at + 3 inside
    // the list.
    ASSERT_GE(at, 0);
    ASSERT_LE(at + 4, overrides.size());
    EXPECT_EQ(overrides[at + 1], (GitConfigOverride { QStringLiteral("filter.direct.smudge"), QString() }));
    EXPECT_EQ(overrides[at + 2], (GitConfigOverride { QStringLiteral("filter.direct.process"), QString() }));
    // Git treats a required filter that does nothing as an error, so blanking the commands has to
    // go together with required set to false.
    EXPECT_EQ(
        overrides[at + 3], (GitConfigOverride { QStringLiteral("filter.direct.required"), QStringLiteral("false") }));
}
