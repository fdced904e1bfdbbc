/*
 * Drives the hex editor sheet with mouse clicks, key events and button presses, then checks the
 * model's bytes, the grid's cells, the alerts and the file on disk. A test makes a temporary tree,
 * opens a sheet on a file in it and waits for the load to end before it touches any cell. Loads,
 * saves, cell editors and alerts finish through the event loop, so their results are awaited
 * rather than read right after the call. Widgets are looked up by object name or button title,
 * which makes those strings part of what the tests depend on. The tree is declared before the
 * sheet, so the sheet is closed while its file still exists.
 */
#include "inspect/HexEditorView.h"
#include "core/FileItem.h"
#include "inspect/HexGrid.h"
#include "inspect/HexGridModel.h"

#include "support/TestSupport.h"

#include "InspectTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A sheet on a file of the test's own, shown over a window, loaded.
struct OpenSheet {
    // Writes the file first and then delegates, so the item describes a file that already exists
    // with its contents.
    OpenSheet(TempTree &tree, const QString &name, const QByteArray &contents)
        : OpenSheet(FileItem::local(tree.writeFile(name, contents)))
    {
    }
    explicit OpenSheet(const FileItem &item)
    {
        window.resize(1100, 760);
        window.show();
        sheet = HexEditorView::present(&window, item);
        // The pointer is tested before the model is asked, as the sheet may be gone while events
        // run. A load that fails also ends the wait, which the test of the too large file relies
        // on.
        EXPECT_TRUE(waitUntil([&] { return sheet && !sheet->model().isLoading(); }));
    }
    // Closes the sheet while the window under it still exists: members are destroyed only after
    // this body. The pointer is null if the sheet has already been deleted.
    ~OpenSheet()
    {
        if (sheet)
            sheet->reject();
    }

    HexGrid &grid() const { return *sheet->grid(); }
    // One byte has two cells, one in the hex columns and one in the character column; both are
    // addressed by the byte's offset in the file, not by row and column.
    QModelIndex hexCell(qint64 offset) const { return grid().gridModel().hexIndex(offset); }
    QModelIndex asciiCell(qint64 offset) const { return grid().gridModel().asciiIndex(offset); }
    void click(const QModelIndex &index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // The click position is in viewport coordinates, so the row must be scrolled into view
        // before its rectangle is taken; otherwise the click would land outside the viewport.
        grid().scrollTo(index);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, modifiers, grid().visualRect(index).center());
    }
    // Clicks the cell and waits until its line edit has the keys, its text selected.
    QLineEdit *typeInto(const QModelIndex &index) const
    {
        click(index);
        QLineEdit *editor = nullptr;
        // The editor opens some time after the click. Waiting until its whole text is selected
        // matters because the first key then replaces the old value instead of being inserted into
        // it. After a timeout the result may be null, so callers assert it.
        EXPECT_TRUE(waitUntil([&] {
            editor = qobject_cast<QLineEdit *>(grid().cellEditor());
            return editor && editor->selectedText() == editor->text() && !editor->text().isEmpty();
        }));
        return editor;
    }
    QString messageShown() const
    {
        // Gives an empty string when no alert becomes visible in time, so a comparison with the
        // expected message fails instead of dereferencing a null alert.
        if (!waitUntil([&] { return sheet->alert() && sheet->alert()->isVisible(); }, 3000))
            return {};
        return sheet->alert()->informativeText();
    }
    void dismissAlert() const
    {
        // Needs an alert to be open. Waiting for it to go keeps the next message from being
        // confused with this one, and the model must have dropped its error along with the alert.
        sheet->alert()->reject();
        EXPECT_TRUE(waitUntil([&] { return !sheet->alert(); }));
        EXPECT_FALSE(sheet->model().errorMessage().has_value());
    }

    QWidget window;
    // Becomes null by itself when the sheet is deleted, which the wait for loading and the
    // destructor both check.
    QPointer<HexEditorView> sheet;
};

// Gives an empty string while the label is hidden, so tests can tell "no selection shown" from a
// count. Visibility is asked relative to the sheet, so it does not depend on the sheet itself
// being on screen.
QString selectionCount(const HexEditorView &sheet)
{
    const auto *label = sheet.findChild<QLabel *>(QStringLiteral("selectionCount"));
    return label->isVisibleTo(const_cast<HexEditorView *>(&sheet)) ? label->text() : QString();
}

} // namespace

// Seventeen bytes are one more than a row holds, which gives the shortest possible last row.
TEST(HexEditorView, TheGridHasItsHeaderAndKeepsAShortLastRowsCharactersInLine)
{
    TempTree tree;
    QByteArray bytes;
    // The values run from 0x41 (A) to 0x51 (Q), so the byte at offset 16, alone on the last row,
    // must read 51.
    for (int i = 0; i < 17; ++i)
        bytes.append(char(0x41 + i));
    OpenSheet open(tree, QStringLiteral("seventeen.bin"), bytes);
    const HexGridModel &model = open.grid().gridModel();
    QStringList header;
    // The header is row 0 of the model itself. Columns with no header text are left out, so the
    // comparison covers only the titled ones.
    for (int column = 0; column < model.columnCount(); ++column) {
        if (const QString text = model.index(0, column).data().toString(); !text.isEmpty())
            header << text;
    }
    QStringList expected { QStringLiteral("OFFSET") };
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    expected << QStringLiteral("ASCII");
    EXPECT_EQ(header, expected);

    // The header plus two rows of bytes: offsets 0 to 15 and offset 16.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("00000000"));
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("00000010"));
    // The second row: one hex cell and one character, the rest empty, the characters in line.
    int cells = 0;
    // Only cells that stand for a byte are enabled, so the offset column and the empty places
    // after the last byte do not count.
    for (int column = 0; column < model.columnCount(); ++column)
        cells += model.index(2, column).flags().testFlag(Qt::ItemIsEnabled) ? 1 : 0;
    EXPECT_EQ(cells, 2);
    EXPECT_EQ(model.index(2, HexGridModel::firstHexColumn).data().toString(), QStringLiteral("51"));
    EXPECT_EQ(open.grid().visualRect(open.asciiCell(16)).left(), open.grid().visualRect(open.asciiCell(0)).left());
    EXPECT_EQ(open.asciiCell(0).data().toString(), QStringLiteral("A"));
}

TEST(HexEditorView, TypingTwoHexDigitsOrACharacterWritesTheByteAndNothingElseDoes)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), QByteArray(64, 'A'));
    HexEditorModel &model = open.sheet->model();

    QLineEdit *cell = open.typeInto(open.hexCell(3));
    ASSERT_TRUE(cell);
    // The selected "41" is replaced by the typed digits. The byte is written once two digits are
    // there, and the cell then shows them in upper case without losing the focus.
    QTest::keyClicks(cell, QStringLiteral("4f"));
    EXPECT_EQ(quint8(model.data().at(3)), 0x4F);
    EXPECT_EQ(cell->text(), QStringLiteral("4F"));
    EXPECT_TRUE(cell->hasFocus());
    // 0x4F is the letter O: the character cell follows an edit made in the hex cell of the same
    // byte.
    EXPECT_EQ(open.asciiCell(3).data().toString(), QStringLiteral("O"));

    cell = open.typeInto(open.hexCell(4));
    ASSERT_TRUE(cell);
    // Spaces around the digits are ignored, so this writes 0x0A; the undo count further down shows
    // that the whole entry made a single step.
    QTest::keyClicks(cell, QStringLiteral(" 0a "));
    EXPECT_EQ(quint8(model.data().at(4)), 0x0A);

    // Text that is no byte stays in the cell and writes nothing.
    for (const QString &typed : { QStringLiteral("4"), QStringLiteral("4F0"), QStringLiteral("G1") }) {
        cell = open.typeInto(open.hexCell(10));
        ASSERT_TRUE(cell);
        cell->setText(typed);
        // Setting the text of a line edit from code does not emit textEdited, so the signal is
        // sent by hand to reach what real typing would reach.
        Q_EMIT cell->textEdited(typed);
        EXPECT_EQ(model.data().at(10), 'A') << typed.toStdString();
        EXPECT_EQ(cell->text(), typed);
    }
    // One step each for offsets 3 and 4; the three refused texts added none.
    EXPECT_EQ(model.undoStack().size(), 2);

    cell = open.typeInto(open.asciiCell(5));
    ASSERT_TRUE(cell);
    // QTest types ASCII only: the key press of an é as a keyboard layout with it sends it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QApplication::sendEvent(cell, &press);
    // In UTF-8 an é is the two bytes C3 A9, but a cell holds one byte, so only the first is
    // written and the next byte is not overwritten. C3 is no printable ASCII character and shows
    // as a dot.
    EXPECT_EQ(quint8(model.data().at(5)), 0xC3);
    EXPECT_EQ(cell->text(), QStringLiteral("."));
    EXPECT_EQ(open.hexCell(5).data().toString(), QStringLiteral("C3"));
}

TEST(HexEditorView, BytesShownAsDotsAreNotWrittenByShowingThem)
{
    TempTree tree;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The last two bytes, 0x20 and 0x7E, are the ends of the printable ASCII range.
    OpenSheet open(tree, QStringLiteral("binary.bin"), QByteArray("\x00\x7F\x80\xFF\x20\x7E", 6));
    EXPECT_EQ(open.asciiCell(0).data().toString(), QStringLiteral("."));
    EXPECT_EQ(open.asciiCell(4).data().toString(), QStringLiteral(" "));
    EXPECT_EQ(open.asciiCell(5).data().toString(), QStringLiteral("~"));
    // Opens an editor on each of the four dotted bytes in turn, leaving the previous one each
    // time. If opening or leaving a cell committed its text, the dot would be written as 0x2E and
    // Save would turn on.
    for (qint64 offset = 0; offset < 4; ++offset)
        ASSERT_TRUE(open.typeInto(open.asciiCell(offset)));
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Save"))->isEnabled());
    EXPECT_FALSE(open.sheet->model().hasChanges());
}

TEST(HexEditorView, ShiftClickSelectsARangeAndTheCountSaysHowMany)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), QByteArray(64, 'x'));
    EXPECT_EQ(selectionCount(*open.sheet), QString());
    open.click(open.hexCell(3));
    // The range includes both ends, offsets 3 to 7, hence five bytes. It starts in a hex cell and
    // ends in a character cell, as the selection is one of bytes and not of cells.
    open.click(open.asciiCell(7), Qt::ShiftModifier);
    EXPECT_EQ(selectionCount(*open.sheet), QStringLiteral("5 bytes selected"));
    EXPECT_TRUE(open.hexCell(5).data(HexGridModel::IsSelectedRole).toBool());
    EXPECT_TRUE(open.asciiCell(5).data(HexGridModel::IsSelectedRole).toBool());
    // A click without Shift drops the range and selects just the clicked byte.
    open.click(open.hexCell(20));
    EXPECT_EQ(selectionCount(*open.sheet), QStringLiteral("1 byte selected"));
}

TEST(HexEditorView, GoingToAnOffsetCentresItsRow)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("large.bin"), QByteArray(64 * 1024, 'x'));
    // At its smallest the sheet's grid is low enough for row 8 to reach the centre.
    open.sheet->resize(open.sheet->minimumSize());
    ASSERT_TRUE(waitUntil([&] { return open.sheet->size() == open.sheet->minimumSize(); }));
    // Carries out the pending layout work now, so that the viewport height measured below is the
    // final one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *offset = open.sheet->findChild<QLineEdit *>(QStringLiteral("hexOffset"));
    // The row's rectangle and the viewport's height share the same coordinates, so zero means
    // exactly centred; the check allows one pixel for rounding.
    const auto rowCentreFromMiddle = [&](qint64 byte) {
        const QRect row = open.grid().visualRect(open.hexCell(byte));
        return row.center().y() - open.grid().viewport()->height() / 2;
    };
    // At 16 bytes a row, 0x80 is row 8, close to the top, and 0x8000 is row 2048, the middle of
    // the file's 4096 rows.
    for (const auto &[text, byte] : { std::pair { "0x80", 128 }, std::pair { "0x8000", 0x8000 } }) {
        offset->setText(QString::fromLatin1(text));
        buttonTitled(*open.sheet, QStringLiteral("Go"))->click();
        EXPECT_LE(std::abs(rowCentreFromMiddle(byte)), 1) << text;
        EXPECT_TRUE(open.hexCell(byte).data(HexGridModel::IsSelectedRole).toBool()) << text;
    }

    // Scrolled away, the same target does not scroll back.
    open.grid().verticalScrollBar()->setValue(0);
    buttonTitled(*open.sheet, QStringLiteral("Go"))->click();
    EXPECT_EQ(open.grid().verticalScrollBar()->value(), 0);
}

TEST(HexEditorView, SaveReadsSavingWhileItRunsAndIsOffAfterwards)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), "abcdef");
    QPushButton *save = open.sheet->findChild<QPushButton *>(QStringLiteral("hexSave"));
    EXPECT_FALSE(save->isEnabled());
    open.sheet->model().updateByte(0, 'Z');
    EXPECT_TRUE(save->isEnabled());
    save->click();
    // Read straight after the click, before the event loop runs again, so the save cannot yet have
    // been reported as finished.
    EXPECT_EQ(save->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !open.sheet->model().isSaving(); }));
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(tree.read(QStringLiteral("data.bin")), "Zbcdef");
}

TEST(HexEditorView, AFlaggedFileIsViewOnlyYetSelectsAndCopies)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("invoice.pdf.sh"), "#!/bin/sh\necho hi\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    // The mark is stored in an extended attribute, which some file systems do not support; without
    // it the file would not be flagged as the test needs.
    if (!markDownloaded(path))
        GTEST_SKIP() << "no user extended attributes here";
    OpenSheet open { FileItem::local(path) };
    const QWidget *badge = open.sheet->findChild<QWidget *>(QStringLiteral("viewOnlyBadge"));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->findChild<QLabel *>() && open.sheet->findChild<QLabel *>(QStringLiteral("readOnlyReason")));
    const QString reason = open.sheet->findChild<QLabel *>(QStringLiteral("readOnlyReason"))->text();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Editing is disabled because this file is potentially risky: ")));
    // The bullet separates reasons, so its presence shows that more than one was listed.
    EXPECT_TRUE(reason.contains(QStringLiteral(" • ")));

    open.click(open.hexCell(2));
    EXPECT_EQ(selectionCount(*open.sheet), QStringLiteral("1 byte selected"));
    QTest::qWait(20); // a cell that could be typed into would open within this
    EXPECT_EQ(open.grid().cellEditor(), nullptr);
    EXPECT_TRUE(buttonTitled(*open.sheet, QStringLiteral("Copy"))->isEnabled());
    buttonTitled(*open.sheet, QStringLiteral("Copy"))->click();
    // The byte at offset 2 of "#!/bin/sh" is the slash, 0x2F. Copying stays possible because it
    // leaves the file alone, while the buttons that would change it are off.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2F"));
    QPushButton *paste = buttonTitled(*open.sheet, QStringLiteral("Paste"));
    ASSERT_TRUE(paste);
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Undo"))->isEnabled());
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Save"))->isEnabled());
}

// "Paste" opens its menu like the other buttons of the bar open their action: as wide as they are,
// with room for its title and its whole menu arrow.
TEST(HexEditorView, ThePasteButtonIsAsWideAsItsNeighboursWithItsArrowWhole)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), QByteArray(64, 'x'));
    QPushButton *paste = buttonTitled(*open.sheet, QStringLiteral("Paste"));
    ASSERT_TRUE(paste);
    ASSERT_TRUE(paste->menu());
    EXPECT_EQ(paste->menu()->actions().size(), 2);
    // The size hint covers the title and the menu arrow, so a narrower button would cut one of
    // them off.
    EXPECT_GE(paste->width(), paste->sizeHint().width());
    for (const char *neighbour : { "Undo", "Redo", "Copy" })
        EXPECT_EQ(paste->width(), buttonTitled(*open.sheet, QLatin1String(neighbour))->width()) << neighbour;
}

TEST(HexEditorView, EveryMessageOfTheModelShowsInTheAlert)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), QByteArray(8, '\0'));
    HexEditorModel &model = open.sheet->model();
    QClipboard *clipboard = QApplication::clipboard();
    auto *query = open.sheet->findChild<QLineEdit *>(QStringLiteral("hexSearchQuery"));
    // The cases run in this order and build on each other's state: the selection, the clipboard,
    // the search mode and the query carry over from one to the next, so moving a case can change
    // which message appears.
    const struct {
        const char *message;
        std::function<void()> cause;
    } cases[] = {
        { "Select a byte before pasting.",
            [&] {
                // The clipboard holds valid bytes and nothing has been selected yet, so the
                // missing selection is the only thing to complain about.
                clipboard->setText(QStringLiteral("00"));
                model.pasteHex();
            } },
        { "Clipboard does not contain hexadecimal bytes. Use values such as DE AD BE EF.",
            [&] {
                model.select(0, false);
                clipboard->setText(QStringLiteral("xyz"));
                model.pasteHex();
            } },
        { "Clipboard does not contain text.",
            [&] {
                clipboard->setText(QString());
                model.pasteText();
            } },
        { "Only 2 bytes were pasted because the selection reaches the end of the file.",
            [&] {
                // The file has eight bytes, so from offset 6 there is room for two: 01 and 02 are
                // written and 03 is dropped. This also leaves the unsaved change that the failed
                // save below needs for its Save button to be on.
                model.select(6, false);
                clipboard->setText(QStringLiteral("01 02 03"));
                model.pasteHex();
            } },
        { "Enter hexadecimal bytes such as DE AD BE EF.",
            [&] {
                query->clear();
                buttonTitled(*open.sheet, QStringLiteral("Find Next"))->click();
            } },
        { "Enter text to search for.",
            [&] {
                // The query is still empty from the case before; only the mode differs, and with
                // it the message.
                open.sheet->setSearchMode(HexSearchMode::text);
                buttonTitled(*open.sheet, QStringLiteral("Find Next"))->click();
            } },
        { "No match found.",
            [&] {
                // The file now holds zero bytes and 01 02, so the text cannot occur in it.
                // Emitting returnPressed starts the search as the Return key would.
                query->setText(QStringLiteral("zz"));
                Q_EMIT query->returnPressed();
            } },
        { "Enter a valid byte offset, for example 128 or 0x80.",
            [&] {
                // 8 is a well-formed number but lies one past the last offset, 7, so it is the
                // range that is refused.
                open.sheet->findChild<QLineEdit *>(QStringLiteral("hexOffset"))->setText(QStringLiteral("8"));
                buttonTitled(*open.sheet, QStringLiteral("Go"))->click();
            } },
    };
    for (const auto &each : cases) {
        each.cause();
        EXPECT_EQ(open.messageShown(), QString::fromUtf8(each.message));
        ASSERT_TRUE(open.sheet->alert());
        EXPECT_EQ(open.sheet->alert()->text(), QStringLiteral("Hex Editor"));
        open.dismissAlert();
    }

    // A failed save, the file kept immutable meanwhile.
    const QString path = tree.path(QStringLiteral("data.bin"));
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    const int locked = FS_IMMUTABLE_FL;
    // Setting the immutable flag takes a privilege and a file system that supports it. Where
    // either is lacking, this part is left out and the rest of the test still counts.
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && ::ioctl(descriptor, FS_IOC_SETFLAGS, &locked) == 0) {
        buttonTitled(*open.sheet, QStringLiteral("Save"))->click();
        // The message is awaited while the file is still immutable, so the save really fails. The
        // old flags go back before the checks, since an immutable file could not be removed with
        // the tree.
        const QString message = open.messageShown();
        ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not save data.bin: "))) << message.toStdString();
        open.dismissAlert();
    }
    ::close(descriptor);
}

TEST(HexEditorView, AFileTooLargeShowsTheFailurePanelAndTheReason)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("large.bin"));
    // 8 × 1024 × 1024 is 8,388,608, so this is one byte over the limit.
    ASSERT_TRUE(QFile::resize(path, 8'388'609));
    OpenSheet open { FileItem::local(path) };
    const QWidget *failure = open.sheet->findChild<QWidget *>(QStringLiteral("hexFailure"));
    EXPECT_EQ(open.sheet->findChild<QStackedWidget *>()->currentWidget(), failure);
    EXPECT_EQ(failure->findChild<QLabel *>(QStringLiteral("unavailableTitle"))->text(),
        QStringLiteral("File could not be opened"));
    EXPECT_EQ(failure->findChild<QLabel *>(QStringLiteral("unavailableDescription"))->text(),
        QStringLiteral("Hex Editor supports local regular files up to 8 MB."));
    // The reason comes in an alert on top of the panel, which itself names only the general limit.
    EXPECT_TRUE(open.messageShown().startsWith(QStringLiteral("This file is ")));
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Save"))->isEnabled());
    EXPECT_FALSE(buttonTitled(*open.sheet, QStringLiteral("Copy"))->isEnabled());
    EXPECT_TRUE(buttonTitled(*open.sheet, QStringLiteral("Close"))->isEnabled());
}

// A save over a file another program changed asks over the sheet; Escape and Return both cancel,
// Reload shows the file as it is now and Save Anyway writes the edit over it.
TEST(HexEditorView, ASaveOverAChangedFileAsksWithCancelTheDefault)
{
    TempTree tree;
    OpenSheet open(tree, QStringLiteral("data.bin"), "abcdef");
    HexEditorModel &model = open.sheet->model();
    model.updateByte(0, 'Z');
    tree.writeFile(QStringLiteral("data.bin"), "changed elsewhere");
    QPushButton *save = open.sheet->findChild<QPushButton *>(QStringLiteral("hexSave"));
    // Each call needs Save to be on, and so an unsaved edit. It returns only once the box is
    // visible, so callers may use the box directly after asserting the result.
    const auto asked = [&] {
        save->click();
        return waitUntil([&] { return open.sheet->changedOnDiskBox() && open.sheet->changedOnDiskBox()->isVisible(); });
    };

    // The two keys take different ways to the same end: Escape goes to the box's cancel button,
    // Return to its default button.
    for (const Qt::Key key : { Qt::Key_Escape, Qt::Key_Return }) {
        ASSERT_TRUE(asked());
        QMessageBox *box = open.sheet->changedOnDiskBox();
        EXPECT_EQ(box->informativeText(), QStringLiteral("“data.bin” changed on disk since it was opened."));
        QStringList titles;
        for (QAbstractButton *button : box->buttons())
            titles << button->text();
        // Sorted so that the comparison does not depend on the order in which the box lists its
        // buttons.
        titles.sort();
        EXPECT_EQ(titles,
            (QStringList { QStringLiteral("Cancel"), QStringLiteral("Reload"), QStringLiteral("Save Anyway") }));
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        QTest::keyClick(box, key);
        ASSERT_TRUE(waitUntil([&] { return !open.sheet->changedOnDiskBox(); }));
        // After a cancel the other program's bytes are untouched and the edit is still pending,
        // which is what lets the next round ask again.
        EXPECT_EQ(tree.read(QStringLiteral("data.bin")), "changed elsewhere");
        EXPECT_TRUE(model.hasChanges());
        EXPECT_TRUE(save->isEnabled());
    }

    ASSERT_TRUE(asked());
    buttonTitled(*open.sheet->changedOnDiskBox(), QStringLiteral("Reload"))->click();
    // Checks the bytes as well as the loading state: right after the click the load may not have
    // begun, and the state alone would then end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading() && model.data() == "changed elsewhere"; }));
    EXPECT_EQ(open.grid().gridModel().rowCount(), 3); // the header and two rows of the new bytes
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(open.sheet->alert());

    // Save Anyway writes the edit over the other program's change.
    model.updateByte(0, 'Y');
    // This text has the same 17 bytes in length as the one loaded before, so the change cannot be
    // noticed by the file's size alone.
    tree.writeFile(QStringLiteral("data.bin"), "changed once more");
    ASSERT_TRUE(asked());
    buttonTitled(*open.sheet->changedOnDiskBox(), QStringLiteral("Save Anyway"))->click();
    ASSERT_TRUE(waitUntil([&] { return !model.isSaving() && !model.hasChanges(); }));
    // The whole buffer is written, not just the edited byte: the result is the reloaded text with
    // its first letter replaced, and nothing of "once more" remains.
    EXPECT_EQ(tree.read(QStringLiteral("data.bin")), "Yhanged elsewhere");
    EXPECT_FALSE(open.sheet->changedOnDiskBox());
    EXPECT_FALSE(open.sheet->alert());
}
