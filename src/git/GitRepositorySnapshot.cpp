#include "git/GitRepositorySnapshot.h"

#include "git/GitCommandError.h"
#include "git/GitCommands.h"
#include "git/GitPorcelainStatus.h"
#include "platform/DetachedTask.h"
#include "platform/NativeNames.h"
#include "platform/SymbolicLinks.h"

#include <QCoreApplication>
#include <QDir>

#include <future>
#include <sys/stat.h>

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
        return GitCommands::runForPaths(arguments, Caller::Automatic);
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

// The names in the git folder whose presence tells the operation in progress, in the order they
// decide.
const QStringList &operationMarkers()
{
    static const QStringList names = { QStringLiteral("MERGE_HEAD"), QStringLiteral("rebase-merge"),
        QStringLiteral("rebase-apply"), QStringLiteral("CHERRY_PICK_HEAD") };
    return names;
}

std::optional<GitRepositoryOperation> operationAt(const QList<std::optional<QString>> &markerLocations)
{
    static const GitRepositoryOperation operations[] = { GitRepositoryOperation::merge, GitRepositoryOperation::rebase,
        GitRepositoryOperation::rebase, GitRepositoryOperation::cherryPick };
    for (qsizetype i = 0; i < markerLocations.size(); ++i) {
        if (!markerLocations[i])
            continue;
        // Present even as a dangling link; the path is git's bytes, which need not be UTF-8.
        struct stat marker { };
        if (::lstat(NativeNames::encode(*markerLocations[i]).constData(), &marker) == 0)
            return operations[i];
    }
    return std::nullopt;
}

// What one rev-parse run tells about the work tree holding a folder.
struct WorkTreePlaces {
    QString rootPath;
    std::optional<GitRepositoryOperation> operation;
    std::optional<QString> shortHead; // none before the first commit
};

std::optional<WorkTreePlaces> readPlaces(const QString &folder)
{
    QStringList arguments = { QStringLiteral("-C"), folder, QStringLiteral("rev-parse"),
        QStringLiteral("--show-toplevel"), QStringLiteral("--path-format=absolute") };
    for (const QString &name : operationMarkers())
        arguments << QStringLiteral("--git-path") << name;
    arguments << QStringLiteral("--verify") << QStringLiteral("-q") << QStringLiteral("--short")
              << QStringLiteral("HEAD");
    GitCommands::Outcome outcome;
    try {
        outcome = GitCommands::executeForPaths(arguments, Caller::Automatic);
    } catch (const AppError &) {
        return std::nullopt;
    }
    // Exit 1 is HEAD naming no commit yet, after the paths are printed; any other failure means no
    // work tree.
    if (outcome.exitCode != 0 && outcome.exitCode != 1)
        return std::nullopt;
    WorkTreePlaces places;
    const QStringList lines = withoutTrailingNewline(outcome.output).split(QChar(u'\n'));
    const qsizetype markerCount = operationMarkers().size();
    if (lines.size() == 1 + markerCount + (outcome.exitCode == 0 ? 1 : 0)) {
        if (lines.first().isEmpty())
            return std::nullopt;
        places.rootPath = QDir::cleanPath(lines.first());
        QList<std::optional<QString>> markerLocations;
        for (qsizetype i = 1; i <= markerCount; ++i)
            markerLocations << (lines[i].isEmpty() ? std::nullopt : std::optional(QDir::cleanPath(lines[i])));
        places.operation = operationAt(markerLocations);
        if (outcome.exitCode == 0 && !lines.last().isEmpty())
            places.shortHead = lines.last();
        return places;
    }
    // A line break inside the work tree's or the git folder's path makes the lines ambiguous: ask
    // one thing per run.
    const auto topLevel = lineOf(
        tryRun({ QStringLiteral("-C"), folder, QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel") }));
    if (!topLevel)
        return std::nullopt;
    places.rootPath = QDir::cleanPath(*topLevel);
    places.operation = GitRepositorySnapshot::operationInProgress(places.rootPath);
    places.shortHead = lineOf(tryRun({ QStringLiteral("-C"), places.rootPath, QStringLiteral("rev-parse"),
        QStringLiteral("--short"), QStringLiteral("HEAD") }));
    return places;
}

// How items spelled through the folder the caller gave reach the canonical root. Prefers the root
// in the caller's spelling (every item of the work tree then answers); when a link inside the work
// tree makes that impossible, the folder itself.
std::optional<GitRepositorySnapshot::PathAlias> aliasFor(const QString &folder, const QString &rootPath)
{
    // Resolved as git resolves the root; the names are bytes, which need not be UTF-8.
    const QString canonicalFolder = SymbolicLinks::resolvedPath(folder);
    if (canonicalFolder == folder)
        return std::nullopt;
    if (canonicalFolder == rootPath)
        return GitRepositorySnapshot::PathAlias { folder, rootPath };
    if (isInside(canonicalFolder, rootPath)) {
        const QString relative = relativeInside(canonicalFolder, rootPath);
        if (isInside(folder, QStringLiteral("/")) && folder.endsWith(QChar(u'/') + relative)) {
            QString spelledRoot = folder.chopped(relative.size() + 1);
            if (spelledRoot.isEmpty())
                spelledRoot = QStringLiteral("/");
            if (spelledRoot != rootPath && SymbolicLinks::resolvedPath(spelledRoot) == rootPath)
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
    , m_pathIndexes(std::make_shared<PathIndexes>())
{
}

const GitRepositorySnapshot::PathIndexes &GitRepositorySnapshot::pathIndexes() const
{
    std::call_once(m_pathIndexes->built, [this] {
        QHash<QString, GitFileChange> &byPath = m_pathIndexes->byPath;
        QHash<QString, GitFileChange> &byParentDirectory = m_pathIndexes->byParentDirectory;
        byPath.reserve(m_changes.size());
        for (const GitFileChange &change : m_changes)
            byPath.insert(change.path, change);
        // Changes in path order come folder by folder: one in the folder of the change before it
        // finds its folder indexed at once, so the walk is skipped without copying the path.
        QStringView previousParent;
        for (const GitFileChange &change : m_changes) {
            const QStringView parent
                = QStringView(change.path).first(std::max<qsizetype>(change.path.lastIndexOf(u'/'), 0));
            if (!parent.isEmpty() && parent == previousParent)
                continue;
            previousParent = parent;
            QString folder = change.path;
            for (qsizetype slash = folder.lastIndexOf(QChar(u'/')); slash > 0;
                 slash = folder.lastIndexOf(QChar(u'/'))) {
                folder.truncate(slash);
                if (byParentDirectory.contains(folder))
                    break;
                byParentDirectory.insert(folder, change);
            }
        }
    });
    return *m_pathIndexes;
}

QCoro::Task<std::optional<GitRepositorySnapshot>> GitRepositorySnapshot::load(const QUrl &folder)
{
    return awaitDetached(
        [local = folder.isLocalFile(), path = folder.toLocalFile()] { return local ? read(path) : std::nullopt; });
}

QCoro::Task<std::optional<GitRepositorySnapshot>> GitRepositorySnapshot::loadWithoutIndexes(const QUrl &folder)
{
    return awaitDetached([local = folder.isLocalFile(), path = folder.toLocalFile()] {
        return local ? read(path, Indexing::onFirstLookup) : std::nullopt;
    });
}

std::optional<GitRepositorySnapshot> GitRepositorySnapshot::read(const QString &folderPath, Indexing indexing)
{
    // Each git start costs milliseconds (far more on a busy machine), so a snapshot takes two runs
    // side by side: the status, whose branch header also gives the upstream and the counts, and one
    // rev-parse for the root, the operation markers and HEAD's short hash. Porcelain status paths
    // are relative to the root from any folder of the work tree.
    const QString folder = QDir::cleanPath(folderPath);
    std::future<std::optional<WorkTreePlaces>> placesRead = std::async(std::launch::async, readPlaces, folder);
    GitPorcelainReader status(GitPorcelainReader::FirstRecord::mayBeBranchHeader);
    std::exception_ptr statusFailure;
    try {
        const QList<GitConfigOverride> overrides = GitCommands::contentCommandOverrides(folder);
        // Dirty submodules are not asked about: that would start git inside them under their own
        // configuration. A submodule at another commit still shows as changed.
        GitCommands::runReadingOutput(
            { QStringLiteral("-C"), folder, QStringLiteral("status"), QStringLiteral("--porcelain=v1"),
                QStringLiteral("--branch"), QStringLiteral("--ahead-behind"), QStringLiteral("-z"),
                QStringLiteral("--untracked-files=all"), QStringLiteral("--ignore-submodules=dirty") },
            Caller::Automatic, overrides, [&status](QByteArrayView piece) { status.read(piece); });
    } catch (...) {
        statusFailure = std::current_exception();
    }
    const auto places = placesRead.get();
    if (!places)
        return std::nullopt; // the status run fails too; its error means nothing here
    if (statusFailure)
        std::rethrow_exception(statusFailure);

    QList<GitFileChange> changes = status.finish();
    const std::optional<GitBranchHeader> &header = status.branchHeader();
    QString branch;
    std::optional<QString> upstream;
    int aheadCount = 0;
    int behindCount = 0;
    if (header && header->head == GitBranchHeader::Head::branch && places->shortHead) {
        branch = header->branch;
        upstream = header->upstream;
        aheadCount = header->aheadCount;
        behindCount = header->behindCount;
    } else if (places->shortHead) {
        branch = *places->shortHead; // a detached HEAD shows its abbreviated hash
    } else {
        // An unborn branch already has a name; without a commit it is shown as "No commits".
        branch = QCoreApplication::translate("GitRepositorySnapshot", "No commits");
    }
    GitRepositorySnapshot snapshot(QUrl::fromLocalFile(places->rootPath), std::move(branch), std::move(changes),
        std::move(upstream), aheadCount, behindCount, places->operation, aliasFor(folder, places->rootPath));
    if (indexing == Indexing::withRead)
        snapshot.pathIndexes();
    return snapshot;
}

std::optional<GitRepositoryOperation> GitRepositorySnapshot::operationInProgress(const QString &rootPath)
{
    return operationAt(GitCommands::gitPaths(operationMarkers(), rootPath));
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
    const PathIndexes &indexes = pathIndexes();
    if (const auto own = indexes.byPath.constFind(relative); own != indexes.byPath.cend())
        return *own;
    if (const auto beneath = indexes.byParentDirectory.constFind(relative); beneath != indexes.byParentDirectory.cend())
        return *beneath;
    return std::nullopt;
}
