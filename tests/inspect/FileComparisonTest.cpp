/*
 * Checks how two files are compared: splitting text into lines, pairing those lines, choosing
 * between text rows, hex rows and digests alone, and a model that compares two files and can copy
 * one over the other. The diff tests pass literal text and match the rows against a short table.
 * The others write real files into a temporary tree, so that limits are met to the exact byte. The
 * model tests run in a fixed order of compare, wait, apply and wait again, because an apply relies
 * on the last comparison and is itself followed by a new one.
 */
#include "inspect/FileComparison.h"
#include "core/FileItem.h"
#include "inspect/FileComparisonModel.h"

#include "support/FileSizeLimit.h"
#include "support/LoopMount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Status = FileComparisonRowStatus;

// A row as (left number or 0, left text, right number or 0, right text, status).
struct RowCase {
    // Line numbers start at 1, which leaves 0 free to mean that this side has no line in the row.
    qsizetype left;
    QString leftText;
    qsizetype right;
    QString rightText;
    Status status;
};

// The size check comes first because the loop indexes both lists with the same k. A failed ASSERT
// only leaves this helper, so the calling test goes on with its next statement.
void expectRows(const QList<FileComparisonRow> &rows, const QList<RowCase> &expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const FileComparisonRow &row = rows[k];
        // Row ids are the positions in the list, counted from 0, whatever the line numbers on
        // either side are.
        EXPECT_EQ(row.id, k);
        EXPECT_EQ(row.leftLineNumber.value_or(0), expected[k].left);
        EXPECT_EQ(row.rightLineNumber.value_or(0), expected[k].right);
        // Presence is checked apart from the text, because a missing line and an empty line both
        // turn into an empty string in the text checks below.
        EXPECT_EQ(row.leftLine.has_value(), expected[k].left != 0);
        EXPECT_EQ(row.rightLine.has_value(), expected[k].right != 0);
        EXPECT_EQ(row.leftLine.value_or(QString()), expected[k].leftText);
        EXPECT_EQ(row.rightLine.value_or(QString()), expected[k].rightText);
        EXPECT_EQ(row.status, expected[k].status);
    }
}

// Joins without a final break, so the text has exactly `count` lines, no two alike: 3 and "l" give
// l0, l1 and l2. A final break would add an empty line and upset the pair counts that the size
// limit is tested with.
QString numberedLines(int count, const QString &prefix)
{
    QStringList lines;
    for (int k = 0; k < count; ++k)
        lines.append(prefix + QString::number(k));
    return lines.join(u'\n');
}

// The hidden entries beside the compared files whose names hold `marker`.
QStringList entriesWith(const QString &folder, const QString &marker)
{
    // QDir leaves dot files out unless Hidden is given, and the backup names start with a dot. The
    // filter matches the marker anywhere in a name, so a marker must not occur in the names of the
    // compared files themselves.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(marker);
}

// Waits on both flags because an apply is followed by a comparison. Waiting for the apply alone
// could read the result from before the copy.
bool compareFinished(FileComparisonModel &model)
{
    return waitUntil([&] { return !model.isComparing() && !model.isApplying(); });
}

} // namespace

TEST(FileComparison, LineDiffPairsBlocksAndPrefersInsertionsOnTies)
{
    // Keeping A or keeping B gives an equally long match of one line. The tie goes to the
    // insertion: the right B comes first, then A is matched, and the left B is removed last.
    expectRows(diffLines(QStringLiteral("A\nB"), QStringLiteral("B\nA")).rows,
        { { 0, {}, 1, QStringLiteral("B"), Status::onlyRight },
            { 1, QStringLiteral("A"), 2, QStringLiteral("A"), Status::identical },
            { 2, QStringLiteral("B"), 0, {}, Status::onlyLeft } });
    // One removed line meets three added ones. The block pairs from its top, so b and X make a
    // changed row, and Y and Z are left over as insertions.
    expectRows(diffLines(QStringLiteral("a\nb\nc"), QStringLiteral("a\nX\nY\nZ\nc")).rows,
        { { 1, QStringLiteral("a"), 1, QStringLiteral("a"), Status::identical },
            { 2, QStringLiteral("b"), 2, QStringLiteral("X"), Status::changed },
            { 0, {}, 3, QStringLiteral("Y"), Status::onlyRight }, { 0, {}, 4, QStringLiteral("Z"), Status::onlyRight },
            { 3, QStringLiteral("c"), 5, QStringLiteral("c"), Status::identical } });
    // Empty text counts as one empty line, not as no lines, so two empty texts still give a row.
    expectRows(diffLines(QString(), QString()).rows, { { 1, {}, 1, {}, Status::identical } });
    // A final break opens one more, empty line. It exists on the left only, which is how a missing
    // last line break shows up in the rows.
    expectRows(diffLines(QStringLiteral("a\n"), QStringLiteral("a")).rows,
        { { 1, QStringLiteral("a"), 1, QStringLiteral("a"), Status::identical }, { 2, {}, 0, {}, Status::onlyLeft } });
    // Precomposed against decomposed: equal, each side keeping its own text.
    const QString precomposed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    expectRows(diffLines(precomposed, decomposed).rows, { { 1, precomposed, 1, decomposed, Status::identical } });
}

TEST(FileComparison, EveryKindOfLineBreakEndsALineAndCarriageReturnLineFeedIsOne)
{
    // Eight breaks give nine lines. If the leading pair were taken as two breaks, an empty string
    // would follow "a".
    EXPECT_EQ(comparisonLines(QStringLiteral("a\r\nb\rc\nd\u000Be\u000Cf\u0085g\u2028h\u2029i")),
        (QStringList { "a", "b", "c", "d", "e", "f", "g", "h", "i" }));
    // Only carriage return followed by line feed is joined. The reverse order is two breaks with
    // an empty line between them.
    EXPECT_EQ(comparisonLines(QStringLiteral("a\n\rb\r\n")), (QStringList { "a", "", "b", "" }));
    const FileLineDiff diff = diffLines(QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("one\ntwo\n"));
    expectRows(diff.rows,
        { { 1, QStringLiteral("one"), 1, QStringLiteral("one"), Status::identical },
            { 2, QStringLiteral("two"), 2, QStringLiteral("two"), Status::identical },
            { 3, {}, 3, {}, Status::identical } });
}

TEST(FileComparison, FullDiffUpToOneAndAHalfMillionPairsThenPositional)
{
    // 1,000 left lines times 1,500 right lines is exactly 1,500,000 pairs, still within the limit.
    // The diff finds the inserted x, matches the next 1,000 rows and leaves 499 lines on the right
    // only.
    const FileLineDiff full = diffLines(numberedLines(1000, "l"), QStringLiteral("x\n") + numberedLines(1499, "l"));
    EXPECT_FALSE(full.usedSimplifiedAlignment);
    ASSERT_EQ(full.rows.size(), 1500);
    EXPECT_EQ(full.rows[0].status, Status::onlyRight);
    EXPECT_EQ(full.rows[1].status, Status::identical);

    // One more left line makes 1,001 times 1,500, or 1,501,500 pairs, which is over the limit.
    // Line k is then simply set against line k.
    const FileLineDiff positional
        = diffLines(numberedLines(1001, "l"), QStringLiteral("x\n") + numberedLines(1499, "l"));
    EXPECT_TRUE(positional.usedSimplifiedAlignment);
    ASSERT_EQ(positional.rows.size(), 1500);
    // The inserted line shifts every pair after it.
    EXPECT_EQ(positional.rows[1].status, Status::changed);
    // The last left line, l1000, sits at index 1000 against l999. From index 1001 on only the
    // right side has lines.
    EXPECT_EQ(positional.rows[1000].status, Status::changed);
    EXPECT_EQ(positional.rows[1001].status, Status::onlyRight);
    EXPECT_EQ(positional.rows[1499].rightLineNumber, 1500);

    // Pairs by position compare as the full diff does: precomposed against decomposed is equal.
    const QList<FileComparisonRow> composed = alignLinesByPosition(
        { QStringLiteral("caf\u00E9"), QStringLiteral("a") }, { QStringLiteral("cafe\u0301"), QStringLiteral("b") });
    ASSERT_EQ(composed.size(), 2);
    EXPECT_EQ(composed[0].status, Status::identical);
    EXPECT_EQ(composed[0].rightLine, QStringLiteral("cafe\u0301"));
    EXPECT_EQ(composed[1].status, Status::changed);

    // The lists are of unequal length with the longer one on the left, the mirror of the case
    // above: 1,000 pairs, then 1,000 rows with no right line.
    const QList<FileComparisonRow> longer = alignLinesByPosition(QStringList(2000, "same"), QStringList(1000, "same"));
    ASSERT_EQ(longer.size(), 2000);
    EXPECT_EQ(longer[999].status, Status::identical);
    EXPECT_EQ(longer[1000].status, Status::onlyLeft);
    EXPECT_EQ(longer[1999].leftLineNumber, 2000);
}

TEST(FileComparison, FilesCompareAsTextHexOrDigestsBySizeAndContent)
{
    TempTree tree;
    const QUrl crlf = QUrl::fromLocalFile(tree.writeFile("crlf.txt", "a\r\nb\r\n"));
    const QUrl lf = QUrl::fromLocalFile(tree.writeFile("lf.txt", "a\nb\n"));
    // The line breaks differ but are not part of the compared lines. No row is changed, though the
    // sizes and digests show that the bytes are not the same.
    const FileComparisonResult text = compareFiles(crlf, lf);
    ASSERT_TRUE(text.rows);
    EXPECT_FALSE(text.hexRows);
    EXPECT_EQ(text.rows->size(), 3);
    EXPECT_EQ(text.changedRowCount(), 0);
    EXPECT_EQ(text.leftByteCount, 6);
    EXPECT_EQ(text.rightByteCount, 4);
    EXPECT_NE(text.leftSHA256, text.rightSHA256);

    // A zero byte: hex rows of 16, padded short where a file ends.
    const QUrl zero = QUrl::fromLocalFile(tree.writeFile("zero.bin", QByteArray(20, '\0')));
    // Plain text by itself, but a zero byte in the other file is enough to put both sides into
    // hex.
    const QUrl plain = QUrl::fromLocalFile(tree.writeFile("plain.txt", QByteArray(35, 'p')));
    const FileComparisonResult hex = compareFiles(zero, plain);
    EXPECT_FALSE(hex.rows);
    ASSERT_TRUE(hex.hexRows);
    ASSERT_EQ(hex.hexRows->size(), 3);
    // The longer file sets the row count: 35 bytes need three rows of 16. The 20 zero bytes fill
    // one row and 4 bytes of the second, and have nothing in the third.
    const QList<qint64> offsets { 0, 16, 32 };
    const QList<qsizetype> leftSizes { 16, 4, 0 };
    const QList<qsizetype> rightSizes { 16, 16, 3 };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(hex.hexRows->at(k).offset, offsets[k]);
        EXPECT_EQ(hex.hexRows->at(k).leftBytes.size(), leftSizes[k]);
        EXPECT_EQ(hex.hexRows->at(k).rightBytes.size(), rightSizes[k]);
    }
    EXPECT_EQ(hex.hexRows->at(2).rightBytes, "ppp");

    // Invalid UTF-8: hex rows up to 65,536 bytes, above that digests and sizes only.
    QByteArray invalid(65'536, 'i');
    // 0xC3 opens a two-byte sequence in UTF-8, and the 'i' after it cannot continue one, so the
    // file does not decode as text.
    invalid[100] = char(0xC3);
    const QUrl invalidAtLimit = QUrl::fromLocalFile(tree.writeFile("limit.bin", invalid));
    const FileComparisonResult atLimit = compareFiles(invalidAtLimit, lf);
    ASSERT_TRUE(atLimit.hexRows);
    // 65,536 bytes in rows of 16 make 4,096 rows, although the other file has only 4 bytes.
    EXPECT_EQ(atLimit.hexRows->size(), 4096);
    // One byte more than the limit, and on the right this time: a single file over it, on either
    // side, rules out hex rows for both.
    const QUrl invalidAbove = QUrl::fromLocalFile(tree.writeFile("above.bin", invalid + 'i'));
    const FileComparisonResult above = compareFiles(lf, invalidAbove);
    EXPECT_FALSE(above.rows);
    EXPECT_FALSE(above.hexRows);
    EXPECT_FALSE(above.usedSimplifiedAlignment);
    EXPECT_EQ(above.rightByteCount, 65'537);

    // Text up to 2 MiB each.
    const QUrl twoMiB = QUrl::fromLocalFile(tree.writeFile("two.txt", QByteArray(2'097'152, 't')));
    EXPECT_TRUE(compareFiles(twoMiB, lf).rows);
    const QUrl overTwoMiB = QUrl::fromLocalFile(tree.writeFile("over.txt", QByteArray(2'097'153, 't')));
    // A file too long for text rows is also far beyond the 65,536 bytes allowed for hex, so
    // neither kind of row is left.
    const FileComparisonResult over = compareFiles(overTwoMiB, lf);
    EXPECT_FALSE(over.rows);
    EXPECT_FALSE(over.hexRows);
}

TEST(FileComparison, DigestsAreTheFilesSHA256)
{
    TempTree tree;
    const FileComparisonResult result = compareFiles(
        QUrl::fromLocalFile(tree.writeFile("abc", "abc")), QUrl::fromLocalFile(tree.writeFile("empty", "")));
    EXPECT_EQ(result.leftSHA256, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(result.rightSHA256, QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // The empty file has one empty line, which pairs with "abc" as a changed row instead of
    // leaving it on the left only.
    EXPECT_EQ(result.changedRowCount(), 1);
}

TEST(FileComparisonModel, ComparesOnceAtATimeAndKeepsTheLastResultOnFailure)
{
    TempTree tree;
    const QString left = tree.writeFile("left.txt", "a\nb\n");
    const QString right = tree.writeFile("right.txt", "a\nc\n");
    FileComparisonModel model(FileItem::local(left), FileItem::local(right));
    EXPECT_FALSE(model.canApply());
    model.compare();
    // The flag is already set when compare() returns, so a second call made straight away finds
    // the model busy.
    EXPECT_TRUE(model.isComparing());
    model.compare(); // dropped, not queued
    ASSERT_TRUE(compareFinished(model));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->changedRowCount(), 1);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.canApply());

    // With one file gone the next comparison must fail. The checks below expect the message and
    // the earlier result side by side.
    ASSERT_TRUE(QFile::remove(right));
    model.compare();
    ASSERT_TRUE(compareFinished(model));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Could not compare files: ")))
        << model.errorMessage()->toStdString();
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->changedRowCount(), 1);
}

TEST(FileComparisonModel, ApplyCopiesEitherWayBehindALastingBackupKeepingTheTargetsMode)
{
    TempTree tree;
    const QString left = tree.writeFile("left.txt", "new\n");
    const QString right = tree.writeFile("right.txt", "old\n");
    // The two modes differ on purpose. If the copy took the mode of its source, the check for 0644
    // would fail.
    ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(right).constData(), 0644), 0);
    FileComparisonModel model(FileItem::local(left), FileItem::local(right));
    model.compare();
    ASSERT_TRUE(compareFinished(model));

    // True copies left over right, false copies right over left.
    model.apply(true);
    EXPECT_TRUE(model.isApplying());
    EXPECT_FALSE(model.canApply());
    model.apply(true); // refused while applying
    ASSERT_TRUE(compareFinished(model));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(tree.read("right.txt"), "new\n");
    EXPECT_EQ(permissionBits(right), 0644u);
    // The leading dot and the target's own name come before this marker, so it finds the backups
    // of both files. The backup stays after a successful apply.
    const QStringList backups = entriesWith(tree.path(), QStringLiteral(".corvalent-compare-backup-"));
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral(".right.txt.corvalent-compare-backup-")));
    // A suffix of 36 characters ends the name. The next check holds its letters to upper case.
    EXPECT_EQ(backups[0].size(), QStringLiteral(".right.txt.corvalent-compare-backup-").size() + 36);
    EXPECT_EQ(backups[0].right(36), backups[0].right(36).toUpper());
    EXPECT_EQ(tree.read(backups[0]), "old\n");
    EXPECT_EQ(permissionBits(tree.path(backups[0])), 0644u);
    ASSERT_TRUE(model.lastBackupURL());
    EXPECT_EQ(*model.lastBackupURL(), QUrl::fromLocalFile(tree.path(backups[0])));
    EXPECT_TRUE(entriesWith(tree.path(), QStringLiteral(".corvalent-compare-staging-")).isEmpty());
    // No compare() was called since the apply, so this result comes from the comparison that the
    // apply itself sets off.
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->changedRowCount(), 0);
    EXPECT_EQ(model.result()->leftSHA256, model.result()->rightSHA256);

    // The other way, once the files differ again: a second backup, beside the left file.
    tree.writeFile("right.txt", "third\n");
    // The right file was rewritten after the last comparison, and an apply is refused when a file
    // differs from what was compared.
    model.compare();
    ASSERT_TRUE(compareFinished(model));
    model.apply(false);
    ASSERT_TRUE(compareFinished(model));
    EXPECT_EQ(tree.read("left.txt"), "third\n");
    EXPECT_EQ(permissionBits(left), 0755u);
    const QStringList leftBackups = entriesWith(tree.path(), QStringLiteral(".left.txt.corvalent-compare-backup-"));
    ASSERT_EQ(leftBackups.size(), 1);
    EXPECT_EQ(tree.read(leftBackups[0]), "new\n");
    EXPECT_EQ(*model.lastBackupURL(), QUrl::fromLocalFile(tree.path(leftBackups[0])));
    // The second apply adds its backup and leaves the first one in place.
    EXPECT_EQ(entriesWith(tree.path(), QStringLiteral(".corvalent-compare-backup-")).size(), 2);
}

TEST(FileComparisonModel, ApplyOverANameOfTheLongestLength)
{
    TempTree tree;
    // 251 characters plus ".txt" make 255 bytes, the longest name common Linux file systems take.
    // A backup name built from all of it would need 1 + 255 + 26 + 36 = 318 bytes, so the name has
    // to be shortened for the apply to work at all.
    const QString longName = QString(251, u'n') + QStringLiteral(".txt");
    ASSERT_EQ(longName.toUtf8().size(), 255);
    const QString left = tree.writeFile("left.txt", "left\n");
    const QString target = tree.writeFile(longName, "target\n");
    FileComparisonModel model(FileItem::local(left), FileItem::local(target));
    model.compare();
    ASSERT_TRUE(compareFinished(model));
    model.apply(true);
    ASSERT_TRUE(compareFinished(model));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    EXPECT_EQ(tree.read(longName), "left\n");
    const QStringList backups = entriesWith(tree.path(), QStringLiteral(".corvalent-compare-backup-"));
    ASSERT_EQ(backups.size(), 1);
    EXPECT_LE(QFile::encodeName(backups[0]).size(), 255);
    EXPECT_EQ(tree.read(backups[0]), "target\n");
}

// Writes fail past a size limit: the backup of a large target, then the staging copy of a large
// source. Either way the target keeps its bytes, no staging copy is left, the failure is shown
// and the files are compared again.
TEST(FileComparisonModel, AFailedApplyLeavesTheTargetAndNoStagingCopy)
{
    struct Case {
        const char *name;
        QByteArray source;
        QByteArray target;
        // Backups expected in the folder after the failure. The backup is written before the
        // staging copy, so it is there only when the staging step is the one that fails.
        int backupsLeft;
    };
    // The limit below is 16 KiB. A 64 KiB target cannot be backed up. With a 6-byte target the
    // backup fits, and the 64 KiB source then fails in the staging copy.
    const QList<Case> cases {
        { "backup", QByteArray("small\n"), QByteArray(64 * 1024, 'T'), 0 },
        { "staging", QByteArray(64 * 1024, 'S'), QByteArray("small\n"), 1 },
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        TempTree tree;
        const QString left = tree.writeFile("left.bin", each.source);
        const QString right = tree.writeFile("right.bin", each.target);
        FileComparisonModel model(FileItem::local(left), FileItem::local(right));
        model.compare();
        ASSERT_TRUE(compareFinished(model));
        int runs = 0;
        // Connected after the first comparison has finished, so only the one that follows the
        // failed apply is counted.
        QObject::connect(&model, &FileComparisonModel::resultChanged, &model, [&] { ++runs; });
        {
            // Set after both files are written, as they would not fit under it themselves, and
            // held until the apply is over.
            const FileSizeLimit limit(16 * 1024);
            model.apply(true);
            ASSERT_TRUE(waitUntil([&] { return !model.isApplying(); }));
        }
        ASSERT_TRUE(compareFinished(model));
        // The comparison that follows succeeds, yet the message of the failed apply has to survive
        // it, or the user would never see why nothing was copied.
        ASSERT_TRUE(model.errorMessage());
        EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Could not apply file changes: ")))
            << model.errorMessage()->toStdString();
        EXPECT_EQ(runs, 1);
        // No backup is reported even in the staging case, where one does remain in the folder.
        EXPECT_FALSE(model.lastBackupURL());
        EXPECT_EQ(tree.read("right.bin"), each.target);
        EXPECT_TRUE(entriesWith(tree.path(), QStringLiteral("staging")).isEmpty());
        EXPECT_EQ(entriesWith(tree.path(), QStringLiteral("backup")).size(), each.backupsLeft);
    }
}

// What is copied is what was compared, and over what was compared: a file another program
// changed since is refused before anything is made beside it, and the files are compared again.
TEST(FileComparisonModel, AnApplyAfterEitherFileChangedIsRefused)
{
    for (const bool sourceChanged : { false, true }) {
        SCOPED_TRACE(sourceChanged ? "source changed" : "target changed");
        TempTree tree;
        const QString left = tree.writeFile("left.txt", "new\n");
        const QString right = tree.writeFile("right.txt", "old\n");
        FileComparisonModel model(FileItem::local(left), FileItem::local(right));
        model.compare();
        ASSERT_TRUE(compareFinished(model));
        // Written behind the model's back, with no compare() afterwards, so its last result
        // describes content that is no longer on disk.
        tree.writeFile(sourceChanged ? "left.txt" : "right.txt", "changed since\n");
        model.apply(true);
        ASSERT_TRUE(compareFinished(model));
        // The message names the file that changed, by its name without the folder.
        EXPECT_EQ(model.errorMessage(),
            QStringLiteral("Could not apply file changes: “%1” changed on disk since it was opened.")
                .arg(sourceChanged ? "left.txt" : "right.txt"));
        // The target is untouched in both cases: it holds its old text, or what the other program
        // wrote into it.
        EXPECT_EQ(tree.read("right.txt"), sourceChanged ? "old\n" : "changed since\n");
        // Backup and staging names both contain this word, so one empty list rules out both.
        EXPECT_EQ(entriesWith(tree.path(), QStringLiteral("corvalent")), QStringList());
        EXPECT_FALSE(model.lastBackupURL());
        // Compared again, the next apply copies the files as they are now.
        model.apply(true);
        // There was no compare() in between: the refused apply had already compared the files
        // again, which is why this one goes through.
        ASSERT_TRUE(compareFinished(model));
        EXPECT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
        EXPECT_EQ(tree.read("right.txt"), tree.read("left.txt"));
    }
}

// Root applying over another user's file that has a second name: the file stays that user's and
// keeps its name elsewhere; once it has one name only, it is replaced and still that user's.
TEST(FileComparisonModel, ApplyKeepsTheTargetsOwnerAndOtherName)
{
    CORVALENT_REQUIRE_ROOT();
    TempTree tree;
    const QString left = tree.writeFile("left.txt", "new\n");
    const QString right = tree.writeFile("right.txt", "old\n");
    const QString other = tree.path("elsewhere.txt");
    // Both names lead to one inode, so the chown below, made through one of them, holds for the
    // other too.
    ASSERT_EQ(::link(QFile::encodeName(right).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chown(QFile::encodeName(right).constData(), 12345, 23456), 0);
    // Looks the file up by name on each call, because an apply may put a different inode behind
    // that name.
    const auto owner = [&] {
        struct stat info { };
        ::stat(QFile::encodeName(right).constData(), &info);
        return std::pair(info.st_uid, info.st_gid);
    };
    FileComparisonModel model(FileItem::local(left), FileItem::local(right));
    model.compare();
    ASSERT_TRUE(compareFinished(model));
    model.apply(true);
    ASSERT_TRUE(compareFinished(model));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessageText().toStdString();
    // The new text can be read through the second name only if the shared inode was written in
    // place. Renaming a new file over the target would have left "old" here.
    EXPECT_EQ(tree.read("elsewhere.txt"), "new\n");
    EXPECT_EQ(owner(), std::pair(uid_t(12345), gid_t(23456)));
    ASSERT_TRUE(model.lastBackupURL());
    EXPECT_EQ(fileBytes(model.lastBackupURL()->toLocalFile()), QByteArray("old\n"));

    ASSERT_TRUE(QFile::remove(other));
    // The source changes, so a new comparison has to come before the apply or it would be refused.
    tree.writeFile("left.txt", "newer\n");
    model.compare();
    ASSERT_TRUE(compareFinished(model));
    model.apply(true);
    ASSERT_TRUE(compareFinished(model));
    EXPECT_EQ(tree.read("right.txt"), "newer\n");
    // A file that root creates belongs to root at first, so a replacement has to be given the old
    // owner and group.
    EXPECT_EQ(owner(), std::pair(uid_t(12345), gid_t(23456)));
    EXPECT_TRUE(entriesWith(tree.path(), QStringLiteral("staging")).isEmpty());
}
