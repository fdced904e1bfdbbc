/*
 * Checks how text printed by git, with fields split by gitUnitSeparator and records closed by
 * gitRecordSeparator, becomes branch, commit and stash values. The tests build their input by hand
 * from the two separators, so they need no repository and no git process. Branches come one to a
 * line, while history and stash records end with the record separator and may start with a line
 * feed.
 */
#include "git/GitRecords.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QChar US(gitUnitSeparator);
const QChar RS(gitRecordSeparator);

} // namespace

TEST(GitRecords, BranchLines)
{
    // Only a lone "*" in the second field marks the current branch; a blank and "**" both give
    // false. Missing or empty later fields mean no upstream, but an empty name gives no branch at
    // all.
    const struct {
        QString line;
        std::optional<GitBranch> expected;
    } cases[] = {
        { QStringLiteral("main") + US + QStringLiteral("*") + US + QStringLiteral("origin/main"),
            GitBranch { QStringLiteral("main"), true, QStringLiteral("origin/main") } },
        { QStringLiteral("feature") + US + QStringLiteral(" ") + US,
            GitBranch { QStringLiteral("feature"), false, {} } },
        { QStringLiteral("lonely"), GitBranch { QStringLiteral("lonely"), false, {} } },
        { QStringLiteral("x") + US + QStringLiteral("**") + US + QStringLiteral("o/x"),
            GitBranch { QStringLiteral("x"), false, QStringLiteral("o/x") } },
        { QString(), std::nullopt },
        { US + QStringLiteral("*") + US + QStringLiteral("o/x"), std::nullopt },
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(parseBranchLine(testCase.line), testCase.expected) << testCase.line.toStdString();

    // Split at line feeds this is "a", an empty line, "b" and an empty tail: the empty pieces are
    // skipped and two branches remain.
    const QString output = QStringLiteral("a") + US + QStringLiteral(" ") + US + QStringLiteral("\n\nb") + US
        + QStringLiteral("*") + US + QStringLiteral("\n");
    EXPECT_EQ(parseBranchList(output),
        (QList<GitBranch> { { QStringLiteral("a"), false, {} }, { QStringLiteral("b"), true, {} } }));
}

TEST(GitRecords, HistoryRecords)
{
    const QString first = QStringLiteral("h1") + US + QStringLiteral("s1") + US + QStringLiteral("Ann") + US
        + QStringLiteral("2024-05-01T12:34:56+02:00") + US + QStringLiteral("Subject with ") + US + QString() + RS;
    // The second record follows git's line feed; an empty subject still makes a commit.
    const QString second = QStringLiteral("\nh2") + US + QStringLiteral("s2") + US + QStringLiteral("Bo") + US
        + QStringLiteral("not a date") + US + RS;
    // Three fields only, with neither date nor subject, so this record is dropped and two commits
    // come out of three records.
    const QString shortRecord = QStringLiteral("\nh3") + US + QStringLiteral("s3") + US + QStringLiteral("Cy") + RS;
    const QList<GitCommit> commits = parseHistory(first + second + shortRecord);
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].hash, QStringLiteral("h1"));
    EXPECT_EQ(commits[0].shortHash, QStringLiteral("s1"));
    EXPECT_EQ(commits[0].author, QStringLiteral("Ann"));
    EXPECT_EQ(commits[0].subject, QStringLiteral("Subject with "));
    ASSERT_TRUE(commits[0].date.has_value());
    // 12:34:56 at +02:00 is 10:34:56 UTC, so this fails if the offset is lost in parsing.
    EXPECT_EQ(commits[0].date->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 34, 56), QTimeZone::utc()));
    EXPECT_EQ(commits[1].hash, QStringLiteral("h2"));
    EXPECT_EQ(commits[1].subject, QString());
    // A date that cannot be read leaves the field empty; the commit itself is kept.
    EXPECT_EQ(commits[1].date, std::nullopt);
    // A time without an offset is no instant.
    EXPECT_EQ(parseCommitRecord(QStringLiteral("h") + US + QStringLiteral("s") + US + QStringLiteral("a") + US
                  + QStringLiteral("2024-05-01T12:34:56") + US + QStringLiteral("x"))
                  ->date,
        std::nullopt);
}

TEST(GitRecords, StashList)
{
    // The subject keeps a separator of its own; a record without its commit is left out.
    const QString output = QStringLiteral("stash@{0}") + US + QStringLiteral("c0ffee") + US
        + QStringLiteral("On main: a") + US + QStringLiteral("b") + RS + QStringLiteral("\nstash@{1}") + US
        + QStringLiteral("WIP on main: no commit") + RS + QStringLiteral("\nstash@{2}") + US + QStringLiteral("beef01")
        + US + QStringLiteral("WIP on main: 1234 first") + RS + QStringLiteral("\n");
    // The middle record has two fields where three are needed. The line feed after the last record
    // adds no entry.
    EXPECT_EQ(parseStashList(output),
        (QList<GitStash> { { QStringLiteral("stash@{0}"), QStringLiteral("c0ffee"),
                               QStringLiteral("On main: a") + US + QStringLiteral("b") },
            { QStringLiteral("stash@{2}"), QStringLiteral("beef01"), QStringLiteral("WIP on main: 1234 first") } }));
}
