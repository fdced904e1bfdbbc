#pragma once

#include "git/GitFileChange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <mutex>
#include <optional>

// An immutable picture of one git work tree: branch, upstream and counts, the operation in
// progress, and every changed, staged, untracked and conflicted path in path order. Copies are
// cheap (the containers are shared).
//
// Item lookups cost one prefix test and at most two hash lookups: the path indexes are built once,
// by the read or by the first lookup, and shared by the copies; the walk up from each change stops
// at the first folder already indexed, so building them is linear in the number of new folders.
// The root git reports is canonical (links resolved); when the folder the snapshot was read for
// was reached through a symbolic link, items spelled through that link are first moved into the
// canonical spelling by one prefix swap, so both spellings answer.
class GitRepositorySnapshot {
public:
    struct PathAlias {
        QString from; // a folder as the caller spells it
        QString to; // the same folder, canonical
    };

    GitRepositorySnapshot(QUrl rootURL, QString branch, QList<GitFileChange> changes, std::optional<QString> upstream,
        int aheadCount, int behindCount, std::optional<GitRepositoryOperation> operation,
        std::optional<PathAlias> alias = std::nullopt);

    // When the path indexes are built: on the reading thread, or by the first lookup.
    enum class Indexing { withRead, onFirstLookup };

    // Reads the work tree that contains `folder` on the thread pool. None when the folder lies in no
    // work tree (or git cannot be started); throws when git cannot report the status.
    static QCoro::Task<std::optional<GitRepositorySnapshot>> load(const QUrl &folder);
    // As load(), the indexes left to the first lookup: for a caller that shows the changes before
    // it looks items up, and may never do so.
    static QCoro::Task<std::optional<GitRepositorySnapshot>> loadWithoutIndexes(const QUrl &folder);
    // The blocking read behind load(); runs git twice, side by side (more only when a path holds a
    // line break). Worker threads only.
    static std::optional<GitRepositorySnapshot> read(const QString &folderPath, Indexing indexing = Indexing::withRead);
    static std::optional<GitRepositoryOperation> operationInProgress(const QString &rootPath);

    const QUrl &rootURL() const { return m_rootURL; }
    const QString &branch() const { return m_branch; }
    const QList<GitFileChange> &changes() const { return m_changes; }
    const std::optional<QString> &upstream() const { return m_upstream; }
    int aheadCount() const { return m_aheadCount; }
    int behindCount() const { return m_behindCount; }
    const std::optional<GitRepositoryOperation> &operation() const { return m_operation; }
    const QString &rootPath() const { return m_rootPath; }

    bool hasStagedChanges() const;
    QList<GitFileChange> conflictedChanges() const;

    // The change an item's badge shows: its own, else the first change beneath it (a folder), and
    // for the root the first change of all. None outside the work tree.
    std::optional<GitFileChange> changeForURL(const QUrl &itemURL) const;
    std::optional<GitFileChange> changeForPath(const QString &itemPath) const;

private:
    struct PathIndexes {
        std::once_flag built;
        QHash<QString, GitFileChange> byPath;
        QHash<QString, GitFileChange> byParentDirectory;
    };
    // Built on the first call, from any thread.
    const PathIndexes &pathIndexes() const;

    QUrl m_rootURL;
    QString m_branch;
    QList<GitFileChange> m_changes;
    std::optional<QString> m_upstream;
    int m_aheadCount = 0;
    int m_behindCount = 0;
    std::optional<GitRepositoryOperation> m_operation;
    QString m_rootPath;
    std::optional<PathAlias> m_alias;
    std::shared_ptr<PathIndexes> m_pathIndexes;
};
