/*
 * Builds the git arguments for branch, history and stash work and hands them to detached tasks or
 * to the runIn and recordIn helpers. The listing commands ask git for a fixed field layout and
 * pass the output to a parser that must expect the same layout. Commands on an existing stash
 * first check that its position still holds the commit that was listed. The detached tasks capture
 * copies of what they need, so they do not rely on the caller's snapshot staying alive.
 */
#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "platform/DetachedTask.h"

QCoro::Task<QList<GitBranch>> GitCommands::listBranches(const GitRepositorySnapshot &snapshot)
{
    // Each line holds the name, the HEAD marker and the upstream, in that order. The marker is an
    // asterisk for the checked-out branch and a space for others; the upstream is empty for a
    // branch that tracks nothing.
    const QString format = QStringLiteral("--format=%(refname:short)") + QChar(gitUnitSeparator)
        + QStringLiteral("%(HEAD)") + QChar(gitUnitSeparator) + QStringLiteral("%(upstream:short)");
    return awaitDetached([arguments = gitArgumentsIn(snapshot.rootPath(),
                              { QStringLiteral("for-each-ref"), format, QStringLiteral("refs/heads") }),
                             root = snapshot.rootPath()] {
        return parseBranchList(run(arguments, Caller::Automatic, contentCommandOverrides(root)));
    });
}

QCoro::Task<> GitCommands::switchBranch(const QString &name, const GitRepositorySnapshot &snapshot)
{
    // The double dash ends the options, so a name that starts with a dash is not read as a flag.
    return runIn(snapshot.rootPath(), { QStringLiteral("switch"), QStringLiteral("--"), name });
}

QCoro::Task<> GitCommands::createBranch(const QString &name, const GitRepositorySnapshot &snapshot)
{
    return awaitDetached([name = name.trimmed(), root = snapshot.rootPath()] {
        // The capture has already trimmed the name, so one made of blanks is empty here and git is
        // not started.
        if (name.isEmpty())
            throw GitCommandError(tr("Enter a branch name."));
        run(gitArgumentsIn(root, { QStringLiteral("switch"), QStringLiteral("-c"), name }));
    });
}

QCoro::Task<> GitCommands::deleteBranch(const QString &name, const GitRepositorySnapshot &snapshot)
{
    // With the lower-case -d git refuses a branch that is not fully merged; -D would skip that
    // check.
    return runIn(snapshot.rootPath(), { QStringLiteral("branch"), QStringLiteral("-d"), QStringLiteral("--"), name });
}

// Without --no-edit git could open an editor for the merge message and wait for it.
QCoro::Task<> GitCommands::mergeBranch(const QString &name, const GitRepositorySnapshot &snapshot)
{
    return recordIn(
        snapshot.rootPath(), { QStringLiteral("merge"), QStringLiteral("--no-edit"), QStringLiteral("--"), name });
}

// A limit below 1 becomes 1, since git lists nothing for 0 and everything for a negative count.
QCoro::Task<QList<GitCommit>> GitCommands::loadHistory(const GitRepositorySnapshot &snapshot, int limit)
{
    // log.showSignature would start the repository's gpg.program for every signed commit.
    const QStringList arguments = gitArgumentsIn(snapshot.rootPath(),
        { QStringLiteral("log"), QStringLiteral("--no-show-signature"), QStringLiteral("--date=iso-strict"),
            QStringLiteral("--max-count=%1").arg(std::max(limit, 1)),
            QStringLiteral("--pretty=format:%H%x1f%h%x1f%an%x1f%ad%x1f%s%x1e") });
    return awaitDetached([arguments, root = snapshot.rootPath()] {
        return parseHistory(run(arguments, Caller::Automatic, contentCommandOverrides(root)));
    });
}

QCoro::Task<QList<GitStash>> GitCommands::listStashes(const GitRepositorySnapshot &snapshot)
{
    // The hash is read along with the position because positions shift when a stash is pushed or
    // dropped, while the hash stays with its stash.
    const QStringList arguments = gitArgumentsIn(snapshot.rootPath(),
        { QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--no-show-signature"),
            QStringLiteral("--format=%gd%x1f%H%x1f%gs%x1e") });
    return awaitDetached([arguments, root = snapshot.rootPath()] {
        return parseStashList(run(arguments, Caller::Automatic, contentCommandOverrides(root)));
    });
}

QCoro::Task<> GitCommands::pushStash(const QString &message, const GitRepositorySnapshot &snapshot)
{
    QStringList arguments = { QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("--include-untracked") };
    // A blank message adds no -m, which leaves the description to git.
    if (const QString trimmed = message.trimmed(); !trimmed.isEmpty())
        arguments << QStringLiteral("-m") << trimmed;
    return runIn(snapshot.rootPath(), arguments);
}

void GitCommands::requireStashInPlace(const GitStash &stash, const QString &rootPath)
{
    const Outcome outcome = execute(gitArgumentsIn(rootPath,
        { QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"), stash.reference }));
    // Suppose stash@{1} was listed and stash@{0} is then dropped elsewhere: stash@{1} now resolves
    // to another commit or to none, so this throws before the caller changes anything.
    if (stash.hash.isEmpty() || outcome.exitCode != 0 || outcome.output.trimmed() != stash.hash)
        throw GitCommandError(tr("The stashes were changed outside this window, so “%1” is no longer the stash "
                                 "that was shown. Nothing was changed. The list has been reloaded: check it and "
                                 "try again.")
                                  .arg(stash.reference));
}

// The --index option also restores what was staged, where a plain apply may bring it back
// unstaged.
QCoro::Task<> GitCommands::applyStash(const GitStash &stash, const GitRepositorySnapshot &snapshot)
{
    return awaitDetached([stash, root = snapshot.rootPath()] {
        requireStashInPlace(stash, root);
        // By its commit: whatever moves meanwhile, this is the stash the user chose.
        run(gitArgumentsIn(
            root, { QStringLiteral("stash"), QStringLiteral("apply"), QStringLiteral("--index"), stash.hash }));
    });
}

QCoro::Task<> GitCommands::dropStash(const GitStash &stash, const GitRepositorySnapshot &snapshot)
{
    return awaitDetached([stash, root = snapshot.rootPath()] {
        // git drops only by position; the check right before narrows a change from outside to the
        // moment between two git runs.
        requireStashInPlace(stash, root);
        run(gitArgumentsIn(root, { QStringLiteral("stash"), QStringLiteral("drop"), stash.reference }));
    });
}
