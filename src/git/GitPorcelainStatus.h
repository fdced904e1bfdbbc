#pragma once

#include "git/GitChangeOrder.h"
#include "git/GitFileChange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The records of `git status --porcelain=v1 -z` as git printed them, in path order
// (sortGitChangesByPath). Records that are too short or lack the blank after the two status
// letters are skipped; a rename or copy takes the record after it as its original path. Never
// fails. Only the paths become texts: for 20,000 changes, decoding the whole output and splitting
// it into texts cost more than the rest of the parse.
QList<GitFileChange> parsePorcelainStatus(QByteArrayView output);

// The first record of `git status --porcelain=v1 --branch`, which names HEAD's branch, its upstream
// and the commits on either side, so that one status run answers what would otherwise take four
// more git runs.
struct GitBranchHeader {
    enum class Head { branch, detached, unborn };
    Head head = Head::branch;
    QString branch; // empty when detached
    std::optional<QString> upstream; // none without one, and when it no longer exists
    int aheadCount = 0;
    int behindCount = 0;

    // None when `record` is not such a header (it does not begin with "## ").
    static std::optional<GitBranchHeader> parse(const QString &record);
};

// The parse of parsePorcelainStatus() fed piece by piece as git writes its output, so that the
// paths are decoded while git still runs; a record split between pieces waits for its end. With
// `mayBeBranchHeader`, a first record that is a branch header (`--branch`) is kept apart from the
// changes.
class GitPorcelainReader {
public:
    enum class FirstRecord { change, mayBeBranchHeader };
    explicit GitPorcelainReader(FirstRecord first = FirstRecord::change);

    void read(QByteArrayView piece);
    // The changes read, in path order; the last record needs no terminator. Once only.
    QList<GitFileChange> finish();
    const std::optional<GitBranchHeader> &branchHeader() const { return m_branchHeader; }

private:
    void take(QByteArrayView record);

    bool m_firstRecord = true;
    bool m_mayBeBranchHeader;
    bool m_awaitsOriginalPath = false;
    QByteArray m_partialRecord;
    QList<GitFileChange> m_changes;
    GitChangeOrdering m_ordering; // of m_changes, as they come
    std::optional<GitBranchHeader> m_branchHeader;
};
