#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <array>

// A folder laid out as the process file system lays out what the process viewer reads (uptime,
// meminfo, and per process stat, status, cmdline and the exe link), with figures a test chooses:
// the real one gives no process a known age, CPU time, memory, owner or priority.
class MadeProcTree {
public:
    // The machine has been up `uptimeSeconds` and has `memoryKilobytes` of memory.
    MadeProcTree(double uptimeSeconds, qint64 memoryKilobytes);

    struct Process {
        qint64 pid = 0;
        // The exe link's target; none when empty, as for a kernel task or a process the reader
        // may not look into.
        QString executable {};
        // The task name of stat and status; empty: the executable's file name.
        QByteArray name {};
        // cmdline: the arguments, each ended by NUL.
        QByteArray commandLine {};
        char state = 'S';
        double ageSeconds = 0;
        double userSeconds = 0;
        double systemSeconds = 0;
        qint64 residentPages = 0;
        int nice = 0;
        int threads = 1;
        bool leadsSession = false;
        bool inForeground = false;
        // Real, effective, saved and file system user ids, as the status file's Uid line.
        std::array<unsigned, 4> uids {};
        qint64 lockedKilobytes = 0;
    };
    // Lays out `process`, or lays it out anew for a later reading.
    void add(const Process &process);
    // The machine's uptime for the next reading.
    void setUptime(double uptimeSeconds);

    QString path() const { return m_tree.path(); }

private:
    TempTree m_tree;
    double m_uptime = 0;
};
