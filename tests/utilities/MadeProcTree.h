#pragma once

#include "support/TestSupport.h"

#include <QString>

// A folder laid out as the process file system lays out what the process viewer reads (uptime,
// meminfo, and per process stat, status and the exe link), with figures a test chooses: the real
// one gives no process a known age, CPU time, memory or priority.
class MadeProcTree {
public:
    // The machine has been up `uptimeSeconds` and has `memoryKilobytes` of memory.
    MadeProcTree(double uptimeSeconds, qint64 memoryKilobytes);

    struct Process {
        qint64 pid = 0;
        QString executable;
        char state = 'S';
        double ageSeconds = 0;
        double cpuSeconds = 0;
        qint64 residentPages = 0;
        int nice = 0;
        int threads = 1;
        bool leadsSession = false;
        bool inForeground = false;
    };
    // Lays out `process`, owned by root.
    void add(const Process &process);

    QString path() const { return m_tree.path(); }

private:
    TempTree m_tree;
    double m_uptime;
};
