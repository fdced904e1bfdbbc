#pragma once

#include "git/GitRepositorySnapshot.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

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

// Sets an environment variable, or removes it when `value` is none, for the scope of a test; then
// gives it back its earlier value.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<QByteArray> &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_earlier;
};

// An account git knows no name and no email for, while it lives: the product's git runs find none
// in the test HOME's configuration, the system's or the environment, and none guessed from the
// host's name (a host with a domain name would give git an address).
class NoGitIdentity {
public:
    NoGitIdentity();

private:
    std::vector<std::unique_ptr<ScopedVariable>> m_variables;
};

// What a commit or a merge says to an account git knows no name or email for.
QString noGitIdentityText();

// A snapshot of a folder that does not exist: any git run in it fails, so a command that ends
// without an error ran no git.
GitRepositorySnapshot snapshotNowhere(QList<GitFileChange> changes = {});

// A bare repository in `folder`, made with /usr/bin/git.
void makeBareRepository(const QString &folder);

// Readable failure messages for change records.
void PrintTo(const GitFileChange &change, std::ostream *out);
