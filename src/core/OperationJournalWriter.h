#pragma once

#include "core/OperationJournal.h"

#include <QMutex>
#include <QString>

// Owns the open journal file and appends lines to it. Every call holds one mutex, so the writer
// can be used from worker threads one call at a time (callers await it off the GUI thread). Each
// line is on disk (fsync) before its call returns true. A line that fails halfway is cut off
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
    bool appendUpdateLine(const JournalUpdate &update);
    // Writes the updates in order and stops at the first that fails.
    bool appendBatch(const QList<JournalUpdate> &updates);
    // Closes and deletes the file, then syncs its folder. Errors are ignored.
    void removeFile();
    // Closes the file and keeps it.
    void close();

    const QString &path() const { return m_path; }

private:
    bool appendLine(const QByteArray &line);
    void closeLocked();

    QMutex m_mutex;
    const QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_broken = false;
};
