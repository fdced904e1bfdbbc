#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "git/GitUntrackedRemoval.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"

#include <QSet>

namespace {

// "-C" and the root, with every path taken literally: a file named "*.txt" is that file only.
QStringList literalPathsIn(const QString &rootPath)
{
    return { QStringLiteral("-C"), rootPath, QStringLiteral("--literal-pathspecs") };
}

QStringList pathsFromInput()
{
    return { QStringLiteral("--pathspec-from-file=-"), QStringLiteral("--pathspec-file-nul") };
}

QByteArray nulSeparated(const QStringList &paths)
{
    QByteArray bytes;
    for (const QString &path : paths) {
        bytes += NativeNames::encode(path);
        bytes += '\0';
    }
    return bytes;
}

// The paths of `changes` without a rename's original path: git refuses to stage or restore a path
// that is gone from both the index and the work tree.
QStringList currentPaths(const QList<GitFileChange> &changes)
{
    QStringList paths;
    QSet<QString> seen;
    for (const GitFileChange &change : changes) {
        if (!seen.contains(change.path)) {
            seen.insert(change.path);
            paths.append(change.path);
        }
    }
    return paths;
}

QList<GitFileChange> withWorkTreeEdits(const QList<GitFileChange> &changes)
{
    QList<GitFileChange> kept;
    for (const GitFileChange &change : changes) {
        if (change.workTreeStatus != QChar(u' '))
            kept.append(change);
    }
    return kept;
}

} // namespace

QStringList GitCommands::uniqueChangePaths(const QList<GitFileChange> &changes)
{
    QStringList paths;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    };
    for (const GitFileChange &change : changes) {
        add(change.path);
        if (change.originalPath)
            add(*change.originalPath);
    }
    return paths;
}

QCoro::Task<> GitCommands::stage(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot)
{
    QStringList paths = currentPaths(withWorkTreeEdits(changes));
    // Status names an untracked repository inside the work tree with a trailing "/", which
    // update-index would pass over; without it the repository is staged as git add stages it.
    for (QString &path : paths) {
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
    }
    // Not `git add`: it matches every path it walks against every path it was given, so 20,000
    // selected files took seconds. update-index looks each path up. --add takes new files, --remove
    // records deleted ones, --replace lets a file take a folder's place or the other way round; a
    // failing path ends the run before the index is written, as with git add.
    return awaitDetached([paths = std::move(paths), root = snapshot.rootPath()] {
        if (paths.isEmpty())
            return;
        run({ QStringLiteral("-C"), root, QStringLiteral("update-index"), QStringLiteral("--add"),
                QStringLiteral("--remove"), QStringLiteral("--replace"), QStringLiteral("-z"),
                QStringLiteral("--stdin") },
            Caller::User, {}, nulSeparated(paths));
    });
}

QCoro::Task<> GitCommands::unstage(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot)
{
    QList<GitFileChange> staged;
    for (const GitFileChange &change : changes) {
        if (change.isStaged())
            staged.append(change);
    }
    return awaitDetached([paths = uniqueChangePaths(staged), root = snapshot.rootPath()] {
        if (paths.isEmpty())
            return;
        const bool hasHead = execute({ QStringLiteral("-C"), root, QStringLiteral("rev-parse"),
                                         QStringLiteral("--verify"), QStringLiteral("-q"), QStringLiteral("HEAD") })
                                 .exitCode
            == 0;
        // Before the first commit there is no HEAD to restore from: the paths only leave the index,
        // their files stay.
        const QStringList command = hasHead ? QStringList { QStringLiteral("restore"), QStringLiteral("--staged") }
                                            : QStringList { QStringLiteral("rm"), QStringLiteral("--cached"),
                                                  QStringLiteral("-r"), QStringLiteral("--ignore-unmatch") };
        run(literalPathsIn(root) << command << pathsFromInput(), Caller::User, {}, nulSeparated(paths));
    });
}

QCoro::Task<QString> GitCommands::diff(const GitFileChange &change, const GitRepositorySnapshot &snapshot)
{
    return awaitDetached([change, root = snapshot.rootPath()] {
        const QList<GitConfigOverride> overrides = contentCommandOverrides(root);
        const auto diffOf = [&](const QStringList &side) {
            return run(literalPathsIn(root) << QStringLiteral("diff") << side << QStringLiteral("--no-ext-diff")
                                            << QStringLiteral("--no-textconv") << QStringLiteral("--") << change.path,
                Caller::Automatic, overrides);
        };
        QString text = diffOf({});
        if (!text.isEmpty())
            return text;
        if (change.isStaged())
            return diffOf({ QStringLiteral("--cached") });
        return tr("No textual diff is available for this item.");
    });
}

QCoro::Task<> GitCommands::commit(const QString &message, const GitRepositorySnapshot &snapshot)
{
    return recordIn(snapshot.rootPath(), { QStringLiteral("commit"), QStringLiteral("-m"), message });
}

QCoro::Task<> GitCommands::discard(const QList<GitFileChange> &changes, const GitRepositorySnapshot &snapshot)
{
    QList<GitFileChange> tracked;
    QStringList untracked;
    for (const GitFileChange &change : changes) {
        if (change.isUntracked())
            untracked.append(change.path);
        else if (change.workTreeStatus != QChar(u' '))
            tracked.append(change);
    }
    return awaitDetached([paths = currentPaths(tracked), untracked, root = snapshot.rootPath()] {
        if (!paths.isEmpty()) {
            run(literalPathsIn(root) << QStringLiteral("restore") << QStringLiteral("--worktree") << pathsFromInput(),
                Caller::User, {}, nulSeparated(paths));
        }
        for (const QString &path : untracked)
            removeUntrackedItem(root, path);
    });
}

QCoro::Task<> GitCommands::initializeRepository(const QString &folderPath)
{
    return awaitDetached([folderPath] { run({ QStringLiteral("-C"), folderPath, QStringLiteral("init") }); });
}

QCoro::Task<> GitCommands::clone(const QString &source, const QString &destinationPath)
{
    return awaitDetached([source = source.trimmed(), destinationPath] {
        if (source.isEmpty())
            throw GitCommandError(tr("Enter a repository URL or local Git path."));
        run({ QStringLiteral("clone"), QStringLiteral("--"), source, destinationPath });
    });
}

QCoro::Task<> GitCommands::abortOperation(GitRepositoryOperation operation, const GitRepositorySnapshot &snapshot)
{
    QString command;
    switch (operation) {
    case GitRepositoryOperation::merge:
        command = QStringLiteral("merge");
        break;
    case GitRepositoryOperation::rebase:
        command = QStringLiteral("rebase");
        break;
    case GitRepositoryOperation::cherryPick:
        command = QStringLiteral("cherry-pick");
        break;
    }
    return awaitDetached([command, root = snapshot.rootPath()] {
        run({ QStringLiteral("-C"), root, command, QStringLiteral("--abort") });
    });
}
