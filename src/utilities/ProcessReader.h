#pragma once

#include "utilities/SystemProcess.h"

#include <QHash>
#include <QList>
#include <QString>

// Reads the running processes from a proc file system, in pid order. Keeps each process's CPU
// time from the previous reading so that `cpuPercent` is the use since then (since the start
// for a process it has not seen). One reading at a time: the caller serialises them. Blocks on
// the file system: run it off the GUI thread.
class ProcessReader {
public:
    explicit ProcessReader(QString procRoot = QStringLiteral("/proc"));

    // Throws AppError "Corvalent could not read the running processes." when the proc file
    // system cannot be read. A process that ends while it is read, or whose status names no owner,
    // is left out.
    QList<SystemProcess> read();

    // The text of the failure above, for the model's message.
    static QString couldNotReadText();

private:
    struct Sample {
        quint64 startTicks = 0;
        quint64 cpuTicks = 0;
    };

    QString m_root;
    QHash<qint64, Sample> m_previous;
    double m_previousUptime = -1;
};
