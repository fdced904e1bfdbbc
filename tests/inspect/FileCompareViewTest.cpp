/*
 * Opens the file comparison sheet on pairs of real files and checks what a user would see: text
 * rows, hex rows, digests with previews, alerts and the result of an apply. CompareSheet holds the
 * window and the sheet, and reaches labels and panels by object name and buttons by title.
 * Comparing and applying run in the background, so a test calls compared() or waits for a dialog
 * before it reads a result. The files are made so that sizes, line counts and offsets fall on or
 * just past a limit. One test needs the SFTP fixtures and shares its connection manager with the
 * whole process.
 */
#include "inspect/FileCompareView.h"
#include "core/FileItem.h"
#include "inspect/FileCompareColumn.h"
#include "inspect/FileCompareHexView.h"
#include "inspect/FileCompareSummary.h"
#include "inspect/FileCompareTextView.h"
#include "remote/SFTPConnectionManager.h"

#include "support/SSHTestServer.h"
#include "support/TestSupport.h"
#include "support/ToolTipText.h"

#include "InspectTestSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A sheet over a window of the test's own, on two files, with its first comparison done.
struct CompareSheet {
    CompareSheet(const QString &left, const QString &right)
        : CompareSheet(FileItem::local(left), FileItem::local(right))
    {
    }
    // Returns while the first comparison is still running, which lets a test look at the comparing
    // state. Call compared() before reading a result.
    CompareSheet(const FileItem &left, const FileItem &right)
    {
        window.resize(1200, 800);
        window.show();
        sheet = FileCompareView::present(&window, left, right);
    }
    ~CompareSheet()
    {
        // The pointer is null when the test has closed the sheet itself, as after Escape.
        if (sheet)
            sheet->reject();
    }

    // Waits until neither a comparison nor an apply is running. True means idle, not successful: a
    // failed comparison ends the wait as well, and a sheet that has closed never fulfils the
    // condition.
    bool compared() const
    {
        return waitUntil([&] { return sheet && !sheet->model().isComparing() && !sheet->model().isApplying(); });
    }
    QString text(const char *name) const
    {
        const auto *label = sheet->findChild<QLabel *>(QLatin1String(name));
        // A missing label gives a text of its own, so that it can't pass for a label that is
        // empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool shows(const char *name) const
    {
        const auto *widget = sheet->findChild<QWidget *>(QLatin1String(name));
        // Asks whether the widget would show inside the sheet, whatever the state of the window
        // around it. A widget on a hidden page or in a hidden panel counts as not shown.
        return widget && widget->isVisibleTo(sheet);
    }
    QPushButton *button(const QString &title) const { return buttonTitled(*sheet, title); }
    bool showsButton(const QString &title) const
    {
        QPushButton *found = button(title);
        return found && found->isVisibleTo(sheet);
    }
    FileCompareTextView &textView() const { return *sheet->textView(); }
    QStringList lines(bool left) const
    {
        FileCompareColumn *column = left ? textView().leftColumn() : textView().rightColumn();
        // One entry per row. A row without a line on this side, or with an empty one, is " ",
        // while a column with no rows at all gives a single "".
        return column->toPlainText().split(QLatin1Char('\n'));
    }
    QStringList numbers(bool left) const
    {
        return (left ? textView().leftColumn() : textView().rightColumn())->numberTexts();
    }
    QString alertShown() const
    {
        // An empty text means that no alert became visible before the wait ran out, so callers
        // compare the text and need no check of their own.
        if (!waitUntil([&] { return sheet->alert() && sheet->alert()->isVisible(); }, 5000))
            return {};
        return sheet->alert()->informativeText();
    }

    QWidget window;
    // Turns null when the sheet is deleted, which is how a test sees that it has closed.
    QPointer<FileCompareView> sheet;
};

// The last line ends in a line feed too, and the comparison counts the empty text after it as a
// line: 500 lines give 501 rows.
QByteArray numberedLines(int count, const char *prefix = "line ")
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += prefix + QByteArray::number(line) + '\n';
    return text;
}

QString lineRange(const CompareSheet &open)
{
    // The label may keep an old range while the bar is hidden, so a hidden bar gives an empty
    // text.
    return open.shows("pagingBar") ? open.text("lineRange") : QString();
}

// A picture of random pixels, too large for hex rows, saved in `format`.
QString noisyPicture(TempTree &tree, const QString &name)
{
    QImage image(240, 240, QImage::Format_RGB32);
    // The fixed seed makes two calls draw the same pixels, which the test of large files relies on
    // to get two identical pictures. Noise hardly compresses: 240 × 240 pixels of 3 random bytes
    // are 172,800 bytes, well over the 65,536 checked below.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    }
    const QString path = tree.path(name);
    EXPECT_TRUE(image.save(path));
    EXPECT_GT(QFileInfo(path).size(), 65536);
    return path;
}

QString onePagePDF(TempTree &tree, const QString &name)
{
    const QString path = tree.path(name);
    {
        // The block ends the painter first and then the writer, so the document is complete on
        // disk before its size is read.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QImage noise(240, 240, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        }
        painter.drawImage(QRect(0, 0, 4000, 4000), noise);
        painter.drawText(QPointF(200, 4500), QStringLiteral("page one"));
    }
    EXPECT_GT(QFileInfo(path).size(), 65536);
    return path;
}

// The hidden entries of `folder` whose names hold `marker`.
QStringList hiddenEntries(const QString &folder, const QString &marker)
{
    // The hidden filter is needed because backups and staging copies have names that begin with a
    // dot, which a plain listing leaves out.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([&](const QString &name) { return !name.contains(marker); });
    return names;
}

} // namespace

// Opening shows the comparing state at once, then the text result with both files' headers.
TEST(FileCompareView, OpensComparingThenShowsBothFilesAndTheirTextRows)
{
    TempTree tree;
    const QString left = tree.writeFile(QStringLiteral("one/notes.txt"), "a\nb\nc\n");
    const QString right = tree.writeFile(QStringLiteral("two/notes.txt"), "a\nX\nY\nZ\nc\n");
    CompareSheet open(left, right);
    ASSERT_TRUE(open.sheet);
    EXPECT_EQ(open.sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(open.shows("comparing"));
    EXPECT_TRUE(open.sheet->findChild<QWidget *>(QStringLiteral("comparing"))
                    ->findChildren<QLabel *>()
                    .constFirst()
                    ->text()
                    .startsWith(QStringLiteral("Comparing file contents…")));
    // Found by object name because its title changes between "Comparing…" and "Compare Again"
    // while it stays the same button.
    QPushButton *again = open.sheet->findChild<QPushButton *>(QStringLiteral("compareAgain"));
    EXPECT_EQ(again->text(), QStringLiteral("Comparing…"));
    EXPECT_FALSE(again->isEnabled());

    ASSERT_TRUE(open.compared());
    EXPECT_FALSE(open.shows("comparing"));
    EXPECT_EQ(again->text(), QStringLiteral("Compare Again"));
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(open.text("leftName"), QStringLiteral("notes.txt"));
    EXPECT_EQ(open.text("leftDetail"), QStringLiteral("6 bytes · ") + left);
    EXPECT_EQ(open.text("rightDetail"), QStringLiteral("10 bytes · ") + right);
    EXPECT_FALSE(open.shows("backupBanner"));
    EXPECT_TRUE(open.showsButton(QStringLiteral("Left → Right")));
    EXPECT_TRUE(open.showsButton(QStringLiteral("Right → Left")));

    ASSERT_TRUE(open.shows("textComparison"));
    // "b" against "X" is one change; "Y" and "Z", which have no partner on the left, are the other
    // two.
    EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("3 changed lines"));
    EXPECT_EQ(open.text("alignment"), QStringLiteral("Text comparison · smart line alignment"));
    EXPECT_FALSE(open.shows("pagingBar"));
    // The rows: identical, changed, two right only, identical, and the empty last lines.
    EXPECT_EQ(open.lines(true), QStringList({ "a", "b", " ", " ", "c", " " }));
    EXPECT_EQ(open.lines(false), QStringList({ "a", "X", "Y", "Z", "c", " " }));
    EXPECT_EQ(open.numbers(true), QStringList({ "1", "2", "", "", "3", "4" }));
    EXPECT_EQ(open.numbers(false), QStringList({ "1", "2", "3", "4", "5", "6" }));

    // Compare Again keeps the result on screen until the new one replaces it.
    again->click();
    // Checked before any wait, so the old rows must still be there at the moment the second
    // comparison starts.
    EXPECT_TRUE(open.shows("textComparison"));
    EXPECT_EQ(again->text(), QStringLiteral("Comparing…"));
    ASSERT_TRUE(open.compared());
    EXPECT_TRUE(open.shows("textComparison"));

    // Escape closes the sheet.
    QTest::keyClick(open.sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !open.sheet; }));
}

// With no earlier result to fall back on, a missing left file leaves the empty state under the
// alert, without direction buttons. Closing the alert clears the message but starts nothing new.
TEST(FileCompareView, AFailedFirstComparisonShowsTheAlertOverNoComparison)
{
    TempTree tree;
    const QString right = tree.writeFile(QStringLiteral("right.txt"), "x\n");
    CompareSheet open(tree.path(QStringLiteral("gone.txt")), right);
    EXPECT_TRUE(open.alertShown().startsWith(QStringLiteral("Could not compare files: ")));
    EXPECT_EQ(open.sheet->alert()->text(), QStringLiteral("Compare Files"));
    EXPECT_TRUE(open.shows("noComparison"));
    EXPECT_FALSE(open.showsButton(QStringLiteral("Left → Right")));
    open.sheet->alert()->reject();
    EXPECT_TRUE(waitUntil([&] { return !open.sheet->alert(); }));
    EXPECT_FALSE(open.sheet->model().errorMessage().has_value());
    EXPECT_TRUE(open.shows("noComparison"));
}

// A carriage return and line feed is one break: against its line-feed twin every row is
// identical, yet the digests differ.
TEST(FileCompareView, ALineFeedTwinShowsNoChangedLinesUnderTheAmberCount)
{
    TempTree tree;
    CompareSheet open(tree.writeFile(QStringLiteral("crlf.txt"), "one\r\ntwo\r\n"),
        tree.writeFile(QStringLiteral("lf.txt"), "one\ntwo\n"));
    ASSERT_TRUE(open.compared());
    // The bytes differ, 10 against 8, so the sheet doesn't call the files identical although no
    // row is marked.
    EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("0 changed lines"));
    EXPECT_EQ(open.lines(true), QStringList({ "one", "two", " " }));
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Next Change"))->isEnabled());
    // Emptied first, so that text left by an earlier copy can't satisfy the check.
    QApplication::clipboard()->clear();
    buttonTitled(*open.sheet, QStringLiteral("Copy Left"))->click();
    // The copy is put together from the compared lines with line feeds, so the carriage returns of
    // the left file are not in it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\n"));
}

TEST(FileCompareView, EqualFilesShowGreenAndNoDirectionButtons)
{
    TempTree tree;
    CompareSheet open(
        tree.writeFile(QStringLiteral("a.txt"), "same\n"), tree.writeFile(QStringLiteral("b.txt"), "same\n"));
    ASSERT_TRUE(open.compared());
    EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("Files are identical"));
    EXPECT_FALSE(open.showsButton(QStringLiteral("Left → Right")));
    EXPECT_FALSE(open.showsButton(QStringLiteral("Right → Left")));

    // The same size is not the same bytes.
    CompareSheet twins(tree.writeFile(QStringLiteral("c.txt"), "same\nsame\n"),
        tree.writeFile(QStringLiteral("d.txt"), "sane\nsane\n"));
    ASSERT_TRUE(twins.compared());
    EXPECT_EQ(twins.text("comparisonStatus"), QStringLiteral("2 changed lines"));
    EXPECT_TRUE(twins.showsButton(QStringLiteral("Left → Right")));
    EXPECT_TRUE(twins.showsButton(QStringLiteral("Right → Left")));
}

// 501 rows make two pages; the search filters both sides, ignoring case, and starts again from the
// first page; navigation steps through the page's changes and wraps.
TEST(FileCompareView, PagesSearchAndChangeNavigation)
{
    TempTree tree;
    QByteArray right = numberedLines(500);
    right.replace("line 3\n", "LINE three\n");
    right.replace("line 7\n", "line seven\n");
    CompareSheet open(tree.writeFile(QStringLiteral("left.txt"), numberedLines(500)),
        tree.writeFile(QStringLiteral("right.txt"), right));
    ASSERT_TRUE(open.compared());
    // 500 lines and the empty last one.
    EXPECT_EQ(lineRange(open), QStringLiteral("Lines 1–500 of 501"));
    EXPECT_EQ(open.text("pageRowCount"), QStringLiteral("500 / 501"));
    QPushButton *previousPage = open.button(QStringLiteral("Previous Page"));
    QPushButton *nextPage = open.button(QStringLiteral("Next Page"));
    EXPECT_FALSE(previousPage->isEnabled());
    EXPECT_TRUE(nextPage->isEnabled());

    // Next Change from nothing goes to the first change, then the second, then wraps round.
    QPushButton *next = open.button(QStringLiteral("Next Change"));
    QPushButton *previous = open.button(QStringLiteral("Previous Change"));
    next->click();
    EXPECT_EQ(open.textView().focusedChangeID(), 2);
    next->click();
    EXPECT_EQ(open.textView().focusedChangeID(), 6);
    // Both columns show the change's row.
    const int focusedLine = open.textView().leftColumn()->textCursor().blockNumber();
    // On the unfiltered first page the block number equals the row index, so both columns must
    // have their cursor at 6.
    EXPECT_EQ(focusedLine, 6);
    EXPECT_EQ(open.textView().rightColumn()->textCursor().blockNumber(), 6);
    // There is no third change, so the step wraps from row 6 back to row 2; the step back after it
    // wraps the other way.
    next->click();
    EXPECT_EQ(open.textView().focusedChangeID(), 2);
    previous->click();
    EXPECT_EQ(open.textView().focusedChangeID(), 6);

    nextPage->click();
    // Row 501, the empty line after the last line feed, is alone on the second page. Turning the
    // page also drops the focused change, since that row is no longer shown.
    EXPECT_EQ(lineRange(open), QStringLiteral("Lines 501–501 of 501"));
    EXPECT_EQ(open.text("pageRowCount"), QStringLiteral("1 / 501"));
    EXPECT_FALSE(nextPage->isEnabled());
    EXPECT_TRUE(previousPage->isEnabled());
    EXPECT_FALSE(open.textView().focusedChangeID().has_value());
    EXPECT_EQ(open.lines(true), QStringList({ " " }));
    EXPECT_EQ(open.numbers(true), QStringList({ "501" }));
    // The last page holds no change.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());

    // Typing in the search returns to the first page; the query matches either side, any case.
    open.textView().setSearchQuery(QStringLiteral("three"));
    EXPECT_EQ(open.textView().codePage(), 0);
    EXPECT_FALSE(open.shows("pagingBar"));
    EXPECT_EQ(open.lines(true), QStringList({ "line 3" }));
    EXPECT_EQ(open.lines(false), QStringList({ "LINE three" }));
    open.textView().setSearchQuery(QStringLiteral("Line 4"));
    EXPECT_EQ(open.lines(true).mid(0, 2), QStringList({ "line 4", "line 40" }));
    // Rows keep their line number from the file under a filter; a position in the filtered list
    // would read "1" here.
    EXPECT_EQ(open.numbers(true).first(), QStringLiteral("4"));
    EXPECT_FALSE(next->isEnabled());
    open.textView().setSearchQuery(QStringLiteral("nowhere"));
    // No row at all, which gives "" and not the " " of a row whose line is empty.
    EXPECT_EQ(open.lines(true), QStringList({ "" }));
    EXPECT_FALSE(next->isEnabled());

    // The count covers every row, whatever the search; Copy Right every right line of the result.
    EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("2 changed lines"));
    buttonTitled(*open.sheet, QStringLiteral("Copy Right"))->click();
    // Copying takes the whole result, although the search still in force shows no rows.
    EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), right);
}

// Exactly 500 matching rows fit one page, without the paging bar.
TEST(FileCompareView, FiveHundredRowsAreOnePage)
{
    TempTree tree;
    const QByteArray text = numberedLines(499);
    // 499 lines and the last one, empty on the left and "tail" on the right, make 500 rows: the
    // most that one page holds.
    CompareSheet open(
        tree.writeFile(QStringLiteral("a.txt"), text), tree.writeFile(QStringLiteral("b.txt"), text + "tail"));
    ASSERT_TRUE(open.compared());
    EXPECT_EQ(open.lines(true).size(), 500);
    EXPECT_FALSE(open.shows("pagingBar"));
}

// Above 1,500,000 line pairs the rows pair lines by position, and the view says so.
TEST(FileCompareView, LargeTextsSayTheirAlignmentIsSimplified)
{
    TempTree tree;
    // The empty last line counts. 999 and 1,499 lines become 1,000 and 1,500, whose product is
    // exactly 1,500,000 and still gets the smart alignment. One more line on the left makes 1,001
    // × 1,500 = 1,501,500, which is over the limit.
    const QString shorter = tree.writeFile(QStringLiteral("a.txt"), numberedLines(999));
    const QString longer = tree.writeFile(QStringLiteral("b.txt"), numberedLines(1499, "row "));
    const QString over = tree.writeFile(QStringLiteral("c.txt"), numberedLines(1000));
    {
        CompareSheet open(shorter, longer);
        ASSERT_TRUE(open.compared());
        EXPECT_EQ(open.text("alignment"), QStringLiteral("Text comparison · smart line alignment"));
    }
    CompareSheet open(over, longer);
    ASSERT_TRUE(open.compared());
    EXPECT_EQ(open.text("alignment"), QStringLiteral("Large text: simplified line alignment"));
    // Paired by position, the rows are as many as the lines of the longer side, 1,500 with the
    // empty last one.
    EXPECT_EQ(lineRange(open), QStringLiteral("Lines 1–500 of 1500"));
}

// The limit is 2,000 characters: a line of just that length is shown whole, and one more character
// brings the cut and its mark.
TEST(FileCompareView, LongLinesAreCutForShowingAndCopiedWhole)
{
    TempTree tree;
    const QByteArray exact(2000, 'e');
    const QByteArray over = QByteArray(2000, 'o') + "X";
    // Letters with a combining accent: 2,001 characters as the reader sees them, 4,002 code units.
    QByteArray accented;
    for (int i = 0; i < 2001; ++i)
        accented += "e\xcc\x81";
    const QByteArray left = exact + '\n' + over + '\n' + accented;
    CompareSheet open(tree.writeFile(QStringLiteral("a.txt"), left), tree.writeFile(QStringLiteral("b.txt"), "x"));
    ASSERT_TRUE(open.compared());
    const QStringList shown = open.lines(true);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0), QString::fromLatin1(exact));
    EXPECT_EQ(shown.at(1), QString(2000, QLatin1Char('o')) + QStringLiteral(" …"));
    // 2,000 visible characters of two code units each are 4,000 units. A cut counted in code units
    // would stop after half as many letters and might part an accent from its letter.
    EXPECT_EQ(shown.at(2), QString::fromUtf8(accented).left(4000) + QStringLiteral(" …"));
    buttonTitled(*open.sheet, QStringLiteral("Copy Left"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(left));
}

// Two small files that are not text: rows of 16 bytes, the rows whose sides differ on amber.
TEST(FileCompareView, SmallBinaryFilesShowTheHexTable)
{
    TempTree tree;
    // Each byte holds its own offset, so a cell's text shows which part of the file it came from.
    QByteArray left(20, '\0');
    QByteArray right(35, '\0');
    for (int i = 0; i < 35; ++i) {
        right[i] = char(i);
        if (i < 20)
            left[i] = char(i);
    }
    // Offset 18 lies in the second row, which starts at 16, and is the third byte there.
    left[18] = char(0xAB);
    CompareSheet open(tree.writeFile(QStringLiteral("a.bin"), left), tree.writeFile(QStringLiteral("b.bin"), right));
    ASSERT_TRUE(open.compared());
    ASSERT_TRUE(open.shows("hexComparison"));
    EXPECT_EQ(open.text("hexTitle"), QStringLiteral("Hex diff · 16 bytes per row"));
    const QAbstractItemModel *rows = open.sheet->hexView()->table()->model();
    // The longer side sets the count: 35 bytes fill two rows of 16 and leave 3 for a third. The
    // left side's 20 bytes end 4 bytes into the second row.
    ASSERT_EQ(rows->rowCount(), 3);
    const auto cell = [&](int row, int column) { return rows->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), QStringLiteral("00000000"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("00000010"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("00000020"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
    // 16 pairs of digits and the 15 spaces between them: 32 + 15 = 47, with no space at the end.
    EXPECT_EQ(cell(0, 1).size(), 47);
    EXPECT_EQ(cell(1, 1), QStringLiteral("10 11 AB 13"));
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_EQ(cell(2, 3), QStringLiteral("20 21 22"));
    // Only a row that differs has a background. The third row does because the left side has no
    // bytes there.
    const auto marked = [&](int row) { return rows->index(row, 1).data(Qt::BackgroundRole).isValid(); };
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    EXPECT_TRUE(marked(2));

    // Of one size and one byte apart, at the very first offset or the very last: still a diff,
    // and only the row holding that byte is marked.
    for (const int changedAt : { 0, 19 }) {
        SCOPED_TRACE(changedAt);
        QByteArray other = left;
        other[changedAt] = char(0x7F);
        // The offset is part of the file names, so each round has a pair of its own.
        CompareSheet twins(tree.writeFile(QStringLiteral("c%1.bin").arg(changedAt), left),
            tree.writeFile(QStringLiteral("d%1.bin").arg(changedAt), other));
        ASSERT_TRUE(twins.compared());
        ASSERT_TRUE(twins.shows("hexComparison"));
        EXPECT_EQ(twins.text("hexTitle"), QStringLiteral("Hex diff · 16 bytes per row"));
        EXPECT_TRUE(twins.showsButton(QStringLiteral("Left → Right")));
        const QAbstractItemModel *twinRows = twins.sheet->hexView()->table()->model();
        // 20 bytes make two rows. Offset 0 falls in the first and offset 19 in the second, and the
        // other row must stay unmarked.
        ASSERT_EQ(twinRows->rowCount(), 2);
        EXPECT_EQ(twinRows->index(0, 1).data(Qt::BackgroundRole).isValid(), changedAt < 16);
        EXPECT_EQ(twinRows->index(1, 1).data(Qt::BackgroundRole).isValid(), changedAt >= 16);
    }
}

// Large files that are not text: digests and sizes, with both previews when both are pictures or
// PDF pages, none when one is not.
TEST(FileCompareView, LargeFilesShowDigestsSizesAndPreviews)
{
    TempTree tree;
    const QString first = noisyPicture(tree, QStringLiteral("first.png"));
    const QString second = noisyPicture(tree, QStringLiteral("second.png"));
    const QString pdf = onePagePDF(tree, QStringLiteral("page.pdf"));
    QByteArray blob(70000, '\0');
    blob[5] = 'z';
    const QString data = tree.writeFile(QStringLiteral("data.bin"), blob);

    {
        CompareSheet open(first, second);
        ASSERT_TRUE(open.compared());
        ASSERT_TRUE(open.shows("binarySummary"));
        EXPECT_EQ(open.text("summaryTitle"), QStringLiteral("Files are identical"));
        EXPECT_EQ(open.text("summaryMessage"), QStringLiteral("The SHA-256 checksums match."));
        // Previews arrive some time after the comparison is done, so they need a wait of their
        // own.
        EXPECT_TRUE(waitUntil([&] { return open.sheet->summary()->showsPreviews(); }));
        EXPECT_EQ(open.text("leftDigest"), open.sheet->model().result()->leftSHA256);
    }
    {
        CompareSheet open(pdf, first);
        ASSERT_TRUE(open.compared());
        EXPECT_EQ(open.text("summaryTitle"), QStringLiteral("Binary or large files"));
        EXPECT_EQ(open.text("summaryMessage"),
            QStringLiteral("Corvalent compares the file size and SHA-256 checksum instead of displaying binary data."));
        EXPECT_TRUE(waitUntil([&] { return open.sheet->summary()->showsPreviews(); }));
    }
    {
        CompareSheet open(first, data);
        ASSERT_TRUE(open.compared());
        // Waits for the loading to end. Asking at once whether previews are shown would also give
        // "no" while they are still being made, and would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return !open.sheet->summary()->previewsPending(); }));
        EXPECT_FALSE(open.sheet->summary()->showsPreviews());
        // Sizes are in decimal units: 70,000 bytes are 70 kB.
        EXPECT_EQ(open.text("rightSize"), QStringLiteral("70 kB"));
    }
    {
        // Of one size, one byte apart.
        QByteArray changed = blob;
        // The last of the 70,000 bytes, so a comparison that stopped early or looked only at the
        // sizes would miss it.
        changed[69999] = 'z';
        CompareSheet open(data, tree.writeFile(QStringLiteral("changed.bin"), changed));
        ASSERT_TRUE(open.compared());
        EXPECT_EQ(open.text("summaryTitle"), QStringLiteral("Binary or large files"));
        EXPECT_TRUE(open.showsButton(QStringLiteral("Left → Right")));
    }
}

// "Left → Right" asks first; "Cancel" changes nothing; "Apply and create backup" gives the right file
// the left one's bytes under its own mode, behind a hidden backup the banner names.
TEST(FileCompareView, ApplyAsksThenReplacesBehindABackupTheBannerNames)
{
    TempTree tree;
    const QString left = tree.writeFile(QStringLiteral("one/script.sh"), "new\n");
    const QString right = tree.writeFile(QStringLiteral("two/script.sh"), "old\n");
    // The two modes differ on purpose: finding 0644 on the right file afterwards shows that it did
    // not take over the left file's 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(right).constData(), 0644), 0);
    CompareSheet open(left, right);
    ASSERT_TRUE(open.compared());

    open.button(QStringLiteral("Left → Right"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.sheet->confirmation() && open.sheet->confirmation()->isVisible(); }));
    // The direction is held while the question is open and is empty again once it is answered with
    // "Cancel".
    EXPECT_EQ(open.sheet->pendingCopyFromLeft(), true);
    EXPECT_EQ(open.sheet->confirmation()->text(), QStringLiteral("Apply all changes?"));
    EXPECT_EQ(open.sheet->confirmation()->informativeText(),
        QStringLiteral("The right file will be replaced with the left file. A backup of the right file will be "
                       "created beside it."));
    buttonTitled(*open.sheet->confirmation(), QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(waitUntil([&] { return !open.sheet->confirmation(); }));
    EXPECT_FALSE(open.sheet->pendingCopyFromLeft().has_value());
    EXPECT_EQ(tree.read(QStringLiteral("two/script.sh")), "old\n");
    // A backup made before the answer would show up here.
    EXPECT_TRUE(hiddenEntries(tree.path(QStringLiteral("two")), QStringLiteral(".corvalent-")).isEmpty());

    // Return and Escape press Cancel too: no key replaces a file.
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        open.button(QStringLiteral("Left → Right"))->click();
        ASSERT_TRUE(waitUntil([&] { return open.sheet->confirmation() && open.sheet->confirmation()->isVisible(); }));
        QTest::keyClick(open.sheet->confirmation(), key);
        EXPECT_TRUE(waitUntil([&] { return !open.sheet->confirmation(); })) << key;
        EXPECT_FALSE(open.sheet->pendingCopyFromLeft().has_value()) << key;
        EXPECT_FALSE(open.sheet->model().isApplying()) << key;
    }
    EXPECT_EQ(tree.read(QStringLiteral("two/script.sh")), "old\n");

    open.button(QStringLiteral("Left → Right"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.sheet->confirmation() && open.sheet->confirmation()->isVisible(); }));
    buttonTitled(*open.sheet->confirmation(), QStringLiteral("Apply and create backup"))->click();
    // The banner marks the end of the apply itself. The comparison that follows may still be
    // running, so compared() comes next, before the status is read.
    EXPECT_TRUE(waitUntil([&] { return open.shows("backupBanner"); }));
    ASSERT_TRUE(open.compared());
    EXPECT_EQ(tree.read(QStringLiteral("two/script.sh")), "new\n");
    EXPECT_EQ(permissionBits(right), 0644u);
    const QStringList backups = hiddenEntries(tree.path(QStringLiteral("two")), QStringLiteral(".corvalent-"));
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().startsWith(QStringLiteral(".script.sh.corvalent-compare-backup-")));
    // The backup holds the bytes the target had before, under the mode it had.
    EXPECT_EQ(tree.read(QStringLiteral("two/") + backups.first()), "old\n");
    EXPECT_EQ(permissionBits(tree.path(QStringLiteral("two/") + backups.first())), 0644u);
    EXPECT_EQ(open.text("backupName"), QStringLiteral("Backup: ") + backups.first());
    EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("Files are identical"));
    EXPECT_FALSE(open.showsButton(QStringLiteral("Left → Right")));
    EXPECT_EQ(tree.read(QStringLiteral("one/script.sh")), "new\n");
}

// Right over left, and a failure: a target whose folder takes no new file keeps its bytes, the
// alert says why and the files are compared again.
TEST(FileCompareView, ApplyRightToLeftAndAFailedApplyShowsTheAlert)
{
    TempTree tree;
    const QString left = tree.writeFile(QStringLiteral("one/a.txt"), "left\n");
    const QString right = tree.writeFile(QStringLiteral("two/a.txt"), "right\n");
    CompareSheet open(left, right);
    ASSERT_TRUE(open.compared());
    open.button(QStringLiteral("Right → Left"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.sheet->confirmation() && open.sheet->confirmation()->isVisible(); }));
    EXPECT_EQ(open.sheet->confirmation()->informativeText(),
        QStringLiteral("The left file will be replaced with the right file. A backup of the left file will be "
                       "created beside it."));
    buttonTitled(*open.sheet->confirmation(), QStringLiteral("Apply and create backup"))->click();
    EXPECT_TRUE(waitUntil([&] { return open.shows("backupBanner"); }));
    ASSERT_TRUE(open.compared());
    EXPECT_EQ(tree.read(QStringLiteral("one/a.txt")), "right\n");
    EXPECT_TRUE(open.text("backupName").startsWith(QStringLiteral("Backup: .a.txt.corvalent-compare-backup-")));

    // The source goes after the comparison, so the apply fails at its copy; the comparison run
    // after it fails too and its message follows the apply's in the same alert.
    tree.writeFile(QStringLiteral("two/a.txt"), "changed\n");
    open.sheet->findChild<QPushButton *>(QStringLiteral("compareAgain"))->click();
    ASSERT_TRUE(open.compared());
    // Takes away the source and its folder behind the sheet's back; the sheet still shows the
    // earlier result, so its button can be pressed.
    ASSERT_TRUE(QDir(tree.path(QStringLiteral("one"))).removeRecursively());
    QStringList messages;
    // Every message is recorded as it is set, because the failed comparison replaces the text the
    // failed apply left. The first must be the apply's, and the alert must show the last.
    QObject::connect(&open.sheet->model(), &FileComparisonModel::errorMessageChanged, open.sheet, [&] {
        if (open.sheet->model().errorMessage())
            messages.append(*open.sheet->model().errorMessage());
    });
    open.button(QStringLiteral("Left → Right"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.sheet->confirmation() && open.sheet->confirmation()->isVisible(); }));
    buttonTitled(*open.sheet->confirmation(), QStringLiteral("Apply and create backup"))->click();
    EXPECT_FALSE(open.alertShown().isEmpty());
    ASSERT_TRUE(open.compared());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Could not apply file changes: ")))
        << messages.first().toStdString();
    EXPECT_EQ(open.sheet->alert()->informativeText(), messages.last());
    EXPECT_EQ(tree.read(QStringLiteral("two/a.txt")), "changed\n");
    // The target keeps its bytes, and no staging copy is left beside it.
    EXPECT_TRUE(hiddenEntries(tree.path(QStringLiteral("two")), QStringLiteral("staging")).isEmpty());
}

// A file on the loopback server against a local one: compared from its downloaded copy, shown
// under its own name and path, never written. A left file that cannot be downloaded fails the
// comparison before the right one is fetched.
TEST(FileCompareView, ARemoteFileComparesWithALocalOneAndIsNeverWritten)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(fixtures);
    SFTPConnectionManager &manager = SFTPConnectionManager::shared();
    // Context of the connection below. The manager outlives the test, and the end of this object
    // cuts the connection, so the lambda can't run later with references to locals that are gone.
    QObject scope;
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &scope,
        [&](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
    SFTPConnectionRequest request;
    request.host = fixtures.host;
    request.port = fixtures.port;
    request.username = fixtures.passwordUser;
    request.password = fixtures.password;
    awaitTask(manager.connect(request));

    QTemporaryDir served(fixtures.passwordUserHome + QStringLiteral("/compare-XXXXXX"));
    // QTemporaryDir gives its folder to the owner alone. This mode, and 0644 on the files, let
    // another account read them, in case the server runs the session under one.
    ASSERT_EQ(::chmod(QFile::encodeName(served.path()).constData(), 0755), 0);
    const QString remotePath = served.filePath(QStringLiteral("served.txt"));
    {
        QFile file(remotePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\nb\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(remotePath).constData(), 0644), 0);
    // The item is described by hand, with the 4 bytes of "a\nb\n" as its size, and nothing is
    // asked of the server here. That also allows an item for a path that doesn't exist.
    const auto remoteItem = [&](const QString &path) {
        return FileItem::remote(SFTPConnectionManager::remoteURL(request, path), QFileInfo(path).fileName(), false,
            false, 4, QDateTime::currentDateTime(), 0644u);
    };
    TempTree tree;
    const QString local = tree.writeFile(QStringLiteral("local.txt"), "a\nc\n");
    {
        CompareSheet open(remoteItem(remotePath), FileItem::local(local));
        ASSERT_TRUE(open.compared());
        EXPECT_FALSE(open.sheet->model().errorMessage().has_value());
        ASSERT_TRUE(open.shows("textComparison"));
        EXPECT_EQ(open.text("comparisonStatus"), QStringLiteral("1 changed line"));
        EXPECT_EQ(open.lines(true), QStringList({ "a", "b", " " }));
        EXPECT_EQ(open.text("leftName"), QStringLiteral("served.txt"));
        // The path is the one on the server; the place of the downloaded copy must not show.
        EXPECT_EQ(open.text("leftDetail"), QStringLiteral("4 bytes · ") + remotePath);
        // One remote side is enough to turn off both directions, even the one that would write to
        // the local file.
        EXPECT_FALSE(open.sheet->model().canApply());
        EXPECT_FALSE(open.showsButton(QStringLiteral("Left → Right")));
        EXPECT_FALSE(open.showsButton(QStringLiteral("Right → Left")));
    }

    // The right file's name is its own, so a download of it would show in the temporary folder.
    const QString rightName = QStringLiteral("never-fetched-%1.txt").arg(QCoreApplication::applicationPid());
    const QString rightPath = served.filePath(rightName);
    {
        QFile file(rightPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
    }
    ::chmod(QFile::encodeName(rightPath).constData(), 0644);
    {
        // The right file exists and can be read, so only the order of the downloads keeps it from
        // being fetched.
        CompareSheet open(remoteItem(served.filePath(QStringLiteral("missing.txt"))), remoteItem(rightPath));
        EXPECT_TRUE(open.alertShown().startsWith(QStringLiteral("Could not compare files: ")));
        EXPECT_TRUE(open.shows("noComparison"));
    }
    QDirIterator copies(QDir::tempPath(), { rightName }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(copies.hasNext()) << copies.next().toStdString();
    // Ends the session, since the shared manager would otherwise carry it into later tests.
    awaitTask(manager.disconnect(request.sessionKey()));
}

// A file's header names it as written, even when its path looks like markup.
TEST(FileCompareView, AHeaderNamesItsFileAsWrittenEvenWhenItLooksLikeMarkup)
{
    TempTree tree;
    // The slash in the closing tag parts folders too, so the file lies in "b>" inside "<b>one<",
    // and the whole path reads as markup.
    const QString left = tree.writeFile(QStringLiteral("<b>one</b>/notes.txt"), "a\n");
    const QString right = tree.writeFile(QStringLiteral("two/notes.txt"), "b\n");
    CompareSheet open(left, right);
    ASSERT_TRUE(open.compared());
    QWidget *header = open.sheet->findChild<QLabel *>(QStringLiteral("leftName"));
    // The tooltip may sit on a widget around the name label, so the search climbs until one has a
    // text. It ends in null when none does, which the check below catches.
    while (header && header->toolTip().isEmpty())
        header = header->parentWidget();
    ASSERT_TRUE(header);
    // Compares the text as a reader sees it: a path taken as markup would lose its tags and no
    // longer match.
    EXPECT_EQ(toolTipAsRead(header->toolTip()), left);
}
