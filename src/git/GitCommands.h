#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// One configuration value forced onto a single git run, above every configuration file.
struct GitConfigOverride {
    QString key;
    QString value;
    bool operator==(const GitConfigOverride &) const = default;
};

// Runs /usr/bin/git as a child process with an argument list (never a shell): standard input on
// the null device, standard output and error in one pipe, no controlling terminal and
// GIT_TERMINAL_PROMPT=0, so a credential prompt can never hang a run. Stateless; each call owns its
// process. Blocking calls belong on worker threads only.
//
// Reads the application makes on its own (badges, snapshots) use `Caller::Automatic`: they add
// GIT_OPTIONAL_LOCKS=0 (no index refresh written behind the user's back) and turn off
// core.fsmonitor; callers that may make git read file contents also pass the overrides of
// `contentCommandOverrides`, so nothing the repository's configuration names is ever started.
class GitCommands {
    Q_DECLARE_TR_FUNCTIONS(GitCommands)

public:
    enum class Caller { User, Automatic };

    struct Outcome {
        int exitCode = 0;
        QString output;
    };

    static QString executable();

    // Runs git to its end and reports its exit code and output (UTF-8, invalid bytes replaced).
    // Throws AppError when git cannot be started.
    static Outcome execute(
        const QStringList &arguments, Caller caller = Caller::User, const QList<GitConfigOverride> &overrides = {});

    // As execute(), and throws GitCommandError when git exits with a non-zero status. The output of
    // a successful run is returned untrimmed.
    static QString run(
        const QStringList &arguments, Caller caller = Caller::User, const QList<GitConfigOverride> &overrides = {});

    // run() on the thread pool; the caller's thread never waits on git.
    static QCoro::Task<QString> runInBackground(const QStringList &arguments);

    // Where git keeps `name` of the git directory of the work tree at `rootPath` (an absolute,
    // cleaned path), or none when git cannot say. Blocking; an automatic read.
    static std::optional<QString> gitPath(const QString &name, const QString &rootPath);
    // gitPath() of several names, asked in one run when git's answer can be split unambiguously.
    static QList<std::optional<QString>> gitPaths(const QStringList &names, const QString &rootPath);

    // Overrides that blank every clean, smudge and process filter command known to the
    // configuration of the repository at `folder`, and make those filters optional. Blocking: the
    // configuration files are read directly (see GitFilterDrivers.h), and only when they cannot be
    // read with certainty is `git config` asked (an automatic read). Throws when git cannot list the
    // configuration either, because then nothing is known about what a content read would start.
    static QList<GitConfigOverride> contentCommandOverrides(const QString &folder);
    // The filter drivers `git config` lists for `folder`; throws as above.
    static QStringList configuredFilterDrivers(const QString &folder);
};

// `text` without its one trailing line break, if it has one; git's path output keeps every other
// character, as a folder name may end in white space.
QString withoutTrailingNewline(const QString &text);
