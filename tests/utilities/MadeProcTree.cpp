#include "MadeProcTree.h"

#include <unistd.h>

MadeProcTree::MadeProcTree(double uptimeSeconds, qint64 memoryKilobytes)
    : m_uptime(uptimeSeconds)
{
    m_tree.writeFile(QStringLiteral("uptime"), QByteArray::number(uptimeSeconds, 'f', 2) + " 1000.00\n");
    m_tree.writeFile(QStringLiteral("meminfo"),
        "MemTotal:       " + QByteArray::number(memoryKilobytes) + " kB\nMemFree:         1000 kB\n");
}

void MadeProcTree::add(const Process &process)
{
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    const QByteArray pid = QByteArray::number(process.pid);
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
        QByteArray::number(qint64(process.cpuSeconds * ticks)),
        "0",
        "0",
        "0",
        "20",
        QByteArray::number(process.nice),
        QByteArray::number(process.threads),
        "0",
        QByteArray::number(qint64((m_uptime - process.ageSeconds) * ticks)),
        "1000000",
        QByteArray::number(process.residentPages),
    };
    const QString folder = QString::fromLatin1(pid) + QLatin1Char('/');
    const QByteArray name = process.executable.section(QLatin1Char('/'), -1).toUtf8();
    m_tree.writeFile(folder + QStringLiteral("stat"),
        pid + " (" + name + ") " + process.state + ' ' + fields.join(' ') + " 0 0 0\n");
    m_tree.writeFile(folder + QStringLiteral("status"),
        "Name:\t" + name + "\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nVmLck:\t       0 kB\n");
    m_tree.makeLink(folder + QStringLiteral("exe"), process.executable);
}
