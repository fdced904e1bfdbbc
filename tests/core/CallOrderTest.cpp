// The order of the real jobs' file-system calls, recorded in a helper process (see CallTrace.h):
// a crash keeps the page cache, so a missing fsync can only be seen in the order of the calls.
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Call {
    QByteArray name;
    QByteArray path;
    QByteArray second;
    QByteArray line; // a journal write's line
};

QList<Call> runTraced(const QString &kind, const QStringList &arguments)
{
    TempTree traceFolder;
    const QString trace = traceFolder.path(QStringLiteral("calls"));
    QProcess helper;
    helper.start(QStringLiteral(CALL_ORDER_HELPER), QStringList { kind, trace } + arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    EXPECT_EQ(helper.readAllStandardOutput(), "finished\n");
    QFile file(trace);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<Call> calls;
    for (const QByteArray &entry : file.readAll().split('\n')) {
        if (entry.isEmpty())
            continue;
        const QList<QByteArray> fields = entry.split('\t');
        Call call { fields.value(0), fields.value(1), {}, {} };
        if (call.path.endsWith(".jsonl"))
            call.line = fields.value(2);
        else
            call.second = fields.value(2);
        calls << call;
    }
    return calls;
}

bool isJournal(const Call &call)
{
    return call.path.endsWith("/operation-journal.jsonl");
}

bool isSync(const Call &call)
{
    return call.name == "fsync" || call.name == "fdatasync" || call.name == "syncfs";
}

bool isUnder(const QByteArray &path, const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    return path == native || path.startsWith(native + '/');
}

QString describe(const QList<Call> &calls)
{
    QString text;
    for (const Call &call : calls)
        text
            += QString::fromUtf8(call.name + ' ' + call.path + ' ' + call.second + ' ' + call.line) + QLatin1Char('\n');
    return text;
}

// A line that announces a step (the header, an item's destination or Trash place) is on disk
// before the step starts: no file changes while such a line is written but not yet synced. Lines
// that only record an outcome may wait for the next sync.
void expectEveryStepAfterItsSyncedLine(const QList<Call> &calls)
{
    bool unsynced = false;
    int announced = 0;
    int steps = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &call = calls.at(i);
        if (isJournal(call)) {
            if (call.name == "write"
                && (call.line.contains("\"inProgress\"") || call.line.contains("\"sourcePaths\""))) {
                unsynced = true;
                ++announced;
            } else if (call.name == "fsync" || call.name == "fdatasync") {
                unsynced = false;
            }
            continue;
        }
        if (isSync(call))
            continue;
        ++steps;
        EXPECT_FALSE(unsynced) << "call " << i << " ran before the journal line announcing it was synced:\n"
                               << describe(calls).toStdString();
    }
    EXPECT_GT(announced, 1);
    EXPECT_GT(steps, 0);
}

} // namespace

TEST(CallOrder, JournalLinesAreSyncedBeforeTheirSteps)
{
    for (const QString &kind : { QStringLiteral("copy"), QStringLiteral("move"), QStringLiteral("trash") }) {
        TempTree tree;
        tree.writeFile(QStringLiteral("src/a.txt"), "a");
        tree.writeFile(QStringLiteral("src/Folder/b.txt"), "b");
        tree.writeFile(QStringLiteral("dest/a.txt"), "replaced"); // a copy or move replaces it via the Trash
        SCOPED_TRACE(kind.toStdString());
        expectEveryStepAfterItsSyncedLine(
            runTraced(kind, { tree.path(QStringLiteral("src")), tree.path(QStringLiteral("dest")) }));
    }
}

TEST(CallOrder, AMoveAcrossFileSystemsSyncsTheCopyBeforeCallingItComplete)
{
    TempTree tree;
    TempTree shm(QStringLiteral("/dev/shm"));
    tree.writeFile(QStringLiteral("src/a.txt"), "a");
    tree.writeFile(QStringLiteral("src/Folder/b.txt"), "b");
    const QList<Call> calls = runTraced(QStringLiteral("move"), { tree.path(QStringLiteral("src")), shm.path() });
    int checked = 0;
    qsizetype lastChange = -1;
    bool syncedSince = false;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &call = calls.at(i);
        // The lines that mark a copy complete; the item's later lines repeat the mark.
        const auto marked = [](const QByteArray &line) {
            return line.contains("\"copyCompleted\":true") && line.contains("\"inProgress\"");
        };
        const QList<QByteArray> lines = call.line.split('\x1e');
        const auto marks = std::count_if(lines.cbegin(), lines.cend(), marked);
        if (isJournal(call) && marks > 0) {
            EXPECT_GE(lastChange, 0) << "nothing was copied before the copy was called complete";
            EXPECT_TRUE(syncedSince) << "copy called complete at call " << i << " before it was synced:\n"
                                     << describe(calls).toStdString();
            checked += int(marks);
        } else if (isUnder(call.path, shm.path())) {
            if (isSync(call)) {
                syncedSince = true;
            } else {
                lastChange = i;
                syncedSince = false;
            }
        }
    }
    EXPECT_EQ(checked, 2) << describe(calls).toStdString();
    EXPECT_TRUE(tree.exists(QStringLiteral("src")));
    EXPECT_FALSE(tree.exists(QStringLiteral("src/a.txt")));
    EXPECT_EQ(shm.read(QStringLiteral("Folder/b.txt")), "b");
}

// Many files copied as a selection: the journal is synced for the run, not for each file, and
// each copy is named only after a sync that follows its last write.
TEST(CallOrder, ACopyOfManySelectedFilesSyncsOnceForTheRunAndNamesEachCopyAfterIt)
{
    TempTree tree;
    constexpr int fileCount = 40;
    for (int n = 0; n < fileCount; ++n)
        tree.writeFile(QStringLiteral("src/file-%1.txt").arg(n, 2, 10, QLatin1Char('0')), QByteArray(n + 1, 'x'));
    const QString destination = tree.makeFolder(QStringLiteral("dest"));
    const QList<Call> calls = runTraced(QStringLiteral("copy"), { tree.path(QStringLiteral("src")), destination });

    int journalSyncs = 0;
    int otherSyncs = 0;
    int named = 0;
    QHash<QByteArray, qsizetype> lastWrite;
    qsizetype lastSync = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &call = calls.at(i);
        if (isSync(call)) {
            (isJournal(call) ? journalSyncs : otherSyncs) += 1;
            lastSync = i;
        } else if (call.name.startsWith("rename") && isUnder(call.second, destination)
            && !QFileInfo(QFile::decodeName(call.second)).fileName().startsWith(QLatin1Char('.'))) {
            EXPECT_TRUE(lastWrite.contains(call.path)) << call.path.constData();
            EXPECT_GT(lastSync, lastWrite.value(call.path))
                << call.second.constData() << " was named before its copy was synced:\n"
                << describe(calls).toStdString();
            ++named;
        } else if (!isJournal(call)) {
            lastWrite[call.path] = i;
        }
    }
    EXPECT_EQ(named, fileCount);
    // The header and the run's announcement; one file at a time synced two lines per file.
    EXPECT_LE(journalSyncs, 3) << describe(calls).toStdString();
    // One barrier for the copies, one sync of the destination, one of the journal's folder.
    EXPECT_LE(otherSyncs, 4) << describe(calls).toStdString();
    for (int n = 0; n < fileCount; ++n)
        EXPECT_EQ(
            tree.read(QStringLiteral("dest/file-%1.txt").arg(n, 2, 10, QLatin1Char('0'))), QByteArray(n + 1, 'x'));
}

// A run of up to eight files is synced file by file: each copy's own sync comes after its last
// write and before the rename that names it, for every size of run, copied or moved across file
// systems.
TEST(CallOrder, EachFileOfASmallRunIsSyncedBeforeItIsNamed)
{
    for (const QString &kind : { QStringLiteral("copy"), QStringLiteral("move") }) {
        for (int fileCount = 1; fileCount <= 8; ++fileCount) {
            SCOPED_TRACE(::testing::Message() << kind.toStdString() << ", " << fileCount << " files");
            TempTree tree;
            TempTree shm(QStringLiteral("/dev/shm"));
            for (int n = 0; n < fileCount; ++n)
                tree.writeFile(QStringLiteral("src/file-%1.txt").arg(n), QByteArray(n + 1, 'x'));
            const QString destination
                = kind == QStringLiteral("copy") ? tree.makeFolder(QStringLiteral("dest")) : shm.path();
            const QList<Call> calls = runTraced(kind, { tree.path(QStringLiteral("src")), destination });
            QHash<QByteArray, qsizetype> lastWrite;
            QHash<QByteArray, qsizetype> lastOwnSync;
            int named = 0;
            for (qsizetype i = 0; i < calls.size(); ++i) {
                const Call &call = calls.at(i);
                if (call.name.startsWith("rename") && isUnder(call.second, destination)) {
                    ASSERT_TRUE(lastWrite.contains(call.path)) << call.path.constData();
                    EXPECT_GT(lastOwnSync.value(call.path, -1), lastWrite.value(call.path))
                        << call.second.constData() << " was named before its own sync:\n"
                        << describe(calls).toStdString();
                    ++named;
                } else if (call.name == "fsync" || call.name == "fdatasync") {
                    lastOwnSync[call.path] = i;
                } else if (!isJournal(call) && !isSync(call)) {
                    lastWrite[call.path] = i;
                }
            }
            EXPECT_EQ(named, fileCount);
            for (int n = 0; n < fileCount; ++n)
                EXPECT_EQ(QFile(destination + QStringLiteral("/file-%1.txt").arg(n)).size(), n + 1);
        }
    }
}

TEST(CallOrder, ARebuiltZipIsSyncedBeforeItReplacesTheArchive)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("contents/readme.txt"), "new text");
    const QString archive = tree.writeFile(QStringLiteral("book.zip"), "old archive");
    const QList<Call> calls = runTraced(QStringLiteral("zip"), { archive, tree.path(QStringLiteral("contents")) });
    const auto replacing = std::find_if(calls.begin(), calls.end(),
        [&](const Call &call) { return call.name.startsWith("rename") && call.second == QFile::encodeName(archive); });
    ASSERT_NE(replacing, calls.end()) << describe(calls).toStdString();
    const bool synced = std::any_of(calls.begin(), replacing, [&](const Call &call) {
        return (call.name == "fsync" || call.name == "fdatasync") && call.path == replacing->path;
    });
    EXPECT_TRUE(synced) << describe(calls).toStdString();
    EXPECT_NE(tree.read(QStringLiteral("book.zip")), "old archive");
}
