#pragma once

#include "core/OperationJournal.h"

#include <QMutex>
#include <QString>

// Owns the open journal file and appends lines to it. Every call holds one mutex, so the writer
// can be used from worker threads one call at a time (callers await it off the GUI thread). A
// synced line (one that announces a file-system step) is on disk (fsync) before its call returns
// true; a line that only settles an item (completed, failed, skipped) is written without a sync of
// its own and reaches the disk with the next synced line, or when the file is closed and kept
// (a deleted journal needs none). A line that fails halfway is cut off
// again, so a later line never joins a broken one; when even that fails, the writer refuses
// further lines (the file still ends on a whole line or on the broken tail, which loading skips).
class OperationJournalWriter {
public:
    explicit OperationJournalWriter(QString path);
    ~OperationJournalWriter();
    OperationJournalWriter(const OperationJournalWriter &) = delete;
    OperationJournalWriter &operator=(const OperationJournalWriter &) = delete;

    // Replaces any file at the path by a new one holding the header line; syncs the file and its
    // folder. False when the file cannot be made or the header not written.
    bool start(const JournalHeader &header);
    enum class Sync { now, withNextLine };
    bool appendUpdateLine(const JournalUpdate &update, Sync sync = Sync::now);
    // Writes the updates in order in one write, synced once when `sync` asks for it; when that
    // fails none of them stays in the file.
    bool appendBatch(const QList<JournalUpdate> &updates, Sync sync = Sync::now);
    // Closes and deletes the file, then syncs its folder. Errors are ignored.
    void removeFile();
    // Syncs and closes the file and keeps it.
    void close();

    const QString &path() const { return m_path; }

private:
    // Whole lines, each ending in a line feed.
    bool appendBytes(const QByteArray &bytes, Sync sync);
    void closeLocked();

    QMutex m_mutex;
    const QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_broken = false;
};
