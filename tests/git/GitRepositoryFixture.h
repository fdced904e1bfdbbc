#pragma once

#include "git/GitRepositorySnapshot.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <ostream>

// A real git work tree in a temporary folder, driven by /usr/bin/git with a fixed identity and no
// user or system configuration, so the host's settings cannot change what a test sees.
class GitRepositoryFixture {
public:
    // `folderName` lets a test give the work tree an awkward name (spaces at the end, bytes that
    // are not UTF-8 as NativeNames escapes, ...); the fixture reaches it by its bytes.
    explicit GitRepositoryFixture(const QString &folderName = QStringLiteral("repo"));

    QString root() const { return m_root; }
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    TempTree &tree() { return m_tree; }

    // Runs git in `folder` (default: the work tree); fails the test on a non-zero exit unless
    // `mayFail`. Returns standard output and error together.
    QString git(const QStringList &arguments, bool mayFail = false, const QString &folder = {}) const;
    void write(const QString &relative, const QByteArray &contents);
    // As write(), the path given as its bytes, which need not be UTF-8; folders on the way are made.
    void writeNamedBytes(const QByteArray &relative, const QByteArray &contents);
    // The bytes of the file at `relative` (bytes, as above); "(missing)" when it cannot be read.
    QByteArray readNamedBytes(const QByteArray &relative) const;
    // `git status --porcelain=v1 -z -uall` as git writes it: names keep their bytes.
    QByteArray rawStatus() const;
    void commitAll(const QString &message);
    // One commit on main, and a branch "other" whose commit changes the same line of shared.txt as
    // the next commit on main: merging, rebasing or cherry-picking it stops on a conflict. Ends on
    // main.
    void prepareConflict();
    // The snapshot of the work tree as it is now.
    GitRepositorySnapshot snapshot() const;
    // The status of `relative` as "XY", or "" when it is clean.
    QString statusOf(const QString &relative) const;

private:
    QByteArray runGit(const QStringList &arguments, bool mayFail, const QString &folder) const;

    TempTree m_tree;
    QString m_root;
};

// Gives the product's git runs in this test program (which read the test HOME's configuration) a
// fixed identity, plus any `extraLines` of configuration ("[core]\n\tsshCommand = ...").
void configureTestGitHome(const QString &extraLines = {});

// The message of what `task` threw, or "<no error>".
QString gitFailureOf(QCoro::Task<> &&task);

// A snapshot of a folder that does not exist: any git run in it fails, so a command that ends
// without an error ran no git.
GitRepositorySnapshot snapshotNowhere(QList<GitFileChange> changes = {});

// A bare repository in `folder`, made with /usr/bin/git.
void makeBareRepository(const QString &folder);

// Readable failure messages for change records.
void PrintTo(const GitFileChange &change, std::ostream *out);
