/*
 * Drives journaled file operations against a real journal file and checks three things against one
 * another: the bytes on disk, the state held in memory and what a fresh load reads back. Tests
 * that run an operation begin it through the fixture, move its items on with awaited record and
 * mark calls, then try to finish it; the loading tests write the journal files by hand. An
 * operation whose items are all settled removes its journal, while one with unsettled items
 * becomes the pending operation and blocks new ones until it is discarded. The paths inside the
 * journals are only text here: the tests create no such files.
 */
#include "core/CoreTimeLimits.h"
#include "core/OperationRecovery.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "platform/AppPaths.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Replaces the whole content; the bytes are flushed when the QFile goes out of scope, so a caller
// can load the file right away. A failed open leaves only this helper, since ASSERT returns from
// the function it stands in, and the test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Splitting "a\nb\n" gives "a", "b" and an empty piece, so the last piece must be empty and is
// dropped to leave the real lines. If the final line feed is missing, the expectation fails and
// the cut line is dropped.
QList<QByteArray> linesOf(const QString &path)
{
    QList<QByteArray> lines = fileBytes(path).split('\n');
    EXPECT_EQ(lines.last(), QByteArray()) << "the file ends with a line feed";
    lines.removeLast();
    return lines;
}

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

class OperationJournalTest : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom, progress takes undo,
    // and recovery takes both folder and progress. Destruction runs the other way, so recovery
    // goes before what it refers to.
    QString folder = AppPaths::applicationFolder();
    UndoCenter undo;
    ProgressCenter progress { undo, CoreTimeLimits::completionDismissDelay };
    OperationRecovery recovery { folder, progress };

    // Starts an operation with one local file URL per path. A refused start is reported as a
    // failure but still yields a default journal, because ASSERT cannot be used in a function that
    // returns a value.
    FileOperationJournal begin(RecoverableOperationKind kind, const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(fileUrl(path));
        const auto journal = awaitTask(recovery.beginOperation(kind, urls));
        EXPECT_TRUE(journal.has_value());
        return journal.value_or(FileOperationJournal {});
    }
};

} // namespace

// Pins the exact bytes of the format. The header lists the sources once, and later lines name an
// item by its index in that list. A line holds the item's whole state after the step, not just
// what changed, so a reader can let the last line for an index win.
TEST_F(OperationJournalTest, LinesFollowTheFormatStepByStep)
{
    const FileOperationJournal journal
        = begin(RecoverableOperationKind::copy, { "/a/one", "/a/two \"2\"", "/a/three" });
    const QString id = OperationJournalFormat::uuidText(journal.id);
    EXPECT_EQ(id, id.toUpper());
    const QString started = journal.startedAt.toString(Qt::ISODate);
    EXPECT_TRUE(started.endsWith(QLatin1Char('Z')));
    ASSERT_EQ(linesOf(recovery.journalPath()).size(), 1);
    // The id and the start time differ from run to run, so they are taken from the returned
    // journal; the rest of the header, including key order and the escaped quotes, is compared as
    // fixed text.
    EXPECT_EQ(linesOf(recovery.journalPath())[0],
        QStringLiteral("{\"version\":2,\"id\":\"%1\",\"kind\":\"copy\",\"startedAt\":\"%2\",\"sourcePaths\":"
                       "[\"/a/one\",\"/a/two \\\"2\\\"\",\"/a/three\"]}")
            .arg(id, started)
            .toUtf8());

    const QUuid op = journal.id;
    // Eight calls follow but only seven lines are expected, because the second skip finds nothing
    // pending.
    EXPECT_TRUE(awaitTask(
        recovery.recordItemDestination(op, fileUrl("/a/one"), fileUrl("/b/one"), true, fileUrl("/t/files/one"))));
    EXPECT_TRUE(awaitTask(recovery.recordItemDestination(
        op, fileUrl("/a/one"), fileUrl("/b/one"), true, {}, fileUrl("/b/.one.corvalent-copy-1"))));
    EXPECT_TRUE(awaitTask(recovery.markItemCompleted(op, fileUrl("/a/one"), {}, fileUrl("/t/files/x"))));
    EXPECT_TRUE(awaitTask(recovery.markItemInProgress(op, fileUrl("/a/three"))));
    EXPECT_TRUE(awaitTask(recovery.markItemCopied(op, fileUrl("/a/three"))));
    // Only pending items are skipped: "/a/three" is already in progress, so this call writes a
    // line for index 1 and none for index 2.
    EXPECT_TRUE(awaitTask(recovery.markPendingItemsSkipped(op, { fileUrl("/a/two \"2\""), fileUrl("/a/three") })));
    EXPECT_TRUE(awaitTask(recovery.markPendingItemsSkipped(op, { fileUrl("/a/two \"2\"") }))); // none pending: no line
    // The copied mark set earlier survives the change to failed, as the last expected line shows.
    EXPECT_TRUE(awaitTask(recovery.setItemState(op, fileUrl("/a/three"), RecoverableItemState::failed)));

    const QList<QByteArray> expected {
        "{\"index\":0,\"destinationPath\":\"/b/one\",\"replacingExistingDestination\":true,"
        "\"replacedTrashPath\":\"/t/files/one\",\"state\":\"inProgress\"}",
        // No Trash place given: the earlier one is cleared, and the key is omitted, not null.
        "{\"index\":0,\"destinationPath\":\"/b/one\",\"replacingExistingDestination\":true,\"state\":\"inProgress\","
        "\"sidecarPath\":\"/b/.one.corvalent-copy-1\"}",
        // Completing with only a Trash place keeps the destination; the sidecar took its name.
        "{\"index\":0,\"destinationPath\":\"/b/one\",\"replacingExistingDestination\":true,\"trashPath\":"
        "\"/t/files/x\",\"state\":\"completed\"}",
        "{\"index\":2,\"replacingExistingDestination\":false,\"state\":\"inProgress\"}",
        "{\"index\":2,\"replacingExistingDestination\":false,\"state\":\"inProgress\",\"copyCompleted\":true}",
        "{\"index\":1,\"replacingExistingDestination\":false,\"state\":\"skipped\"}",
        "{\"index\":2,\"replacingExistingDestination\":false,\"state\":\"failed\",\"copyCompleted\":true}",
    };
    // The header was checked above, so the comparison starts at the second line.
    EXPECT_EQ(linesOf(recovery.journalPath()).mid(1), expected);

    // What is on disk and what is in memory describe the same journal.
    const auto loaded = OperationRecovery::loadJournal(recovery.journalPath());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        RecoverableOperationItem item = loaded->items[i];
        // The lines carry no item ids, so a loaded item cannot know the one in memory. It is
        // copied over first, to let the comparison cover all the other fields.
        item.id = recovery.activeOperation()->items[i].id;
        EXPECT_EQ(item, recovery.activeOperation()->items[i]) << i;
    }
    // The items are now completed, skipped and failed. None is pending or in progress, so the
    // operation counts as finished even though one item failed, and the journal is removed.
    EXPECT_TRUE(awaitTask(recovery.finishOperation(op)));
    EXPECT_FALSE(QFile::exists(recovery.journalPath()));
}

TEST_F(OperationJournalTest, PathsOfAnyCharactersAreWrittenAsQtsJsonWriterWouldAndReadBack)
{
    // Covers the characters JSON must escape (quote, backslash, the named and the unnamed control
    // characters) and ones that may stay as they are: 0x7f, Cyrillic and an emoji outside the
    // 16-bit range.
    const QStringList paths { QStringLiteral("/a/quote \" and back \\ slash"),
        QStringLiteral("/a/line\nfeed\ttab\rreturn\bback\fform"),
        QStringLiteral("/a/controls ") + QChar(0x01) + QChar(0x1f) + QChar(0x7f), QStringLiteral("/a/Текст ✓ 🎉 /x") };
    const FileOperationJournal journal = begin(RecoverableOperationKind::move, paths);
    const QUuid op = journal.id;
    EXPECT_TRUE(awaitTask(recovery.recordItemDestination(op, fileUrl(paths[1]), fileUrl(paths[2] + "/in"), false, {})));

    QJsonArray array;
    for (const QString &path : paths)
        array.append(path);
    const QByteArray qtText = QJsonDocument(array).toJson(QJsonDocument::Compact);
    const QList<QByteArray> lines = linesOf(recovery.journalPath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(",\"sourcePaths\":" + qtText + '}')) << lines[0].constData();
    // A lone string is wrapped in an array to be serialized, so the brackets are cut off again:
    // from ["x"], 5 bytes, mid(1, 3) leaves "x" with its quotes.
    const QByteArray destination = QJsonDocument(QJsonArray { paths[2] + "/in" }).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(lines[1].contains("\"destinationPath\":" + destination.mid(1, destination.size() - 2) + ','))
        << lines[1].constData();

    const auto loaded = OperationRecovery::loadJournal(recovery.journalPath());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->items.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(loaded->items[i].sourcePath, paths[i]);
    EXPECT_EQ(loaded->items[1].destinationPath, paths[2] + "/in");
}

// Four spellings name two files: "/x//a" and "/x/a/" both come down to "/x/a". If they became
// items of their own, nothing would ever complete them and finishing would be refused.
TEST_F(OperationJournalTest, DuplicateSourcesAreMergedSoASuccessfulOperationLeavesNothingPending)
{
    const FileOperationJournal journal = begin(RecoverableOperationKind::trash, { "/x/a", "/x/b", "/x//a", "/x/a/" });
    ASSERT_EQ(journal.items.size(), 2);
    EXPECT_TRUE(fileBytes(recovery.journalPath()).contains("\"sourcePaths\":[\"/x/a\",\"/x/b\"]"));
    for (const char *path : { "/x/a", "/x/b" }) {
        EXPECT_TRUE(awaitTask(recovery.markItemInProgress(journal.id, fileUrl(path))));
        EXPECT_TRUE(awaitTask(recovery.markItemCompleted(journal.id, fileUrl(path), {}, fileUrl("/t/a"))));
    }
    // Looking up an item accepts the other spelling too, so a caller may keep using the path it
    // was given.
    EXPECT_TRUE(awaitTask(recovery.setItemState(journal.id, fileUrl("/x//a"), RecoverableItemState::completed)));
    EXPECT_TRUE(awaitTask(recovery.finishOperation(journal.id)));
    EXPECT_FALSE(recovery.hasPendingOperation());
    EXPECT_FALSE(recovery.showOperationRecoveryPrompt());
}

// Calls with a foreign operation id or an unknown source must return false and leave the file byte
// for byte as it was.
TEST_F(OperationJournalTest, WrongOperationOrSourceWritesNothing)
{
    const FileOperationJournal journal = begin(RecoverableOperationKind::move, { "/x/a" });
    const QByteArray before = fileBytes(recovery.journalPath());
    EXPECT_FALSE(awaitTask(recovery.markItemInProgress(QUuid::createUuid(), fileUrl("/x/a"))));
    EXPECT_FALSE(awaitTask(recovery.markItemInProgress(journal.id, fileUrl("/x/other"))));
    EXPECT_FALSE(awaitTask(recovery.markPendingItemsSkipped(QUuid::createUuid(), { fileUrl("/x/a") })));
    EXPECT_FALSE(awaitTask(recovery.finishOperation(QUuid::createUuid())));
    EXPECT_EQ(fileBytes(recovery.journalPath()), before);
    // Only one journaled operation at a time.
    EXPECT_FALSE(awaitTask(recovery.beginOperation(RecoverableOperationKind::copy, { fileUrl("/y") })));
    EXPECT_EQ(fileBytes(recovery.journalPath()), before);
}

TEST_F(OperationJournalTest, UnfinishedItemsKeepTheJournalAndRaiseThePromptAndNoNewOperationMayBegin)
{
    const FileOperationJournal journal = begin(RecoverableOperationKind::copy, { "/x/a", "/x/b", "/x/c" });
    // Created after the operation began, so the one signal counted below comes from the refused
    // finish.
    QSignalSpy promptChanged(&recovery, &OperationRecovery::showOperationRecoveryPromptChanged);
    EXPECT_TRUE(awaitTask(recovery.recordItemDestination(journal.id, fileUrl("/x/b"), fileUrl("/y/b"), false, {})));
    // Items 0 and 2 are still pending and item 1 is in progress, so finishing returns false, keeps
    // the file and turns the active operation into the pending one, with the item states
    // unchanged.
    EXPECT_FALSE(awaitTask(recovery.finishOperation(journal.id)));
    EXPECT_TRUE(QFile::exists(recovery.journalPath()));
    ASSERT_TRUE(recovery.hasPendingOperation());
    EXPECT_EQ(recovery.pendingOperation()->items[1].state, RecoverableItemState::inProgress);
    EXPECT_TRUE(recovery.showOperationRecoveryPrompt());
    EXPECT_EQ(promptChanged.size(), 1);
    const auto prompt = recovery.operationRecoveryPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title, QStringLiteral("Interrupted File Operation"));
    EXPECT_EQ(prompt->message,
        QStringLiteral("A copy operation involving 3 items did not finish. Corvalent can roll "
                       "it back to the previous safe state."));
    EXPECT_EQ(prompt->restoreButtonTitle, QStringLiteral("Restore Previous State"));
    EXPECT_EQ(prompt->keepButtonTitle, QStringLiteral("Keep Current Files"));

    // With a pending operation and both journal files present, a new operation must be refused
    // before it touches either file; they may be the only record of what has to be rolled back.
    writeAll(recovery.legacyJournalPath(), "{\"older\":true}");
    const QByteArray lines = fileBytes(recovery.journalPath());
    EXPECT_FALSE(awaitTask(recovery.beginOperation(RecoverableOperationKind::trash, { fileUrl("/z") })));
    EXPECT_EQ(fileBytes(recovery.journalPath()), lines);
    EXPECT_EQ(fileBytes(recovery.legacyJournalPath()), "{\"older\":true}");
    EXPECT_EQ(OperationRecovery::interruptedOperationRefusal(),
        QStringLiteral("Resolve the interrupted file operation before starting another one."));

    // Discarding removes both files as well as the pending state. Were the older document left
    // behind, a later load could bring it up as an interrupted operation.
    recovery.discardInterruptedOperation();
    EXPECT_FALSE(recovery.hasPendingOperation());
    EXPECT_FALSE(recovery.showOperationRecoveryPrompt());
    EXPECT_FALSE(QFile::exists(recovery.journalPath()));
    EXPECT_FALSE(QFile::exists(recovery.legacyJournalPath()));
    EXPECT_TRUE(awaitTask(recovery.beginOperation(RecoverableOperationKind::trash, { fileUrl("/z") })));
}

// A last batch of steps that finishes the operation needs no lines: the journal goes at once. One
// that leaves an item unfinished is written, so the review shows where every item went.
TEST_F(OperationJournalTest, LastMarksAreWrittenOnlyWhenTheJournalStaysForReview)
{
    // Builds marks by name: "a" stands for a move from "/x/a" to "/y/a" in the given state.
    const auto marks = [](const QStringList &names, RecoverableItemState state) {
        QList<ItemMark> list;
        for (const QString &name : names)
            list << ItemMark { .source = fileUrl("/x/" + name), .state = state, .destination = fileUrl("/y/" + name) };
        return list;
    };

    // Both items are settled by the marks handed to the finish call itself, so the journal
    // disappears and the prompt never changes.
    FileOperationJournal journal = begin(RecoverableOperationKind::move, { "/x/a", "/x/b" });
    ASSERT_TRUE(awaitTask(recovery.markItems(journal.id, marks({ "a", "b" }, RecoverableItemState::inProgress))));
    const qsizetype linesBefore = linesOf(recovery.journalPath()).size();
    QSignalSpy promptChanged(&recovery, &OperationRecovery::showOperationRecoveryPromptChanged);
    EXPECT_TRUE(awaitTask(recovery.finishOperation(journal.id, marks({ "a", "b" }, RecoverableItemState::completed))));
    EXPECT_FALSE(QFile::exists(recovery.journalPath()));
    EXPECT_FALSE(recovery.hasPendingOperation());
    EXPECT_EQ(promptChanged.size(), 0);

    journal = begin(RecoverableOperationKind::move, { "/x/a", "/x/b", "/x/c" });
    ASSERT_TRUE(awaitTask(recovery.markItems(journal.id, marks({ "a", "b" }, RecoverableItemState::inProgress))));
    // The header takes one line however many sources it lists, so this journal with three items is
    // as long as the earlier one with two. That makes linesBefore a valid base for the next count.
    EXPECT_EQ(linesOf(recovery.journalPath()).size(), linesBefore);
    // Item "c" was never touched, so the finish is refused and the two marks are appended, one
    // line for each.
    EXPECT_FALSE(awaitTask(recovery.finishOperation(journal.id, marks({ "a", "b" }, RecoverableItemState::completed))));
    EXPECT_EQ(linesOf(recovery.journalPath()).size(), linesBefore + 2);
    ASSERT_TRUE(recovery.hasPendingOperation());
    const QList<RecoverableOperationItem> &items = recovery.pendingOperation()->items;
    EXPECT_EQ(items[0].state, RecoverableItemState::completed);
    EXPECT_EQ(items[1].destinationPath, QStringLiteral("/y/b"));
    EXPECT_EQ(items[2].state, RecoverableItemState::pending);
    EXPECT_TRUE(recovery.showOperationRecoveryPrompt());
}

TEST_F(OperationJournalTest, ALineThatCannotBeWrittenLeavesTheItemAsItWas)
{
    const FileOperationJournal journal = begin(RecoverableOperationKind::move, { "/x/a", "/x/b" });
    EXPECT_TRUE(awaitTask(recovery.markItemInProgress(journal.id, fileUrl("/x/a"))));
    const QByteArray before = fileBytes(recovery.journalPath());

    // A real write failure: the file may not grow past a few more bytes (EFBIG).
    struct rlimit original { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process; once it is ignored,
    // the write returns an error that the journal code can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = original;
    // Twenty bytes are fewer than any item line needs, so a write can start but not complete. Only
    // the soft limit is lowered, which lets the process raise it again afterwards.
    small.rlim_cur = rlim_t(before.size() + 20);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = awaitTask(
        recovery.recordItemDestination(journal.id, fileUrl("/x/a"), fileUrl("/a/long/destination/path"), false, {}));
    const bool skipped = awaitTask(recovery.markPendingItemsSkipped(journal.id, { fileUrl("/x/b") }));
    // The limit holds for every file the process writes, so it is lifted before the results are
    // checked; until then they wait in the two variables.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &original), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(skipped);
    // Memory must not run ahead of the disk: neither the new destination nor the skipped state may
    // show up when its line was not written.
    EXPECT_EQ(recovery.activeOperation()->items[0].state, RecoverableItemState::inProgress);
    EXPECT_FALSE(recovery.activeOperation()->items[0].destinationPath.has_value());
    EXPECT_EQ(recovery.activeOperation()->items[1].state, RecoverableItemState::pending);
    // The half-written line was cut off again, so the next line starts on a line of its own.
    EXPECT_EQ(fileBytes(recovery.journalPath()), before);
    // The failure is not final: once there is room again, the same journal takes new lines and
    // loads correctly.
    EXPECT_TRUE(awaitTask(recovery.setItemState(journal.id, fileUrl("/x/a"), RecoverableItemState::failed)));
    const auto loaded = OperationRecovery::loadJournal(recovery.journalPath());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items[0].state, RecoverableItemState::failed);
}

TEST_F(OperationJournalTest, LoadingAppliesCompleteLinesAndSkipsBrokenOnes)
{
    const QByteArray header = "{\"version\":2,\"id\":\"6B0E4F4C-4B7A-4C1E-9C55-2D7C8C2F0A11\",\"kind\":\"move\","
                              "\"startedAt\":\"2025-03-01T09:30:00Z\",\"sourcePaths\":[\"/s/a\",\"/s/b\",\"/s/c\"]}\n";
    // Of the lines for item 0, the later one wins and the blank line between them is harmless. The
    // rest must change nothing: indexes 3 and -1 lie outside the three sources, "vanished" is no
    // known state, one line lacks replacingExistingDestination, and the last is cut off in the
    // middle, as after a crash.
    const QByteArray lines = header
        + "{\"index\":0,\"destinationPath\":\"/d/a\",\"replacingExistingDestination\":true,"
          "\"replacedTrashPath\":\"/t/a\",\"state\":\"inProgress\"}\n"
          "\n"
          "{\"index\":0,\"destinationPath\":\"/d/a\",\"replacingExistingDestination\":false,\"state\":\"completed\"}\n"
          "{\"index\":3,\"replacingExistingDestination\":false,\"state\":\"completed\"}\n"
          "{\"index\":-1,\"replacingExistingDestination\":false,\"state\":\"completed\"}\n"
          "{\"index\":1,\"replacingExistingDestination\":false,\"state\":\"vanished\"}\n"
          "{\"index\":1,\"state\":\"completed\"}\n"
          "{\"index\":2,\"destinationPath\":\"/d/c\",\"replacingExistingDestination\":false,\"state\":\"inPro";
    writeAll(recovery.journalPath(), lines);
    const auto journal = OperationRecovery::loadJournal(recovery.journalPath());
    ASSERT_TRUE(journal);
    EXPECT_EQ(OperationJournalFormat::uuidText(journal->id), QStringLiteral("6B0E4F4C-4B7A-4C1E-9C55-2D7C8C2F0A11"));
    EXPECT_EQ(journal->kind, RecoverableOperationKind::move);
    EXPECT_EQ(journal->startedAt, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    ASSERT_EQ(journal->items.size(), 3);
    EXPECT_EQ(journal->items[0].state, RecoverableItemState::completed);
    EXPECT_EQ(journal->items[0].destinationPath, QStringLiteral("/d/a"));
    EXPECT_FALSE(journal->items[0].replacingExistingDestination);
    EXPECT_FALSE(journal->items[0].replacedTrashPath.has_value()); // an absent key clears the field
    EXPECT_EQ(journal->items[1].state, RecoverableItemState::pending);
    EXPECT_EQ(journal->items[2].state, RecoverableItemState::pending); // the cut line is ignored
    EXPECT_FALSE(journal->items[2].destinationPath.has_value());

    writeAll(recovery.journalPath(), header);
    const auto headerOnly = OperationRecovery::loadJournal(recovery.journalPath());
    ASSERT_TRUE(headerOnly);
    // Without this check an empty list would let the loop below pass without testing anything.
    EXPECT_FALSE(headerOnly->items.isEmpty());
    for (const auto &item : headerOnly->items)
        EXPECT_EQ(item.state, RecoverableItemState::pending);
}

TEST_F(OperationJournalTest, ARejectedLineFileFallsBackToTheOlderDocumentAndIsKeptAside)
{
    const QByteArray newer = "{\"version\":3,\"id\":\"6B0E4F4C-4B7A-4C1E-9C55-2D7C8C2F0A11\",\"kind\":\"copy\","
                             "\"startedAt\":\"2025-03-01T09:30:00Z\",\"sourcePaths\":[]}\n";
    const QByteArray older = "{\"version\":1,\"id\":\"0C6F5A29-9E0B-4F3B-8D0A-0B6E5C1D2E3F\",\"kind\":\"trash\","
                             "\"startedAt\":\"2024-01-02T03:04:05Z\",\"items\":[{\"id\":"
                             "\"11111111-2222-3333-4444-555555555555\",\"sourcePath\":\"/s/a\","
                             "\"replacingExistingDestination\":false,\"trashPath\":\"/t/a\",\"state\":\"completed\"}]}";
    writeAll(recovery.journalPath(), newer);
    writeAll(recovery.legacyJournalPath(), older);

    // The line file is tried first and rejected, so the older single document, which keeps its
    // items in an array, supplies the pending operation.
    recovery.loadInterruptedOperation();
    ASSERT_TRUE(recovery.hasPendingOperation());
    EXPECT_EQ(recovery.pendingOperation()->kind, RecoverableOperationKind::trash);
    EXPECT_EQ(recovery.pendingOperation()->items[0].trashPath, QStringLiteral("/t/a"));
    // The trash kind is worded as "delete" for the user, and a single item takes the singular.
    EXPECT_EQ(recovery.operationRecoveryMessage(),
        QStringLiteral("A delete operation involving 1 item did not "
                       "finish. Corvalent can roll it back to the previous "
                       "safe state."));
    EXPECT_FALSE(QFile::exists(recovery.journalPath()));
    // The rejected file is renamed with its bytes intact rather than deleted, which also frees its
    // name for the next journal.
    const QStringList aside = QDir(folder).entryList({ QStringLiteral("operation-journal.jsonl.rejected-*") });
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(folder + QLatin1Char('/') + aside[0]), newer);

    // Nothing readable at all: nothing pending, both files kept aside.
    OperationRecovery other(folder, progress);
    writeAll(recovery.journalPath(), "not json\n");
    writeAll(recovery.legacyJournalPath(), "{");
    other.loadInterruptedOperation();
    EXPECT_FALSE(other.hasPendingOperation());
    // One file is left from the first load and two come from this one. The pattern matches both
    // kinds of journal, and the count also shows that a second rejected line file does not replace
    // the first.
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("operation-journal.*.rejected-*") }).size(), 3);
}
