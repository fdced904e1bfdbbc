/*
 * Checks the path from git's NUL-separated status output to what the window shows. Records go in
 * either whole, through parsePorcelainStatus, or in pieces, through GitPorcelainReader::read, with
 * finish() giving the changes; the tests ask for the branch header after that. Both ways must give
 * the same changes in the same order, wherever the pieces are cut. The remaining tests cover a
 * single change's label, symbol, colour and staged state, and the parsing of the branch header.
 */
#include "GitRepositoryFixture.h"

#include "app/ColorPalette.h"
#include "git/GitFileChange.h"
#include "git/GitPorcelainStatus.h"
#include "git/GitStatusBadge.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// join puts a NUL between the pieces and the last one is added by hand, so each record is
// terminated: "a" and "b" become "a", NUL, "b", NUL. The original path of a rename is passed as a
// piece of its own.
QByteArray records(const QStringList &pieces)
{
    return (pieces.join(QChar(u'\0')) + QChar(u'\0')).toUtf8();
}

QStringList pathsOf(const QList<GitFileChange> &changes)
{
    QStringList paths;
    for (const GitFileChange &change : changes)
        paths << change.path;
    return paths;
}

// For the tests in which the two letters alone matter; the path is a filler.
GitFileChange withLetters(char16_t index, char16_t workTree)
{
    return GitFileChange { QStringLiteral("f"), std::nullopt, QChar(index), QChar(workTree) };
}

} // namespace

TEST(GitPorcelainStatus, RenameTakesTheNextRecordAsItsOriginalPath)
{
    // Three records make two changes, since the rename uses up the second. A record is two status
    // letters, a space and the path, and the path is plain text: quotes and non-ASCII letters
    // arrive without escapes.
    const QList<GitFileChange> changes = parsePorcelainStatus(records(
        { QStringLiteral("R  new name.txt"), QStringLiteral("old name.txt"), QStringLiteral(" M zü \"quoted\".txt") }));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(
        changes[0], (GitFileChange { QStringLiteral("new name.txt"), QStringLiteral("old name.txt"), u'R', u' ' }));
    EXPECT_EQ(changes[1], (GitFileChange { QStringLiteral("zü \"quoted\".txt"), std::nullopt, u' ', u'M' }));

    // A copy in the work-tree column pairs the same way; a rename as the last record has no origin.
    const QList<GitFileChange> trailing = parsePorcelainStatus(
        records({ QStringLiteral(" C b.txt"), QStringLiteral("a.txt"), QStringLiteral("R  z.txt") }));
    ASSERT_EQ(trailing.size(), 2);
    // The letter C stands in the second column here, so the pairing must look at both columns.
    EXPECT_EQ(trailing[0].originalPath, QStringLiteral("a.txt"));
    // The rename is kept even though the output ends before its original path.
    EXPECT_EQ(trailing[1].path, QStringLiteral("z.txt"));
    EXPECT_FALSE(trailing[1].originalPath.has_value());
}

TEST(GitPorcelainStatus, MalformedRecordsAreSkipped)
{
    const QList<GitFileChange> changes = parsePorcelainStatus(QByteArrayView("??\0\0MMname.txt\0?? kept.txt\0", 27));
    EXPECT_EQ(pathsOf(changes), QStringList { QStringLiteral("kept.txt") });
    EXPECT_TRUE(parsePorcelainStatus(QByteArrayView()).isEmpty());
    // No NUL after the last record, as a cut output ends.
    EXPECT_EQ(pathsOf(parsePorcelainStatus(QByteArrayView("?? a.txt\0?? b.txt", 17))),
        (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
}

TEST(GitPorcelainReader, PiecesCutAnywhereReadAsTheWholeOutput)
{
    // The mix is chosen for its cuts: a header, a rename with its original path, and a letter that
    // takes two bytes in UTF-8.
    const QByteArray output
        = records({ QStringLiteral("## main...origin/main [ahead 2]"), QStringLiteral("R  new name.txt"),
            QStringLiteral("old name.txt"), QStringLiteral(" M \u00e9.txt"), QStringLiteral("?? dir/x") });
    // From one byte at a time up to the whole output at once, so cuts fall within the two bytes of
    // "é", between the status letters, and between a rename and its original path.
    for (qsizetype size = 1; size <= output.size(); ++size) {
        GitPorcelainReader reader(GitPorcelainReader::FirstRecord::mayBeBranchHeader);
        for (qsizetype at = 0; at < output.size(); at += size)
            reader.read(QByteArrayView(output).sliced(at, std::min(size, output.size() - at)));
        const QList<GitFileChange> changes = reader.finish();
        ASSERT_TRUE(reader.branchHeader()) << size;
        EXPECT_EQ(reader.branchHeader()->upstream, QStringLiteral("origin/main")) << size;
        EXPECT_EQ(reader.branchHeader()->aheadCount, 2) << size;
        // Sorted by name, not as reported: "d", then "é" placed as an "e", then "n". That is why
        // the rename is found at index 2 below.
        ASSERT_EQ(pathsOf(changes),
            (QStringList { QStringLiteral("dir/x"), QStringLiteral("\u00e9.txt"), QStringLiteral("new name.txt") }))
            << size;
        EXPECT_EQ(changes[2].originalPath, QStringLiteral("old name.txt")) << size;
    }

    // A first record that is no header is a change; the last one needs no terminator.
    GitPorcelainReader reader(GitPorcelainReader::FirstRecord::mayBeBranchHeader);
    reader.read(QByteArrayView(" M a.txt\0?? b", 13));
    reader.read(QByteArrayView(".txt", 4));
    EXPECT_EQ(pathsOf(reader.finish()), (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
    EXPECT_FALSE(reader.branchHeader());
}

TEST(GitChangeOrder, PathsComeInTheFilePanesOrder)
{
    // Numbers in names compare by value, so file2 comes before file10, and letters compare without
    // regard to case at first, so "b.md" comes before "C.md". Paths compare folder by folder, and
    // files and subfolders of one folder are mixed by name: "a/b.txt" stands before "a/y/z.txt".
    const struct {
        QStringList reported;
        QStringList expected;
    } cases[] = {
        { { "file10.txt", "File2.txt", "file1.txt" }, { "file1.txt", "File2.txt", "file10.txt" } },
        { { "src/file10.txt", "src/file2.txt" }, { "src/file2.txt", "src/file10.txt" } },
        { { "docs/C.md", "docs/b.md", "Docs/a.md" }, { "Docs/a.md", "docs/b.md", "docs/C.md" } },
        { { "b/x.txt", "a/y/z.txt", "a/b.txt" }, { "a/b.txt", "a/y/z.txt", "b/x.txt" } },
        { { "only.txt" }, { "only.txt" } },
    };
    for (const auto &test : cases) {
        QStringList pieces;
        for (const QString &path : test.reported)
            pieces << QStringLiteral(" M ") + path;
        EXPECT_EQ(pathsOf(parsePorcelainStatus(records(pieces))), test.expected)
            << test.reported.join(' ').toStdString();
    }
}

TEST(GitChangeOrder, GitsByteOrderOfManyFoldersComesOutByNumber)
{
    // Git's order puts dir10 between dir1 and dir2: stretches of it are in order already, of
    // uneven lengths and an odd number of them. Thousands of paths, so that they are ordered in
    // parts, some while the output is still read.
    QList<QByteArray> reported;
    QStringList expected;
    // 250 folders of 25 files make 6250 paths, generated in the order expected at the end, with
    // both numbers counting up.
    for (int folder = 0; folder < 250; ++folder) {
        for (int file = 1; file <= 25; ++file) {
            const QString path = QStringLiteral("dir%1/f%2.txt").arg(folder).arg(file);
            reported << QByteArrayLiteral("?? ") + path.toUtf8();
            expected << path;
        }
    }
    // Byte order, as git reports: "/" sorts before the digits, so dir1 is followed by dir10 and
    // not by dir2. This must come before the records below are changed, since their new letters
    // would move them elsewhere in the sort.
    std::sort(reported.begin(), reported.end());
    // One path twice keeps git's order of its records, also where the parts meet (the second pair
    // is records 1023 and 1024).
    for (const qsizetype twice : { qsizetype(300), qsizetype(1023) }) {
        // Skips the two letters and the space in front of the path.
        const QString path = QString::fromUtf8(reported[twice].mid(3));
        reported[twice] = QByteArrayLiteral(" M ") + path.toUtf8();
        // The smaller index is handled first, so this insertion leaves it in place and the pair at
        // 1023 and 1024 is exactly where it is meant to be. The other way round, the later pair
        // would be pushed on by one.
        reported.insert(twice + 1, QByteArrayLiteral("A  ") + path.toUtf8());
        expected.insert(expected.indexOf(path), path);
    }
    const QByteArray output = reported.join('\0') + '\0';

    GitPorcelainReader reader;
    // A piece of 4096 bytes ends wherever it falls, usually in the middle of a record.
    for (qsizetype at = 0; at < output.size(); at += 4096)
        reader.read(QByteArrayView(output).sliced(at, std::min<qsizetype>(4096, output.size() - at)));
    for (const QList<GitFileChange> &changes : { parsePorcelainStatus(output), reader.finish() }) {
        ASSERT_EQ(pathsOf(changes), expected);
        for (const qsizetype twice : { qsizetype(300), qsizetype(1023) }) {
            const QString path = QString::fromUtf8(reported[twice].mid(3));
            // Both records of the pair have the same path, so the sort cannot tell them apart. The
            // " M" one was reported first and must still be first, with "A " right after it.
            const qsizetype first = pathsOf(changes).indexOf(path);
            EXPECT_EQ(changes[first].workTreeStatus, u'M') << path.toStdString();
            EXPECT_EQ(changes[first + 1].indexStatus, u'A') << path.toStdString();
        }
    }
}

TEST(GitPorcelainReader, ARenameKeepsItsOriginalPathWhereverTheOutputIsDivided)
{
    // Thousands of records are read in parts; a rename at each place around the first part's end
    // still takes the record after it, and the record after that is a change of its own.
    for (int renamed = 1020; renamed <= 1026; ++renamed) {
        // This list hides the helper function of the same name, so the records are joined by hand
        // below.
        QList<QByteArray> records;
        for (int i = 0; i < 1500; ++i) {
            // Counting from 10000 gives each number five digits, so the paths are in order already
            // and change i must be path 10000 + i.
            const QByteArray path = QByteArrayLiteral("f") + QByteArray::number(10000 + i);
            records << (i == renamed ? QByteArrayLiteral("R  ") + path : QByteArrayLiteral("?? ") + path);
            // The extra record moves those after it by one: with the rename at record 1023, "old
            // name" is record 1024 and the path f11024 is record 1025.
            if (i == renamed)
                records << QByteArrayLiteral("old name");
        }
        const QByteArray output = records.join('\0') + '\0';
        GitPorcelainReader reader;
        // Each record before the rename takes 10 bytes with its NUL, so the early pieces end
        // exactly between records. "old name" takes 9, so from then on the cuts fall inside
        // records: the one at byte 11000 comes after the first "?" of f11099.
        for (qsizetype at = 0; at < output.size(); at += 1000)
            reader.read(QByteArrayView(output).sliced(at, std::min<qsizetype>(1000, output.size() - at)));
        const QList<GitFileChange> changes = reader.finish();
        // There are 1501 records but 1500 changes; one more would mean that the original path was
        // taken for a change.
        ASSERT_EQ(changes.size(), 1500) << renamed;
        for (qsizetype i = 0; i < changes.size(); ++i) {
            ASSERT_EQ(changes[i].path, QStringLiteral("f%1").arg(10000 + i)) << renamed;
            // Looks at each change, so an original path given to a neighbour of the rename fails
            // as well.
            EXPECT_EQ(changes[i].originalPath,
                i == renamed ? std::optional(QStringLiteral("old name")) : std::optional<QString>())
                << renamed << " " << i;
        }
    }
}

TEST(GitChangeOrder, DifferentPathsNeverTieAndARenameSortsByItsNewPath)
{
    // Texts that differ only in case get the panes' order whatever order git reported them in:
    // by their characters' codes, capitals first.
    const QStringList sameKey = { QStringLiteral("README"), QStringLiteral("readme") };
    // Both reported orders must give the same list. Were the two names treated as equal, each list
    // would keep the order it came in.
    EXPECT_EQ(
        pathsOf(parsePorcelainStatus(records({ QStringLiteral("?? readme"), QStringLiteral("?? README") }))), sameKey);
    EXPECT_EQ(
        pathsOf(parsePorcelainStatus(records({ QStringLiteral("?? README"), QStringLiteral("?? readme") }))), sameKey);

    // Sorted by its original path, "z-old.txt", the rename would come after "m.txt".
    const QList<GitFileChange> renamed = parsePorcelainStatus(
        records({ QStringLiteral(" M m.txt"), QStringLiteral("R  a-new.txt"), QStringLiteral("z-old.txt") }));
    EXPECT_EQ(pathsOf(renamed), (QStringList { QStringLiteral("a-new.txt"), QStringLiteral("m.txt") }));
}

TEST(GitFileChange, LabelSymbolAndColourFollowTheFirstMatchingRule)
{
    // A letter counts in either column, and the rules are tried in order: conflict, deleted,
    // renamed, copied, added, untracked, modified, then "Changed" for the rest. So "AD" is
    // Deleted, although it was added to the index, and "RM" is Renamed, although it was modified
    // since.
    const struct {
        char16_t index, workTree;
        const char *label;
        const char *symbol;
        const QColor &colour;
    } cases[] = {
        { u'U', u'D', "Conflict", "exclamationmark.triangle.fill", ColorPalette::rose },
        { u'A', u'U', "Conflict", "exclamationmark.triangle.fill", ColorPalette::rose },
        { u'A', u'D', "Deleted", "trash.fill", ColorPalette::rose },
        { u' ', u'D', "Deleted", "trash.fill", ColorPalette::rose },
        { u'R', u' ', "Renamed", "arrow.triangle.2.circlepath", ColorPalette::cyan },
        { u'R', u'M', "Renamed", "arrow.triangle.2.circlepath", ColorPalette::cyan },
        { u'C', u' ', "Copied", "arrow.triangle.2.circlepath", ColorPalette::cyan },
        // Colour tests "added" before "renamed"; label and symbol the other way round.
        { u'A', u'R', "Renamed", "arrow.triangle.2.circlepath", ColorPalette::green },
        { u'A', u'M', "Added", "plus.circle.fill", ColorPalette::green },
        { u'?', u'?', "Untracked", "plus.circle.fill", ColorPalette::green },
        { u'M', u' ', "Modified", "pencil.circle.fill", ColorPalette::amber },
        { u' ', u'T', "Changed", "pencil.circle.fill", ColorPalette::amber },
    };
    for (const auto &test : cases) {
        const GitFileChange change = withLetters(test.index, test.workTree);
        const std::string letters = (QString(QChar(test.index)) + QChar(test.workTree)).toStdString();
        EXPECT_EQ(change.statusLabel(), QLatin1String(test.label)) << letters;
        EXPECT_EQ(change.symbolName(), QLatin1String(test.symbol)) << letters;
        EXPECT_EQ(gitStatusColor(change), test.colour) << letters;
    }
    // The table compares with the palette's own entries and would pass whatever their values were,
    // so the values are pinned here.
    EXPECT_EQ(ColorPalette::rose, QColor(255, 75, 111));
    EXPECT_EQ(ColorPalette::green, QColor(75, 208, 104));
    EXPECT_EQ(ColorPalette::cyan, QColor(22, 207, 235));
    EXPECT_EQ(ColorPalette::amber, QColor(255, 184, 53));
}

TEST(GitFileChange, StagedMeansAnIndexLetterOnATrackedPath)
{
    EXPECT_TRUE(withLetters(u'M', u' ').isStaged());
    EXPECT_TRUE(withLetters(u'A', u'M').isStaged());
    EXPECT_FALSE(withLetters(u' ', u'M').isStaged());
    EXPECT_FALSE(withLetters(u'?', u'?').isStaged());
}

TEST(GitBranchHeader, NamesTheBranchItsUpstreamAndTheCounts)
{
    using Head = GitBranchHeader::Head;
    // Three dots part the branch from its upstream, so the single dots in "fix/a.b" stay in the
    // name. A count that is not mentioned is 0. An upstream marked [gone] is reported as none, a
    // detached head has an empty branch name, and a branch without commits still gives its name.
    const struct {
        const char *record;
        Head head;
        const char *branch;
        std::optional<QString> upstream;
        int ahead, behind;
    } cases[] = {
        { "## main", Head::branch, "main", std::nullopt, 0, 0 },
        { "## main...origin/main", Head::branch, "main", QStringLiteral("origin/main"), 0, 0 },
        { "## main...origin/main [ahead 2, behind 3]", Head::branch, "main", QStringLiteral("origin/main"), 2, 3 },
        { "## fix/a.b...up/fix/a.b [behind 12]", Head::branch, "fix/a.b", QStringLiteral("up/fix/a.b"), 0, 12 },
        { "## main...origin/main [ahead 1]", Head::branch, "main", QStringLiteral("origin/main"), 1, 0 },
        { "## main...origin/gone [gone]", Head::branch, "main", std::nullopt, 0, 0 },
        { "## HEAD (no branch)", Head::detached, "", std::nullopt, 0, 0 },
        { "## No commits yet on trunk", Head::unborn, "trunk", std::nullopt, 0, 0 },
    };
    for (const auto &test : cases) {
        const auto header = GitBranchHeader::parse(QString::fromUtf8(test.record));
        // Stops here when there is no header, because the checks below look inside the optional.
        ASSERT_TRUE(header.has_value()) << test.record;
        EXPECT_EQ(header->head, test.head) << test.record;
        EXPECT_EQ(header->branch, QString::fromUtf8(test.branch)) << test.record;
        EXPECT_EQ(header->upstream, test.upstream) << test.record;
        EXPECT_EQ(header->aheadCount, test.ahead) << test.record;
        EXPECT_EQ(header->behindCount, test.behind) << test.record;
    }
    // The marker counts at the start of the record alone: this is a modified file whose name
    // happens to be "## main".
    EXPECT_FALSE(GitBranchHeader::parse(QStringLiteral(" M ## main")).has_value());
    EXPECT_FALSE(GitBranchHeader::parse(QString()).has_value());
}
