/*
 * Drives the hex editor's model through loading, selecting, editing, pasting, searching, jumping
 * to offsets and saving, and checks its state after each step. Loads and saves finish later than
 * the call that starts them, so a test starts one and waits for isLoading or isSaving to turn
 * false before it looks at the result. Edits, selections and searches are checked as soon as the
 * call returns. Failures show up as errorMessage, which tests clear between cases so that an old
 * message cannot pass for a new one. The clipboard is shared by the whole process, so a test sets
 * it before it pastes.
 */
#include "inspect/HexEditorModel.h"
#include "core/FileItem.h"

#include "support/TestSupport.h"
#include "support/UnprivilegedUser.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A model loaded from a file of the test's own.
struct LoadedModel {
    // Returns once the load has ended, and the wait ends on a failed load as well as on a good
    // one. The check is an EXPECT because a fatal assertion cannot be used in a constructor. The
    // tree is the caller's and has to outlive this object for as long as the file is needed.
    LoadedModel(TempTree &tree, const QString &name, const QByteArray &contents)
        : path(tree.writeFile(name, contents))
        , model(FileItem::local(path))
    {
        model.load();
        EXPECT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    }

    // Has to stay above model: members are initialised in the order of declaration, and model is
    // built from this path.
    QString path;
    HexEditorModel model;
};

// The upper bound is one past the last byte, so a single selected byte at 10 is 10 to 11. An unset
// range gives false, so callers need not test for it first.
bool sameRange(const std::optional<HexRange> &range, qint64 lower, qint64 upper)
{
    return range && range->lower == lower && range->upper == upper;
}

} // namespace

TEST(HexEditorModel, LoadsAFileOfTheLimitAndRefusesALargerOneForGood)
{
    TempTree tree;
    const QString exact = tree.writeFile(QStringLiteral("exact.bin"));
    ASSERT_TRUE(QFile::resize(exact, 8'388'608));
    HexEditorModel loaded(FileItem::local(exact));
    // A new model counts as loading before load() is called, so there is no moment at which it
    // looks loaded and empty.
    EXPECT_TRUE(loaded.isLoading());
    EXPECT_FALSE(loaded.canEdit());
    loaded.load();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isLoading(); }));
    EXPECT_TRUE(loaded.didLoad());
    EXPECT_TRUE(loaded.canEdit());
    EXPECT_EQ(loaded.data().size(), 8'388'608);
    // Sixteen bytes to a row: 8,388,608 / 16 = 524,288.
    EXPECT_EQ(loaded.rowCount(), 524'288);
    EXPECT_FALSE(loaded.hasChanges());

    const QString larger = tree.writeFile(QStringLiteral("larger.bin"));
    ASSERT_TRUE(QFile::resize(larger, 8'388'609));
    HexEditorModel refused(FileItem::local(larger));
    refused.load();
    ASSERT_TRUE(waitUntil([&] { return !refused.isLoading(); }));
    EXPECT_FALSE(refused.didLoad());
    EXPECT_FALSE(refused.canEdit());
    ASSERT_TRUE(refused.errorMessage().has_value());
    EXPECT_TRUE(refused.errorMessage()->startsWith(QStringLiteral("This file is ")));
    EXPECT_TRUE(refused.errorMessage()->contains(QStringLiteral(". Hex Editor currently supports files up to ")));
    // A failed load is never retried.
    refused.clearErrorMessage();
    // The message was cleared first, so one seen after the wait could only come from a second
    // load.
    refused.load();
    QTest::qWait(50); // a second load would report again within this
    EXPECT_FALSE(refused.errorMessage().has_value());
}

TEST(HexEditorModel, AFifoInTheFilesPlaceFailsAtOnce)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("swapped.bin"), "bytes");
    HexEditorModel model(FileItem::local(path));
    // The model is built while the path is still a regular file and the pipe takes its place
    // before the load, so the load itself has to notice. An open that waited for a writer would
    // leave isLoading true until the wait gives up.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    model.load();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }, 5000));
    EXPECT_FALSE(model.didLoad());
    EXPECT_TRUE(model.errorMessage().has_value());
}

TEST(HexEditorModel, EditsKeepTwoThousandGroupsAndUndoRedoWholeGroups)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("data.bin"), QByteArray(4096, '\0'));
    HexEditorModel &model = loaded.model;

    // Writing the value a byte already has records no group and marks no change.
    model.updateByte(0, 0);
    EXPECT_TRUE(model.undoStack().isEmpty());
    EXPECT_FALSE(model.hasChanges());
    // The file has offsets 0 to 4095; one past the end and one before the start are both ignored.
    model.updateByte(4096, 1);
    model.updateByte(-1, 1);
    EXPECT_TRUE(model.undoStack().isEmpty());

    // Each call is a group of its own, at offsets 0 to 2000. The history holds 2000, so the 2001st
    // push drops the group for offset 0.
    for (int i = 0; i < 2001; ++i)
        model.updateByte(i, 0xAA);
    EXPECT_EQ(model.undoStack().size(), 2000);
    while (model.canUndo())
        model.undo();
    // The first edit fell off the history: undoing everything ends one edit past the file.
    EXPECT_EQ(quint8(model.data().at(0)), 0xAA);
    EXPECT_EQ(model.data().mid(1, 2000), QByteArray(2000, '\0'));
    // An empty undo stack does not mean an unchanged file: byte 0 still differs from what is on
    // disk.
    EXPECT_TRUE(model.hasChanges());
    EXPECT_EQ(model.redoStack().size(), 2000);

    // The undos ran from offset 2000 down to 1, so the first redo brings back offset 1.
    model.redo();
    EXPECT_EQ(quint8(model.data().at(1)), 0xAA);
    // A new edit throws away the 1999 groups that could still be redone.
    model.updateByte(3000, 7);
    EXPECT_TRUE(model.redoStack().isEmpty());
    // The last byte is edited like any other, and the length stays.
    model.updateByte(4095, 0x55);
    EXPECT_EQ(quint8(model.data().at(4095)), 0x55);
    // An edit holds the offset, the byte before and the byte after, which is what undo and redo
    // need to write.
    EXPECT_EQ(model.undoStack().last(), (HexEditGroup { { 4095, 0x00, 0x55 } }));
    EXPECT_EQ(model.data().size(), 4096);
}

TEST(HexEditorModel, ShiftExtendsFromTheAnchorInEitherDirection)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("data.bin"), QByteArray(64, 'x'));
    HexEditorModel &model = loaded.model;
    model.select(10, false);
    // The anchor byte stays selected on whichever side the selection grows: from 10 back to 4
    // gives 4 to 11, and from 10 on to 20 gives 10 to 21, eleven bytes.
    model.select(4, true);
    EXPECT_TRUE(sameRange(model.selectedRange(), 4, 11));
    EXPECT_EQ(model.selectionAnchor(), 10);
    model.select(20, true);
    EXPECT_TRUE(sameRange(model.selectedRange(), 10, 21));
    EXPECT_EQ(model.selectionLength(), 11);
    // The row is that of the byte last selected, not of the anchor: 20 / 16 = 1, where 10 would
    // give 0.
    EXPECT_EQ(model.scrollTargetRow(), 1);
    // Offset 64 is one past the last byte, so the call is ignored and the old selection stays.
    model.select(64, false);
    EXPECT_TRUE(sameRange(model.selectedRange(), 10, 21));
}

TEST(HexEditorModel, PasteOverwritesFromTheSelectionAndStopsAtTheEnd)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("data.bin"), QByteArray(32, '\0'));
    HexEditorModel &model = loaded.model;
    QClipboard *clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("DE AD BE EF"));
    // Nothing has been selected since the load, so the paste has no place to start and changes
    // nothing.
    model.pasteHex();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Select a byte before pasting."));
    model.clearErrorMessage();

    model.select(10, false);
    model.select(19, true);
    // Ten bytes are selected and four are pasted. The paste starts at the lower end, neither fills
    // nor clears the rest, and the selection shrinks to the four bytes written.
    model.pasteHex();
    // The length is given because the literal holds a zero byte, at which the constructor would
    // otherwise stop.
    EXPECT_EQ(model.data().mid(10, 5), QByteArray("\xDE\xAD\xBE\xEF\x00", 5));
    EXPECT_TRUE(sameRange(model.selectedRange(), 10, 14));
    EXPECT_EQ(model.undoStack().size(), 1);
    // The four bytes went in as one group, so a single undo takes them all back.
    model.undo();
    EXPECT_EQ(model.data(), QByteArray(32, '\0'));
    EXPECT_FALSE(model.errorMessage().has_value());

    // Two bytes before the end: two are written and the cut is said.
    model.select(30, false);
    // 30 + 4 = 34 is past the end at 32, so the last two bytes are dropped and the file does not
    // grow.
    model.pasteHex();
    EXPECT_EQ(model.data().right(2), QByteArray("\xDE\xAD"));
    EXPECT_EQ(model.data().size(), 32);
    EXPECT_TRUE(sameRange(model.selectedRange(), 30, 32));
    EXPECT_EQ(model.errorMessage(),
        QStringLiteral("Only 2 bytes were pasted because the selection reaches the end of the file."));
    model.clearErrorMessage();

    // The same bytes again change nothing, not even the selection, and say nothing.
    model.select(30, false);
    model.pasteHex();
    // Had the paste counted, the selection would be 30 to 32 again; the bytes that did not fit are
    // not reported either.
    EXPECT_TRUE(sameRange(model.selectedRange(), 30, 31));
    EXPECT_FALSE(model.errorMessage().has_value());
    EXPECT_EQ(model.undoStack().size(), 1);

    clipboard->setText(QStringLiteral("DE,AD"));
    model.pasteHex();
    EXPECT_EQ(model.errorMessage(),
        QStringLiteral("Clipboard does not contain hexadecimal bytes. Use values such as DE AD BE EF."));
    clipboard->setText(QString());
    model.pasteText();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Clipboard does not contain text."));

    model.select(0, false);
    clipboard->setText(QStringLiteral("é!"));
    // Text goes in as UTF-8: é becomes C3 A9 and the exclamation mark one byte, so two characters
    // overwrite three bytes and the fourth stays zero.
    model.pasteText();
    EXPECT_EQ(model.data().left(4), QByteArray("\xC3\xA9!\0", 4));

    // Bytes that end at the file's last byte are all pasted; one more and the cut is said.
    model.clearErrorMessage();
    clipboard->setText(QStringLiteral("01 02 03 04"));
    // 28 + 4 = 32 ends exactly at the end of the file, whereas 29 + 4 = 33 below loses one byte.
    model.select(28, false);
    model.pasteHex();
    EXPECT_EQ(model.data().right(4), QByteArray("\x01\x02\x03\x04"));
    EXPECT_FALSE(model.errorMessage().has_value());
    clipboard->setText(QStringLiteral("11 12 13 14"));
    model.select(29, false);
    model.pasteHex();
    EXPECT_EQ(model.data().right(4), QByteArray("\x01\x11\x12\x13"));
    EXPECT_EQ(model.data().size(), 32);
    EXPECT_EQ(model.errorMessage(),
        QStringLiteral("Only 3 bytes were pasted because the selection reaches the end of the file."));
}

TEST(HexEditorModel, CopyPutsTheSelectedBytesAsSpacedUpperCaseHex)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("data.bin"), QByteArray("\x00\x0A\xFF", 3));
    loaded.model.copySelection();
    // A known text stands in the clipboard, so the last check passes only if the later copy
    // replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    loaded.model.select(0, false);
    loaded.model.select(2, true);
    loaded.model.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("00 0A FF"));
}

TEST(HexEditorModel, SearchGoesOnAfterTheLastHitAndWrapsOnce)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("abab.txt"), "ABAB");
    HexEditorModel &model = loaded.model;
    model.search(QStringLiteral("AB"), HexSearchMode::text);
    EXPECT_TRUE(sameRange(model.matchRange(), 0, 2));
    // Goes on from offset 2, where the last match ended, and so finds the second AB.
    model.search(QStringLiteral("AB"), HexSearchMode::text);
    EXPECT_TRUE(sameRange(model.matchRange(), 2, 4));
    EXPECT_TRUE(sameRange(model.selectedRange(), 2, 4));
    // 41 42 are the bytes of AB, so the search goes on from the last match even when the mode
    // changes. It starts at 4, finds nothing up to the end, wraps to 0, and says nothing of the
    // wrap.
    model.search(QStringLiteral("41 42"), HexSearchMode::hex);
    EXPECT_TRUE(sameRange(model.matchRange(), 0, 2));
    EXPECT_FALSE(model.errorMessage().has_value());

    // Queries that find nothing, for want of usable input or of a match. Text is compared with its
    // case, so "ab" is not in ABAB, and "ABABA" is one byte longer than the file.
    const struct {
        QString query;
        HexSearchMode mode;
        QString message;
    } refused[] = {
        { QString(), HexSearchMode::hex, QStringLiteral("Enter hexadecimal bytes such as DE AD BE EF.") },
        { QStringLiteral("0x41"), HexSearchMode::hex, QStringLiteral("Enter hexadecimal bytes such as DE AD BE EF.") },
        { QString(), HexSearchMode::text, QStringLiteral("Enter text to search for.") },
        { QStringLiteral("ab"), HexSearchMode::text, QStringLiteral("No match found.") },
        { QStringLiteral("ABABA"), HexSearchMode::text, QStringLiteral("No match found.") },
    };
    for (const auto &each : refused) {
        model.clearErrorMessage();
        model.search(each.query, each.mode);
        EXPECT_EQ(model.errorMessage(), each.message) << each.query.toStdString();
        // A search that fails leaves the earlier match in place.
        EXPECT_TRUE(sameRange(model.matchRange(), 0, 2));
    }
}

TEST(HexEditorModel, AnOccurrenceAcrossTheStartIsFoundByNeitherPass)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("abcd.txt"), "ABCD");
    loaded.model.search(QStringLiteral("AB"), HexSearchMode::text);
    // The search starts at 2, after AB. The first pass sees CD and the second, which stops at 2,
    // sees AB; BC fills offsets 1 and 2 and so lies wholly in neither.
    loaded.model.search(QStringLiteral("BC"), HexSearchMode::text);
    EXPECT_EQ(loaded.model.errorMessage(), QStringLiteral("No match found."));
    EXPECT_TRUE(sameRange(loaded.model.matchRange(), 0, 2));
}

TEST(HexEditorModel, GoesToDecimalOrHexadecimalOffsetsInsideTheFile)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("data.bin"), QByteArray(200, 'x'));
    HexEditorModel &model = loaded.model;
    for (const QString &text : { QStringLiteral("128"), QStringLiteral("0x80"), QStringLiteral("0X80"),
             QStringLiteral("  0x80 \n"), QStringLiteral("\t128 "), QStringLiteral("+128") }) {
        model.clearErrorMessage();
        // Moves away first, because the round before also ended at 128 and a jump that did nothing
        // would go unnoticed.
        model.goToOffset(QStringLiteral("3"));
        model.goToOffset(text);
        EXPECT_TRUE(sameRange(model.selectedRange(), 128, 129)) << text.toStdString();
        EXPECT_TRUE(sameRange(model.matchRange(), 128, 129)) << text.toStdString();
        // 128 / 16 = 8, counting rows from 0.
        EXPECT_EQ(model.scrollTargetRow(), 8);
        EXPECT_FALSE(model.errorMessage().has_value()) << text.toStdString();
    }
    // Offsets run from 0 to 199, so 200 and 0xC8, which is the same number, are just past the end.
    // A bare prefix, a sign after the prefix and an exponent are not numbers here.
    for (const QString &text :
        { QStringLiteral("0x"), QStringLiteral("-1"), QStringLiteral("1e3"), QStringLiteral("200"),
            QStringLiteral("0xC8"), QStringLiteral("99999999999999999999"), QString(), QStringLiteral("0x-1"),
            // 2^64 + 128: past the range, never 128 by wrapping round.
            QStringLiteral("18446744073709551744"), QStringLiteral("0x10000000000000080") }) {
        model.clearErrorMessage();
        model.goToOffset(text);
        EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter a valid byte offset, for example 128 or 0x80."))
            << text.toStdString();
        // A refused text leaves the selection at 128, from the last jump that worked.
        EXPECT_TRUE(sameRange(model.selectedRange(), 128, 129));
    }
}

TEST(HexEditorModel, AnEmptyFileSelectsNothingAndFindsNothing)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("empty.bin"), {});
    HexEditorModel &model = loaded.model;
    // An empty file is a good load with no rows, not a failed one.
    EXPECT_TRUE(model.didLoad());
    EXPECT_EQ(model.rowCount(), 0);
    model.select(0, false);
    EXPECT_FALSE(model.selectedRange().has_value());
    // Even 0 is refused, since an offset must be below the size.
    model.goToOffset(QStringLiteral("0"));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Enter a valid byte offset, for example 128 or 0x80."));
    model.search(QStringLiteral("00"), HexSearchMode::hex);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("No match found."));
}

TEST(HexEditorModel, AFlaggedFileIsReadOnlyWithItsSignalsAsTheReason)
{
    TempTree tree;
    const QString path = tree.writeFile(QStringLiteral("invoice.pdf.sh"), "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    if (!markDownloaded(path))
        GTEST_SKIP() << "no user extended attributes here";
    // The mode and the download mark have to be on the file before this line: the model is asked
    // whether it is read-only before anything is loaded.
    HexEditorModel model(FileItem::local(path));
    EXPECT_TRUE(model.isReadOnly());
    ASSERT_TRUE(model.readOnlyReason().has_value());
    const QString prefix = QStringLiteral("Editing is disabled because this file is potentially risky: ");
    EXPECT_TRUE(model.readOnlyReason()->startsWith(prefix)) << model.readOnlyReason()->toStdString();
    // What remains between the prefix and the closing full stop is the list of signals, parted by
    // bullets.
    const QStringList titles = model.readOnlyReason()->mid(prefix.size()).chopped(1).split(QStringLiteral(" • "));
    EXPECT_EQ(titles.size(), 2) << model.readOnlyReason()->toStdString();
    EXPECT_TRUE(model.readOnlyReason()->endsWith(QLatin1Char('.')));

    model.load();
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.didLoad());
    EXPECT_FALSE(model.canEdit());
    // Ignored without an exception: the file loaded, but canEdit is false.
    model.updateByte(0, 'X');
    EXPECT_EQ(model.data().at(0), '#');
    // Read-only bars changes, not reading: "bin" lies at offsets 3 to 5 of "#!/bin/sh", and it can
    // still be searched for, selected and copied.
    model.search(QStringLiteral("bin"), HexSearchMode::text);
    EXPECT_TRUE(sameRange(model.selectedRange(), 3, 6));
    model.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("62 69 6E"));
    QGuiApplication::clipboard()->setText(QStringLiteral("00"));
    model.pasteHex();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Select a byte before pasting."));
    EXPECT_EQ(fileBytes(path), QByteArray("#!/bin/sh\n"));

    const QString plain = tree.writeFile(QStringLiteral("plain.bin"), "x");
    EXPECT_FALSE(HexEditorModel(FileItem::local(plain)).isReadOnly());
    EXPECT_FALSE(HexEditorModel(FileItem::local(plain)).readOnlyReason().has_value());
}

TEST(HexEditorModel, SavingKeepsTheModeClearsTheChangesAndBlocksEditsMeanwhile)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("tool.bin"), "0123456789");
    HexEditorModel &model = loaded.model;
    // The mode is changed after the load and the save still goes through, so a new mode alone does
    // not count as a change on disk.
    ASSERT_EQ(::chmod(QFile::encodeName(loaded.path).constData(), 0755), 0);
    // With no changes there is nothing to write, and no save starts.
    model.save();
    EXPECT_FALSE(model.isSaving());
    model.updateByte(0, 'A');
    model.updateByte(1, 'B');
    // Leaves one group to undo and one to redo, so canRedo turning false below is the work of the
    // save, and both stacks have something to lose when it ends.
    model.undo();
    ASSERT_TRUE(model.hasChanges());

    model.save();
    EXPECT_TRUE(model.isSaving());
    EXPECT_FALSE(model.canEdit());
    EXPECT_FALSE(model.canRedo());
    // Dropped because the save is still running: offset 5 is still '5' in the file afterwards.
    model.updateByte(5, 'Z');
    ASSERT_TRUE(waitUntil([&] { return !model.isSaving(); }));
    EXPECT_EQ(fileBytes(loaded.path), QByteArray("A123456789"));
    EXPECT_EQ(permissionBits(loaded.path), 0755u);
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("tool.bin") });
    EXPECT_FALSE(model.hasChanges());
    EXPECT_TRUE(model.undoStack().isEmpty());
    EXPECT_TRUE(model.redoStack().isEmpty());
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST(HexEditorModel, AFailedSaveSaysSoAndKeepsTheFileAndTheEdits)
{
    TempTree tree;
    LoadedModel loaded(tree, QStringLiteral("locked.bin"), "old");
    HexEditorModel &model = loaded.model;
    model.updateByte(0, 'n');
    const int descriptor = ::open(QFile::encodeName(loaded.path).constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    int flags = 0;
    const int locked = FS_IMMUTABLE_FL;
    // The order matters: flags must hold the old attributes before the new ones are set, and ||
    // stops at the first call that fails.
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0 || ::ioctl(descriptor, FS_IOC_SETFLAGS, &locked) != 0) {
        ::close(descriptor);
        GTEST_SKIP() << "the immutable attribute cannot be set here";
    }
    model.save();
    // Kept in a variable and asserted only after the attributes are restored, because a failed
    // ASSERT returns at once and would leave an immutable file behind.
    const bool ended = waitUntil([&] { return !model.isSaving(); });
    ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
    ::close(descriptor);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Could not save locked.bin: ")))
        << model.errorMessage()->toStdString();
    EXPECT_EQ(fileBytes(loaded.path), QByteArray("old"));
    EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("locked.bin") });
    // A failed save gives up nothing: the edit is still unsaved, can be undone, and editing is
    // open again.
    EXPECT_TRUE(model.hasChanges());
    EXPECT_EQ(model.undoStack().size(), 1);
    EXPECT_TRUE(model.canEdit());
}

// Another program rewrote the file after it was loaded: the save writes nothing and asks, and
// each answer does what it says.
TEST(HexEditorModel, ASaveOverAFileChangedOnDiskAsksAndFollowsTheAnswer)
{
    struct Case {
        const char *what;
        HexDiskChangeChoice answer;
        QByteArray fileAfter;
        QByteArray dataAfter;
        // Whether edits are still unsaved after the answer; the one undo group is expected to
        // survive in the same case.
        bool changes;
    };
    // Differs from the loaded file in length as well as in contents, 26 bytes against 10.
    const QByteArray theirs = "written by another program";
    const Case cases[] = {
        { "cancel", HexDiskChangeChoice::cancel, theirs, "A123456789", true },
        { "save anyway", HexDiskChangeChoice::saveAnyway, "A123456789", "A123456789", false },
        { "reload", HexDiskChangeChoice::reload, theirs, theirs, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        LoadedModel loaded(tree, QStringLiteral("f.bin"), "0123456789");
        HexEditorModel &model = loaded.model;
        // Selected to tell the answers apart: a reload drops the selection, the other two keep it.
        model.select(3, false);
        model.updateByte(0, 'A');
        tree.writeFile(QStringLiteral("f.bin"), theirs);
        model.save();
        ASSERT_TRUE(waitUntil([&] { return !model.isSaving(); }));
        EXPECT_EQ(model.changedOnDiskMessage(), QStringLiteral("“f.bin” changed on disk since it was opened."));
        EXPECT_FALSE(model.errorMessage().has_value());
        EXPECT_EQ(fileBytes(loaded.path), theirs);
        model.save(); // nothing while the question is open
        EXPECT_FALSE(model.isSaving());

        model.answerChangedOnDisk(c.answer);
        EXPECT_FALSE(model.changedOnDiskMessage().has_value());
        // Waits on both flags because the answers lead to different work: saving anyway starts a
        // save, reloading starts a load, and cancelling starts neither.
        ASSERT_TRUE(waitUntil([&] { return !model.isSaving() && !model.isLoading(); }));
        EXPECT_EQ(fileBytes(loaded.path), c.fileAfter);
        EXPECT_EQ(model.data(), c.dataAfter);
        EXPECT_EQ(model.hasChanges(), c.changes);
        EXPECT_EQ(model.undoStack().size(), c.changes ? 1 : 0);
        EXPECT_EQ(model.selectedRange().has_value(), c.answer != HexDiskChangeChoice::reload);
        EXPECT_FALSE(model.errorMessage().has_value());
        EXPECT_TRUE(model.canEdit());

        // After a reload or a save the file is the model's: the next save writes without asking.
        // Cancelled, it is still the other program's.
        model.updateByte(1, 'B');
        model.save();
        ASSERT_TRUE(waitUntil([&] { return !model.isSaving(); }));
        EXPECT_EQ(model.changedOnDiskMessage().has_value(), c.answer == HexDiskChangeChoice::cancel);
        // After saving anyway both sides hold "AB23456789"; after cancelling, the model has those
        // bytes and the file is still untouched.
        EXPECT_EQ(fileBytes(loaded.path), c.answer == HexDiskChangeChoice::cancel ? theirs : model.data());
        EXPECT_EQ(entryNames(tree.path()), QStringList { QStringLiteral("f.bin") });
    }
}

// The message names the file being saved, never the hidden sidecar the save tried to make.
TEST(HexEditorModel, ASaveInAReadOnlyFolderNamesTheFile)
{
    // Root is not held back by permission bits, so the save can only fail this way for an ordinary
    // user.
    runAsUnprivilegedUser([] {
        TempTree tree;
        LoadedModel loaded(tree, QStringLiteral("f.bin"), "bytes");
        // Takes the right to create entries from the folder while the file itself stays as it was,
        // so what fails is making the new file beside it.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.path()).constData(), 0555), 0);
        loaded.model.updateByte(0, 'B');
        loaded.model.save();
        const bool ended = waitUntil([&] { return !loaded.model.isSaving(); });
        ::chmod(QFile::encodeName(tree.path()).constData(), 0755);
        // Comes after the folder is writable again, since a return before that would leave a tree
        // whose entries cannot be removed.
        ASSERT_TRUE(ended);
        EXPECT_EQ(loaded.model.errorMessage(),
            QStringLiteral(
                "Could not save f.bin: The new contents of “f.bin” could not be written: Permission denied"));
        EXPECT_EQ(fileBytes(loaded.path), QByteArray("bytes"));
    });
}
