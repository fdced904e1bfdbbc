#include "git/GitRepositorySnapshot.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "git/GitPorcelainStatus.h"
#include "pane/DetachedTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <future>

namespace {

using Caller = GitCommands::Caller;

// Whether `path` lies strictly inside `folder` (both cleaned, absolute).
bool isInside(const QString &path, const QString &folder)
{
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QChar(u'/'));
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path[folder.size()] == QChar(u'/');
}

// The part of `path` below `folder`; `path` must lie inside it.
QString relativeInside(const QString &path, const QString &folder)
{
    return path.mid(folder == QLatin1String("/") ? 1 : folder.size() + 1);
}

QString joined(const QString &folder, const QString &relative)
{
    return folder == QLatin1String("/") ? folder + relative : folder + QChar(u'/') + relative;
}

std::optional<QString> tryRun(const QStringList &arguments)
{
    try {
        return GitCommands::run(arguments, Caller::Automatic);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// A single-line answer of git (a path or a name), or none when git failed or printed nothing.
std::optional<QString> lineOf(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    QString line = withoutTrailingNewline(*output);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

struct HeadState {
    QString branch;
    std::optional<QString> upstream;
    int aheadCount = 0;
    int behindCount = 0;
    std::optional<GitRepositoryOperation> operation;
};

HeadState readHeadState(const QString &root)
{
    const QString dashC = QStringLiteral("-C");
    HeadState state;
    // An unborn branch still has a symbolic name; without a commit it is shown as "No commits".
    const auto symbolic = lineOf(
        tryRun({ dashC, root, QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("HEAD") }));
    const auto commit = lineOf(
        tryRun({ dashC, root, QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD") }));
    if (!commit)
        state.branch = QCoreApplication::translate("GitRepositorySnapshot", "No commits");
    else
        state.branch = symbolic ? *symbolic : *commit;

    state.upstream = lineOf(tryRun({ dashC, root, QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"),
        QStringLiteral("--symbolic-full-name"), QStringLiteral("@{upstream}") }));
    if (state.upstream) {
        // git prints the upstream-only count first, then the HEAD-only count.
        const auto counts = tryRun({ dashC, root, QStringLiteral("rev-list"), QStringLiteral("--left-right"),
            QStringLiteral("--count"), QStringLiteral("@{upstream}...HEAD") });
        if (counts) {
            QList<int> numbers;
            static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
            for (const QString &piece : counts->split(whiteSpace, Qt::SkipEmptyParts)) {
                bool isNumber = false;
                const int value = piece.toInt(&isNumber);
                if (isNumber)
                    numbers.append(value);
            }
            state.behindCount = numbers.value(0, 0);
            state.aheadCount = numbers.value(1, 0);
        }
    }
    state.operation = GitRepositorySnapshot::operationInProgress(root);
    return state;
}

// How items spelled through the folder the caller gave reach the canonical root. Prefers the root
// in the caller's spelling (every item of the work tree then answers); when a link inside the work
// tree makes that impossible, the folder itself.
std::optional<GitRepositorySnapshot::PathAlias> aliasFor(const QString &folder, const QString &rootPath)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFolder == folder)
        return std::nullopt;
    if (canonicalFolder == rootPath)
        return GitRepositorySnapshot::PathAlias { folder, rootPath };
    if (isInside(canonicalFolder, rootPath)) {
        const QString relative = relativeInside(canonicalFolder, rootPath);
        if (isInside(folder, QStringLiteral("/")) && folder.endsWith(QChar(u'/') + relative)) {
            QString spelledRoot = folder.chopped(relative.size() + 1);
            if (spelledRoot.isEmpty())
                spelledRoot = QStringLiteral("/");
            if (spelledRoot != rootPath && QFileInfo(spelledRoot).canonicalFilePath() == rootPath)
                return GitRepositorySnapshot::PathAlias { spelledRoot, rootPath };
        }
    }
    return GitRepositorySnapshot::PathAlias { folder, canonicalFolder };
}

} // namespace

GitRepositorySnapshot::GitRepositorySnapshot(QUrl rootURL, QString branch, QList<GitFileChange> changes,
    std::optional<QString> upstream, int aheadCount, int behindCount, std::optional<GitRepositoryOperation> operation,
    std::optional<PathAlias> alias)
    : m_rootURL(std::move(rootURL))
    , m_branch(std::move(branch))
    , m_changes(std::move(changes))
    , m_upstream(std::move(upstream))
    , m_aheadCount(aheadCount)
    , m_behindCount(behindCount)
    , m_operation(operation)
    , m_rootPath(QDir::cleanPath(m_rootURL.toLocalFile()))
    , m_alias(std::move(alias))
{
    m_changesByPath.reserve(m_changes.size());
    for (const GitFileChange &change : std::as_const(m_changes))
        m_changesByPath.insert(change.path, change);
    for (const GitFileChange &change : std::as_const(m_changes)) {
        QString folder = change.path;
        for (qsizetype slash = folder.lastIndexOf(QChar(u'/')); slash > 0; slash = folder.lastIndexOf(QChar(u'/'))) {
            folder.truncate(slash);
            if (m_changesByParentDirectory.contains(folder))
                break;
            m_changesByParentDirectory.insert(folder, change);
        }
    }
}

QCoro::Task<std::optional<GitRepositorySnapshot>> GitRepositorySnapshot::load(const QUrl &folder)
{
    return awaitDetached(
        [local = folder.isLocalFile(), path = folder.toLocalFile()] { return local ? read(path) : std::nullopt; });
}

std::optional<GitRepositorySnapshot> GitRepositorySnapshot::read(const QString &folderPath)
{
    // Each git start costs milliseconds, so the long status run starts at once, beside the query
    // for the top level and the small queries about HEAD. Porcelain status paths are relative to
    // the root from any folder of the work tree.
    const QString folder = QDir::cleanPath(folderPath);
    std::future<QString> status = std::async(std::launch::async, [folder] {
        // Dirty submodules are not asked about: that would start git inside them under their own
        // configuration. A submodule at another commit still shows as changed.
        return GitCommands::run(
            { QStringLiteral("-C"), folder, QStringLiteral("status"), QStringLiteral("--porcelain=v1"),
                QStringLiteral("-z"), QStringLiteral("--untracked-files=all"),
                QStringLiteral("--ignore-submodules=dirty") },
            Caller::Automatic, GitCommands::contentCommandOverrides(folder));
    });
    const auto topLevel = lineOf(
        tryRun({ QStringLiteral("-C"), folder, QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel") }));
    if (!topLevel)
        return std::nullopt; // the status run fails too; its error means nothing here
    const QString rootPath = QDir::cleanPath(*topLevel);
    HeadState state = readHeadState(rootPath);
    QList<GitFileChange> changes = parsePorcelainStatus(status.get());
    return GitRepositorySnapshot(QUrl::fromLocalFile(rootPath), std::move(state.branch), std::move(changes),
        std::move(state.upstream), state.aheadCount, state.behindCount, state.operation, aliasFor(folder, rootPath));
}

std::optional<GitRepositoryOperation> GitRepositorySnapshot::operationInProgress(const QString &rootPath)
{
    static const QStringList names = { QStringLiteral("MERGE_HEAD"), QStringLiteral("rebase-merge"),
        QStringLiteral("rebase-apply"), QStringLiteral("CHERRY_PICK_HEAD") };
    static const GitRepositoryOperation operations[] = { GitRepositoryOperation::merge, GitRepositoryOperation::rebase,
        GitRepositoryOperation::rebase, GitRepositoryOperation::cherryPick };
    const QList<std::optional<QString>> locations = GitCommands::gitPaths(names, rootPath);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!locations[i])
            continue;
        const QFileInfo marker(*locations[i]);
        if (marker.exists() || marker.isSymLink())
            return operations[i];
    }
    return std::nullopt;
}

bool GitRepositorySnapshot::hasStagedChanges() const
{
    return std::any_of(m_changes.cbegin(), m_changes.cend(), [](const GitFileChange &c) { return c.isStaged(); });
}

QList<GitFileChange> GitRepositorySnapshot::conflictedChanges() const
{
    QList<GitFileChange> conflicted;
    for (const GitFileChange &change : m_changes) {
        if (change.isConflicted())
            conflicted.append(change);
    }
    return conflicted;
}

std::optional<GitFileChange> GitRepositorySnapshot::changeForURL(const QUrl &itemURL) const
{
    if (!itemURL.isLocalFile())
        return std::nullopt;
    return changeForPath(itemURL.toLocalFile());
}

std::optional<GitFileChange> GitRepositorySnapshot::changeForPath(const QString &itemPath) const
{
    QString path = QDir::cleanPath(itemPath);
    if (m_alias) {
        if (path == m_alias->from)
            path = m_alias->to;
        else if (isInside(path, m_alias->from))
            path = joined(m_alias->to, relativeInside(path, m_alias->from));
    }
    if (path == m_rootPath) {
        if (m_changes.isEmpty())
            return std::nullopt;
        return m_changes.first();
    }
    if (!isInside(path, m_rootPath))
        return std::nullopt;
    const QString relative = relativeInside(path, m_rootPath);
    if (const auto own = m_changesByPath.constFind(relative); own != m_changesByPath.cend())
        return *own;
    if (const auto beneath = m_changesByParentDirectory.constFind(relative);
        beneath != m_changesByParentDirectory.cend())
        return *beneath;
    return std::nullopt;
}
