// Every way a server's files reach this computer, with this process's file-changing and syncing
// calls recorded (CallTrace.h): a crash keeps the page cache, so a download named before it was
// on disk shows only in the order of the calls.
#include "CallTrace.h"
#include "CallTraceRun.h"
#include "SFTPToolsTestSupport.h"

#include "core/FileItem.h"
#include "core/UndoCenter.h"
#include "operations/SFTPDownloadJob.h"
#include "operations/SFTPTransferJob.h"

#include <QSet>

namespace {

bool isWriteUnder(const TracedCall &call, const QByteArray &copy)
{
    return call.name == "write" && (call.path == copy || call.path.startsWith(copy + '/'));
}

// `target` got its name from a hidden copy that was on disk by then: each file written in the
// copy synced (its own fsync, or a syncfs of the file system) after its last write and before the
// rename, an empty file before the rename too; the folder holding `target` synced after it.
void expectOnDiskBeforeNamed(const QList<TracedCall> &calls, const QString &target)
{
    SCOPED_TRACE(target.toStdString());
    const QByteArray native = QFile::encodeName(target);
    const qsizetype rename = findCall(
        calls, [&](const TracedCall &call) { return call.name.startsWith("rename") && call.second == native; });
    ASSERT_GE(rename, 0) << "nothing was renamed to the target:\n" << describeCalls(calls);
    const QByteArray copy = calls.at(rename).path;
    QSet<QByteArray> written { copy };
    for (qsizetype i = 0; i < rename; ++i)
        if (isWriteUnder(calls.at(i), copy))
            written << calls.at(i).path;
    for (const QByteArray &file : std::as_const(written)) {
        const qsizetype lastWrite = findLastCall(
            calls, [&](const TracedCall &call) { return call.name == "write" && call.path == file; }, rename);
        const qsizetype synced = findLastCall(
            calls,
            [&](const TracedCall &call) { return call.name == "syncfs" || (isSyncCall(call) && call.path == file); },
            rename);
        EXPECT_GT(synced, lastWrite) << file.constData() << " was named before it was on disk:\n"
                                     << describeCalls(calls);
        EXPECT_GE(synced, 0) << file.constData() << " was never synced:\n" << describeCalls(calls);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    EXPECT_GE(findCall(
                  calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == folder; }, rename),
        0)
        << "the folder was not synced after the rename:\n"
        << describeCalls(calls);
}

} // namespace

class DownloadWriteOrderTest : public SFTPSyncTest {
protected:
    // The calls `download` makes, in order.
    QList<TracedCall> traced(const std::function<void()> &download)
    {
        const QString trace = traceFolder.path(QStringLiteral("calls"));
        CallTrace::start(QFile::encodeName(trace).constData());
        download();
        CallTrace::stop();
        return readCallTrace(trace);
    }

    QUrl localURL(const QString &relative) const { return QUrl::fromLocalFile(localPath(relative)); }

    TempTree traceFolder;
};

// Files of every size a download treats differently, alone and in a folder, over one connection
// and over several.
TEST_F(DownloadWriteOrderTest, EveryDownloadedFileIsOnDiskBeforeItHasItsName)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    SFTPLanePolicy lanes;
    lanes.threshold = 1024 * 1024;
    lanes.rangeBytes = 256 * 1024;
    manager->setLanePolicy(lanes);
    const QList<QPair<QString, qint64>> files = { { "empty.txt", 0 }, { "one-chunk.bin", 261'121 },
        { "chunks.bin", 3 * 262'144 + 5 }, { "lanes.bin", 3 * 1024 * 1024 + 7 } };
    for (const auto &[name, size] : files)
        writeRemote(name, patterned(size));
    writeRemote("folder/a.txt", "a");
    writeRemote("folder/deep/b.bin", patterned(300'000));
    writeRemote("folder/deep/empty", {});

    const QList<TracedCall> calls = traced([&] {
        for (const auto &[name, size] : files)
            awaitTask(manager->downloadItem(at(name), localURL(name)));
        awaitTask(manager->downloadItem(at("folder"), localURL("folder")));
    });
    for (const auto &[name, size] : files) {
        expectOnDiskBeforeNamed(calls, localPath(name));
        EXPECT_EQ(readTestFile(localPath(name)), patterned(size)) << name.toStdString();
    }
    expectOnDiskBeforeNamed(calls, localPath("folder"));
    EXPECT_EQ(readTestFile(localPath("folder/deep/b.bin")), patterned(300'000));
}

// The pane's download to a folder, a drag out of a server pane (the transfer job) and a server
// file opened or edited in an app (a temporary copy).
TEST_F(DownloadWriteOrderTest, EachWayOfDownloadingFromAPaneSyncsInThatOrder)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    for (const char *name : { "pane-1.txt", "pane-2.txt", "drag-1.txt", "drag-2.txt", "edit.txt" })
        writeRemote(name, name);
    writeRemote("pane-folder/inside.txt", "inside");
    ASSERT_TRUE(QDir().mkpath(localPath("pane")));
    ASSERT_TRUE(QDir().mkpath(localPath("drag")));
    const auto item = [&](const QString &name, bool folder) {
        return FileItem::remote(at(name), name, folder, false, 0, QDateTime(), std::nullopt);
    };
    UndoCenter undo;
    QUrl copy;
    const QList<TracedCall> calls = traced([&] {
        EXPECT_EQ(awaitTask(runSFTPDownloadToFolder(
                      { item("pane-1.txt", false), item("pane-2.txt", false), item("pane-folder", true) },
                      localURL("pane"), *manager, ProgressCenter::shared(), undo)),
            QStringList());
        for (const char *name : { "drag-1.txt", "drag-2.txt" })
            awaitTask(transferSFTPItem(at(name), localURL("drag"), false, *manager));
        copy = awaitTask(manager->downloadToTemporaryLocation(at("edit.txt")));
    });
    for (const char *name :
        { "pane/pane-1.txt", "pane/pane-2.txt", "pane/pane-folder", "drag/drag-1.txt", "drag/drag-2.txt" })
        expectOnDiskBeforeNamed(calls, localPath(name));
    expectOnDiskBeforeNamed(calls, copy.toLocalFile());
    EXPECT_EQ(readTestFile(localPath("pane/pane-folder/inside.txt")), "inside");
}

TEST_F(DownloadWriteOrderTest, TheFolderSyncsNewAndReplacedFilesAreOnDiskBeforeTheyHaveTheirNames)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    start(f);
    writeRemote("sync/new-1.txt", "new 1");
    writeRemote("sync/new-2.txt", "new 2");
    writeRemote("sync/replaced.txt", "from the server");
    writeLocal("sync/replaced.txt", "local");
    setTime(localPath("sync/replaced.txt"), 1'000'000'000);
    compare();
    const QList<TracedCall> calls = traced([&] { EXPECT_EQ(sync(true, "replace"), "Synced 3 files"); });
    for (const char *name : { "sync/new-1.txt", "sync/new-2.txt", "sync/replaced.txt" })
        expectOnDiskBeforeNamed(calls, localPath(name));
    EXPECT_EQ(readTestFile(localPath("sync/replaced.txt")), "from the server");
}
