/*
 * Writes text files and links in the layout of the proc file system into a temporary tree, so that
 * a reader finds chosen figures there. The uptime is both written to its own file and remembered,
 * because add works out each process's start time from it. Calling add again with the same pid
 * replaces that process's files.
 */
#include "MadeProcTree.h"

#include <QFile>

#include <unistd.h>

MadeProcTree::MadeProcTree(double uptimeSeconds, qint64 memoryKilobytes)
{
    setUptime(uptimeSeconds);
    m_tree.writeFile(QStringLiteral("meminfo"),
        "MemTotal:       " + QByteArray::number(memoryKilobytes) + " kB\nMemFree:         1000 kB\n");
}

void MadeProcTree::setUptime(double uptimeSeconds)
{
    // Affects later calls of add. Processes already laid out keep their start time, so raising the
    // uptime makes them older.
    m_uptime = uptimeSeconds;
    m_tree.writeFile(QStringLiteral("uptime"), QByteArray::number(uptimeSeconds, 'f', 2) + " 1000.00\n");
}

void MadeProcTree::add(const Process &process)
{
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    // Fractions of a tick are cut off. With 100 ticks a second, 1.5 seconds become 150; a process
    // aged 40 seconds at an uptime of 1000 gets the start time 96000.
    const auto toTicks = [ticks](double seconds) { return QByteArray::number(qint64(seconds * ticks)); };
    const QByteArray pid = QByteArray::number(process.pid);
    // The group differs from the pid, so the process does not lead its group: pid 500 is in group
    // 501. In the foreground the terminal's group field has the same 501, otherwise -1.
    const QByteArray group = QByteArray::number(process.pid + 1);
    // Fields 4 to 24 of proc(5): ppid, pgrp, session, tty, tpgid, flags, four fault counts, utime,
    // stime, cutime, cstime, priority, nice, threads, itrealvalue, starttime, vsize, rss.
    const QList<QByteArray> fields = {
        "1",
        group,
        process.leadsSession ? pid : QByteArray("1"),
        "34816",
        process.inForeground ? group : QByteArray("-1"),
        "4194304",
        "0",
        "0",
        "0",
        "0",
        toTicks(process.userSeconds),
        toTicks(process.systemSeconds),
        "0",
        "0",
        "20",
        QByteArray::number(process.nice),
        QByteArray::number(process.threads),
        "0",
        toTicks(m_uptime - process.ageSeconds),
        "1000000",
        QByteArray::number(process.residentPages),
    };
    const QString folder = QString::fromLatin1(pid) + QLatin1Char('/');
    // An executable of /usr/bin/tool gives the name tool; a name set by the test wins.
    const QByteArray name
        = process.name.isEmpty() ? process.executable.section(QLatin1Char('/'), -1).toUtf8() : process.name;
    m_tree.writeFile(folder + QStringLiteral("stat"),
        pid + " (" + name + ") " + process.state + ' ' + fields.join(' ') + " 0 0 0\n");
    QByteArray uids;
    for (const unsigned uid : process.uids)
        uids += '\t' + QByteArray::number(uid);
    // In the kernel's order: the name first, the owner further down.
    m_tree.writeFile(folder + QStringLiteral("status"),
        "Name:\t" + name + "\nUmask:\t0022\nState:\t" + process.state + "\nTgid:\t" + pid + "\nPid:\t" + pid
            + "\nPPid:\t1\nUid:" + uids + "\nGid:\t0\t0\t0\t0\nVmPeak:\t    1000 kB\nVmLck:\t"
            + QByteArray::number(process.lockedKilobytes).rightJustified(8) + " kB\nThreads:\t"
            + QByteArray::number(process.threads) + '\n');
    m_tree.writeFile(folder + QStringLiteral("cmdline"), process.commandLine);
    // An old link has to go first, since creating a link does not replace one, and a process laid
    // out anew without an executable must have none. Removing it leaves its target alone.
    QFile::remove(m_tree.path(folder + QStringLiteral("exe")));
    if (!process.executable.isEmpty())
        m_tree.makeLink(folder + QStringLiteral("exe"), process.executable);
}
