#pragma once

#include "git/GitFileChange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The records of `git status --porcelain=v1 -z` in path order (GitChangeOrder.h). Records that
// are too short or lack the blank after the two status letters are skipped; a rename or copy takes
// the record after it as its original path. Never fails. Paths are path texts (NativeNames.h): a
// name that is not UTF-8 keeps its bytes. Only the paths become texts: for 20,000 changes,
// decoding the whole output and splitting it into texts cost more than the rest of the parse.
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

// The parse of parsePorcelainStatus() fed piece by piece as git writes its output. This thread only
// finds where records end; every whole part of the output is decoded, keyed and ordered on the
// parallel-work pool while git still writes, so that once git ends only the last records and the
// merge of the ordered parts are left. A record split between pieces waits for its end. With
// `mayBeBranchHeader`, a first record that is a branch header (`--branch`) is kept apart from the
// changes. Waits for its parts when destroyed.
class GitPorcelainReader {
public:
    enum class FirstRecord { change, mayBeBranchHeader };
    explicit GitPorcelainReader(FirstRecord first = FirstRecord::change);
    ~GitPorcelainReader();
    GitPorcelainReader(const GitPorcelainReader &) = delete;
    GitPorcelainReader &operator=(const GitPorcelainReader &) = delete;

    void read(QByteArrayView piece);
    // The changes read, in path order; the last record needs no terminator. Once only.
    QList<GitFileChange> finish();
    const std::optional<GitBranchHeader> &branchHeader() const { return m_branchHeader; }

private:
    struct Part;
    void findEntries(qsizetype partEntries);
    void startPart(QByteArray entries);

    bool m_firstRecord = true;
    bool m_mayBeBranchHeader;
    // The output not yet given to a part; it begins with a whole entry (a change, and the original
    // path after a rename or copy).
    QByteArray m_pending;
    qsizetype m_scanned = 0; // where the next record of m_pending begins
    bool m_awaitsOriginalPath = false; // at m_scanned
    qsizetype m_entries = 0; // whole entries walked since the last part began
    std::vector<std::unique_ptr<Part>> m_parts;
    std::vector<QFuture<void>> m_running;
    std::optional<GitBranchHeader> m_branchHeader;
};
