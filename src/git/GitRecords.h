#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <optional>

// The records of git's lists, as the history, branch, stash and remote commands read them.

struct GitBranch {
    QString name; // short name, "main" or "feature/login"
    bool isCurrent = false; // the branch HEAD points to
    std::optional<QString> upstream; // short name, "origin/main"
    bool operator==(const GitBranch &) const = default;
};

struct GitCommit {
    QString hash;
    QString shortHash;
    QString author;
    std::optional<QDateTime> date; // the author date; none when git's text does not read
    QString subject;
    bool operator==(const GitCommit &) const = default;
};

struct GitStash {
    QString reference; // git's selector, "stash@{0}": a position, which shifts as stashes come and go
    QString hash; // the stash's commit, which stays its own
    QString subject;
    bool operator==(const GitStash &) const = default;
};

struct GitRemote {
    QString name;
    std::optional<QString> fetchURL;
    std::optional<QString> pushURL;
    bool operator==(const GitRemote &) const = default;
};

Q_DECLARE_METATYPE(GitBranch)
Q_DECLARE_METATYPE(GitCommit)
Q_DECLARE_METATYPE(GitStash)
Q_DECLARE_METATYPE(GitRemote)

// Fields of one line or record are separated by the unit separator; records of the history and the
// stash list end with the record separator.
inline constexpr char16_t gitUnitSeparator = 0x1F;
inline constexpr char16_t gitRecordSeparator = 0x1E;

// One line of for-each-ref: name, "*" for the current branch, upstream. None without a name.
std::optional<GitBranch> parseBranchLine(QStringView line);
// One record of the history: hash, short hash, author, strict ISO 8601 date, subject. None with
// fewer than five fields.
std::optional<GitCommit> parseCommitRecord(QStringView record);

// Whole outputs, malformed lines and records left out, in git's order.
QList<GitBranch> parseBranchList(const QString &output);
QList<GitCommit> parseHistory(const QString &output);
QList<GitStash> parseStashList(const QString &output);
