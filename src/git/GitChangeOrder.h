#pragma once

#include <QFuture>
#include <QList>

#include <memory>
#include <vector>

struct GitFileChange;

// The one order of a work tree's change list: ascending by path as the file panes order names
// (current locale, case-insensitive, digit runs by value); two different paths never tie, the exact
// text decides between them. Stable, so records of the same path keep git's order.
void sortGitChangesByPath(QList<GitFileChange> &changes);

// sortGitChangesByPath() for a list that grows as git writes it: each whole chunk of new records is
// keyed and ordered on the parallel-work pool while later ones are still read, so that once git
// ends only the last records and the merge of the ordered chunks are left. Records once given must
// keep their place and path. Waits for its chunks when destroyed.
class GitChangeOrdering {
public:
    GitChangeOrdering();
    ~GitChangeOrdering();
    GitChangeOrdering(const GitChangeOrdering &) = delete;
    GitChangeOrdering &operator=(const GitChangeOrdering &) = delete;

    // Starts on the records of `changes` not given yet, by whole chunks.
    void addWholeChunks(const QList<GitFileChange> &changes);
    // Puts `changes` in order: the rest of its records are started, then every chunk is awaited.
    void finish(QList<GitFileChange> &changes);

private:
    struct Chunk;
    void start(const QList<GitFileChange> &changes, qsizetype end);

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<QFuture<void>> m_running;
    qsizetype m_given = 0;
};
