// The order of the saves' file-system calls, recorded in a helper process (CallTraceRun.h).
#include "platform/AppPaths.h"
#include "platform/HiddenCopies.h"

#include "support/TestSupport.h"

#include "CallTraceRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs the helper with `arguments` and hands back the calls it recorded. The trace file gets a
// temporary folder of its own, apart from the tree being saved into, and that folder goes away on
// return, so the list has to hold all that a test needs.
QList<TracedCall> traceSave(const QStringList &arguments)
{
    TempTree traceFolder;
    return runTracedHelper(
        QStringLiteral(SAVE_CALL_ORDER_HELPER), traceFolder.path(QStringLiteral("calls")), arguments);
}

// Worked out in the test's own process but compared with paths the helper recorded, so both
// processes must arrive at the same application folder.
QString records()
{
    return HiddenCopies::recordsFolder(AppPaths::applicationFolder());
}

} // namespace

TEST(SaveCallOrder, AHexSaveSyncsItsRecordedSidecarBeforeTheRenameAndTheFolderAfter)
{
    // Old and new bytes have the same length and differ only in the letter, so the final read
    // tells a finished save from an untouched file.
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("data.bin"), QByteArray(65536, 'O'));
    const QList<TracedCall> calls = traceSave({ QStringLiteral("hex"), file, QStringLiteral("N") });
    // The sidecar is known only from the trace, as the path that was renamed over the file; its
    // name ends in a varying part, so just the prefix is checked.
    const QByteArray sidecar = expectSyncedRenameOver(calls, file);
    EXPECT_TRUE(QFileInfo(QFile::decodeName(sidecar)).fileName().startsWith(QStringLiteral(".data.bin.corvalent-hex-")))
        << sidecar.constData();
    expectRecordedBeforeWritten(calls, sidecar, records());
    EXPECT_EQ(tree.read(QStringLiteral("data.bin")), QByteArray(65536, 'N'));
}

// A file with a second name is written in place: its old bytes are on the disk, and recorded,
// before the first byte changes, and the file is synced before the save counts as done.
TEST(SaveCallOrder, AHexSaveInPlaceSyncsTheOldBytesFirstAndTheFileLast)
{
    TempTree tree;
    const QString file = tree.writeFile(QStringLiteral("data.bin"), QByteArray(65536, 'O'));
    // With a hard link, a rename over data.bin would leave other.bin on the old bytes, which is
    // why this save has to write into the existing file.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                  QFile::encodeName(tree.path(QStringLiteral("other.bin"))).constData()),
        0);
    const QList<TracedCall> calls = traceSave({ QStringLiteral("hex"), file, QStringLiteral("N") });
    const QByteArray target = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(records());
    // The path is captured by value because the returned matcher outlives the parameter it was
    // made from.
    const auto isWriteOf = [](const QByteArray &path) {
        return [path](const TracedCall &call) { return call.name == "write" && call.path == path; };
    };
    const auto isSyncOf = [](const QByteArray &path) {
        return [path](const TracedCall &call) { return isSyncCall(call) && call.path == path; };
    };
    const qsizetype firstWrite = findCall(calls, isWriteOf(target));
    ASSERT_GE(firstWrite, 0) << describeCalls(calls);
    // The copy of the old bytes is recognised by its folder and its ".old" ending, as its full
    // name is not known beforehand.
    const qsizetype copyWrite = findCall(calls, [&](const TracedCall &call) {
        return call.name == "write" && call.path.startsWith(folder + '/') && call.path.endsWith(".old");
    });
    ASSERT_GE(copyWrite, 0) << describeCalls(calls);
    const QByteArray copy = calls.at(copyWrite).path;
    // Both searches stop at the first write to the target. With copy writes at 10 and 12, a sync
    // at 13 passes, while one at 11 fails because it misses the second write.
    EXPECT_GT(findLastCall(calls, isSyncOf(copy), firstWrite), findLastCall(calls, isWriteOf(copy), firstWrite))
        << describeCalls(calls);
    expectRecordedBeforeWritten(calls, copy, records());
    expectRecordedBeforeWritten(calls, target, records());

    const qsizetype lastWrite = findLastCall(calls, isWriteOf(target), calls.size());
    // Removing the ".rewrite" record marks the save as done. The prefix match takes in unlinkat as
    // well as unlink.
    const qsizetype done = findCall(calls, [&](const TracedCall &call) {
        return call.name.startsWith("unlink") && call.path.startsWith(folder + '/') && call.path.endsWith(".rewrite");
    });
    ASSERT_GE(done, 0) << describeCalls(calls);
    // The last sync before the record goes must also follow the last write; otherwise a crash
    // could leave unsynced bytes with no record of the rewrite.
    const qsizetype synced = findLastCall(calls, isSyncOf(target), done);
    EXPECT_GT(synced, lastWrite) << "the rewrite was done before the file was synced:\n" << describeCalls(calls);
    // Reading through the second name shows that the file itself was changed and not replaced: a
    // rename would have left 'O' here.
    EXPECT_EQ(tree.read(QStringLiteral("other.bin")), QByteArray(65536, 'N'));
}

// The backup is whole and durable under its name before the staging copy, synced too, takes the
// target's name: it is written and synced under another name first, so that its own name never
// holds a part of it.
TEST(SaveCallOrder, ACompareApplySyncsItsBackupAndStagingCopyBeforeTheRename)
{
    TempTree tree;
    const QString source = tree.writeFile(QStringLiteral("source.bin"), QByteArray(65536, 'N'));
    const QString target = tree.writeFile(QStringLiteral("target.bin"), QByteArray(65536, 'O'));
    const QList<TracedCall> calls = traceSave({ QStringLiteral("compare"), source, target });
    const QByteArray staging = expectSyncedRenameOver(calls, target);
    EXPECT_TRUE(QFileInfo(QFile::decodeName(staging))
                    .fileName()
                    .startsWith(QStringLiteral(".target.bin.corvalent-compare-staging-")))
        << staging.constData();
    expectRecordedBeforeWritten(calls, staging, records());

    const QByteArray targetPath = QFile::encodeName(target);
    // `second` is the new name of a rename, so this is the moment the staging copy becomes the
    // target; the searches below look only before it.
    const qsizetype rename = findCall(
        calls, [&](const TracedCall &call) { return call.name.startsWith("rename") && call.second == targetPath; });
    // The last write to the partial file yields both its path and the point after which a sync
    // covers the whole backup.
    const qsizetype backupWrite = findLastCall(
        calls,
        [](const TracedCall &call) {
            return call.name == "write" && call.path.contains(".corvalent-compare-partial-");
        },
        rename);
    ASSERT_GE(backupWrite, 0) << describeCalls(calls);
    const QByteArray partial = calls.at(backupWrite).path;
    expectRecordedBeforeWritten(calls, partial, records());
    const qsizetype backupSynced = findLastCall(
        calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == partial; }, rename);
    EXPECT_GT(backupSynced, backupWrite) << describeCalls(calls);
    // The partial file gets the backup's name only after its sync, so a crash cannot leave that
    // name on incomplete bytes.
    const qsizetype backupNamed = findLastCall(
        calls,
        [&](const TracedCall &call) {
            return call.name.startsWith("rename") && call.path == partial
                && call.second.contains(".corvalent-compare-backup-");
        },
        rename);
    EXPECT_GT(backupNamed, backupSynced) << describeCalls(calls);
    const QByteArray folder = QFile::encodeName(tree.path());
    // A new name is durable only once its folder is synced. The full order is write, sync, rename
    // to the backup name, folder sync, then the rename over the target.
    EXPECT_GT(findLastCall(
                  calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == folder; }, rename),
        backupNamed)
        << "the backup's name was not synced before the rename:\n"
        << describeCalls(calls);
    EXPECT_EQ(tree.read(QStringLiteral("target.bin")), QByteArray(65536, 'N'));
}
