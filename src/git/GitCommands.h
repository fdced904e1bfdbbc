#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include "git/GitFileChange.h"
#include "git/GitRecords.h"
#include "git/GitRepositorySnapshot.h"

#include <QCoroTask>

#include <functional>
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
    // `input` is written to git's standard input (none: the null device). Throws AppError when git
    // cannot be started.
    static Outcome execute(const QStringList &arguments, Caller caller = Caller::User,
        const QList<GitConfigOverride> &overrides = {}, const std::optional<QByteArray> &input = std::nullopt);

    // As execute(), and throws GitCommandError when git exits with a non-zero status. The output of
    // a successful run is returned untrimmed.
    static QString run(const QStringList &arguments, Caller caller = Caller::User,
        const QList<GitConfigOverride> &overrides = {}, const std::optional<QByteArray> &input = std::nullopt);
    // As execute() and run(), the output decoded as path texts (NativeNames::decode): git writes
    // paths as the file system's bytes, and a folder's name need not be UTF-8.
    static Outcome executeForPaths(const QStringList &arguments, Caller caller = Caller::User);
    static QString runForPaths(const QStringList &arguments, Caller caller = Caller::User);
    // As run(), the output handed undecoded to `read` piece by piece as git writes it, so that a
    // long output is parsed while git still runs. A failure's message is the output's last 16 KiB.
    static void runReadingOutput(const QStringList &arguments, Caller caller, const QList<GitConfigOverride> &overrides,
        const std::function<void(QByteArrayView)> &read);

    // run() on the thread pool; the caller's thread never waits on git.
    static QCoro::Task<QString> runInBackground(const QStringList &arguments);
    // An automatic read on the thread pool, with the contentCommandOverrides() of `folder`: what the
    // application reads on its own never starts a program the repository names.
    static QCoro::Task<QString> readInBackground(const QStringList &arguments, const QString &folder);

    // The commands of the git window. Each runs its git commands one after another on the thread
    // pool and throws what they throw; validation failures are GitCommandError before any git runs.
    // Those working in a repository take the caller's snapshot for its root. Paths reach git
    // NUL-separated on standard input and literal, so no number of paths is too many for one run
    // and no name works as a pattern. Remote names and URLs follow "--": a configuration may name a
    // remote "-x". The reads (lists and diff) are automatic reads: they start nothing the
    // repository names.

    // "-C", `rootPath` and `arguments`.
    static QStringList gitArgumentsIn(const QString &rootPath, const QStringList &arguments);
    // A command the user chose, run in the repository at `rootPath` on the thread pool; its output
    // is dropped.
    static QCoro::Task<> runIn(const QString &rootPath, const QStringList &arguments);
    // As runIn(), for a command that records a commit (a commit, a merge): when it fails and git
    // knows no name or email to record it under, the failure says what git needs and how to give it,
    // in place of git's own advice.
    static QCoro::Task<> recordIn(const QString &rootPath, const QStringList &arguments);

    // Each change's path, then a rename's original path, first occurrences only.
    static QStringList uniqueChangePaths(const QList<GitFileChange> &changes);
    // Stages the changes with work-tree edits (untracked ones included); none runs no git.
    static QCoro::Task<> stage(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot);
    // Unstages the staged changes, both paths of a rename; before the first commit the paths only
    // leave the index.
    static QCoro::Task<> unstage(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot);
    // The work-tree diff of the change, else the staged one for a staged change, else a fixed text.
    static QCoro::Task<QString> diff(const GitFileChange &change, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> commit(const QString &message, const GitRepositorySnapshot &snapshot);
    // Puts the index's version back for tracked changes with work-tree edits, then removes the
    // untracked items for good, in order (see GitUntrackedRemoval.h). A failing restore removes
    // nothing; a failing removal keeps those after it.
    static QCoro::Task<> discard(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> initializeRepository(const QString &folderPath);
    // `source` trimmed; a blank one is refused. `destinationPath` is absolute.
    static QCoro::Task<> clone(const QString &source, const QString &destinationPath);
    static QCoro::Task<> abortOperation(GitRepositoryOperation operation, const GitRepositorySnapshot &snapshot);

    static QCoro::Task<QList<GitBranch>> listBranches(const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> switchBranch(const QString &name, const GitRepositorySnapshot &snapshot);
    // `name` trimmed; a blank one is refused.
    static QCoro::Task<> createBranch(const QString &name, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> deleteBranch(const QString &name, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> mergeBranch(const QString &name, const GitRepositorySnapshot &snapshot);
    // The newest `limit` commits (at least one), newest first.
    static QCoro::Task<QList<GitCommit>> loadHistory(const GitRepositorySnapshot &snapshot, int limit);
    static QCoro::Task<QList<GitStash>> listStashes(const GitRepositorySnapshot &snapshot);
    // Untracked files included; a blank `message` leaves git's own description.
    static QCoro::Task<> pushStash(const QString &message, const GitRepositorySnapshot &snapshot);
    // Apply and drop act only while the stash's reference still names its commit: a stash pushed or
    // dropped from outside since the list was read shifts the positions, and then nothing is run
    // and the failure says so. Apply goes by the commit; drop, which git takes only by position,
    // right after the check.
    static QCoro::Task<> applyStash(const GitStash &stash, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> dropStash(const GitStash &stash, const GitRepositorySnapshot &snapshot);
    // Fails as a whole when a remote's fetch URL cannot be read; an unreadable push URL is none.
    static QCoro::Task<QList<GitRemote>> listRemotes(const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> addRemote(const QString &name, const QString &url, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> removeRemote(const GitRemote &remote, const GitRepositorySnapshot &snapshot);
    static QCoro::Task<> setRemoteURL(
        const GitRemote &remote, const QString &url, const GitRepositorySnapshot &snapshot);
    // Prunes remote-tracking branches gone from the remote.
    static QCoro::Task<> fetch(const QString &remoteName, const GitRepositorySnapshot &snapshot);
    // Fast-forward only.
    static QCoro::Task<> pull(const GitRepositorySnapshot &snapshot);
    // To the upstream; without one, publishes the snapshot's branch on `remoteName` and records it.
    static QCoro::Task<> push(const QString &remoteName, const GitRepositorySnapshot &snapshot);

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

private:
    // Throws GitCommandError unless `stash.reference` names `stash.hash` now. Blocking.
    static void requireStashInPlace(const GitStash &stash, const QString &rootPath);

    struct ByteOutcome {
        int exitCode = 0;
        QByteArray output;
    };
    // As execute(), the output undecoded; with a `read`, each piece goes to it as it comes and only
    // the output's end is kept.
    static ByteOutcome executeForBytes(const QStringList &arguments, Caller caller,
        const QList<GitConfigOverride> &overrides, const std::optional<QByteArray> &input,
        const std::function<void(QByteArrayView)> &read = {});
};

// `text` without its one trailing line break, if it has one; git's path output keeps every other
// character, as a folder name may end in white space.
QString withoutTrailingNewline(const QString &text);
