#pragma once

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

// One run of a helper that records its file-changing and syncing calls (CallTrace.h), read back,
// and the orders a save must keep: a crash keeps the page cache, so a missing fsync shows only in
// the order of the calls.

struct TracedCall {
    QByteArray name; // "write", "fsync", "rename", "unlink", ...
    QByteArray path;
    QByteArray second; // a rename's target
};

// The calls recorded in the trace file `trace`, in order.
inline QList<TracedCall> readCallTrace(const QString &trace)
{
    QFile file(trace);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<TracedCall> calls;
    for (const QByteArray &entry : file.readAll().split('\n')) {
        const QList<QByteArray> fields = entry.split('\t');
        if (!entry.isEmpty())
            calls << TracedCall { fields.value(0), fields.value(1), fields.value(2) };
    }
    return calls;
}

// Runs `program` with the trace file first and then `arguments`; it must print "finished".
inline QList<TracedCall> runTracedHelper(const QString &program, const QString &trace, const QStringList &arguments)
{
    QProcess helper;
    helper.start(program, QStringList { trace } + arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    EXPECT_EQ(helper.readAllStandardOutput(), "finished\n");
    return readCallTrace(trace);
}

inline std::string describeCalls(const QList<TracedCall> &calls)
{
    std::string text;
    for (const TracedCall &call : calls)
        text += (call.name + ' ' + call.path + ' ' + call.second + '\n').toStdString();
    return text;
}

inline bool isSyncCall(const TracedCall &call)
{
    return call.name == "fsync" || call.name == "fdatasync";
}

// The index of the first call at or after `from` that `matches`; -1 when none.
template<typename Match> qsizetype findCall(const QList<TracedCall> &calls, Match matches, qsizetype from = 0)
{
    for (qsizetype i = from; i < calls.size(); ++i) {
        if (matches(calls.at(i)))
            return i;
    }
    return -1;
}

// The index of the last call before `before` that `matches`; -1 when none.
template<typename Match> qsizetype findLastCall(const QList<TracedCall> &calls, Match matches, qsizetype before)
{
    for (qsizetype i = before - 1; i >= 0; --i) {
        if (matches(calls.at(i)))
            return i;
    }
    return -1;
}

// The rename of a hidden file over `target`: the file is synced after its last write and before
// the rename, and the folder is synced after it. Gives the renamed file's path.
inline QByteArray expectSyncedRenameOver(const QList<TracedCall> &calls, const QString &target)
{
    const QByteArray native = QFile::encodeName(target);
    const qsizetype rename = findCall(
        calls, [&](const TracedCall &call) { return call.name.startsWith("rename") && call.second == native; });
    if (rename < 0) {
        ADD_FAILURE() << "nothing was renamed over " << target.toStdString() << ":\n" << describeCalls(calls);
        return {};
    }
    const QByteArray renamed = calls.at(rename).path;
    const qsizetype written = findLastCall(
        calls, [&](const TracedCall &call) { return call.name == "write" && call.path == renamed; }, rename);
    const qsizetype synced = findLastCall(
        calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == renamed; }, rename);
    EXPECT_GE(written, 0) << describeCalls(calls);
    EXPECT_GT(synced, written) << renamed.constData() << " was renamed before it was synced:\n" << describeCalls(calls);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    EXPECT_GE(findCall(
                  calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == folder; }, rename),
        0)
        << "the folder was not synced after the rename:\n"
        << describeCalls(calls);
    return renamed;
}

// `path` (a hidden copy) is recorded under `records` before its first write: the record written
// and synced, and the records' folder synced.
inline void expectRecordedBeforeWritten(const QList<TracedCall> &calls, const QByteArray &path, const QString &records)
{
    const QByteArray folder = QFile::encodeName(records);
    const qsizetype firstWrite
        = findCall(calls, [&](const TracedCall &call) { return call.name == "write" && call.path == path; });
    ASSERT_GE(firstWrite, 0) << path.constData() << " was never written:\n" << describeCalls(calls);
    const qsizetype folderSynced = findLastCall(
        calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path == folder; }, firstWrite);
    ASSERT_GE(folderSynced, 0) << "no record was synced before " << path.constData() << ":\n" << describeCalls(calls);
    const qsizetype recordSynced = findLastCall(
        calls, [&](const TracedCall &call) { return isSyncCall(call) && call.path.startsWith(folder + '/'); },
        folderSynced);
    const qsizetype recordWritten = findLastCall(
        calls, [&](const TracedCall &call) { return call.name == "write" && call.path.startsWith(folder + '/'); },
        folderSynced);
    EXPECT_GE(recordWritten, 0) << describeCalls(calls);
    EXPECT_GT(recordSynced, recordWritten) << describeCalls(calls);
}
