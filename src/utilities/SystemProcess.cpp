/*
 * Derives a process's short name and state word from its raw command and state, and sorts process
 * lists without reordering equals.
 */
#include "utilities/SystemProcess.h"

#include <algorithm>

QString SystemProcess::displayName() const
{
    if (command.startsWith(QLatin1Char('[')) && command.endsWith(QLatin1Char(']')))
        return command;
    // Trailing slashes are skipped, so "/opt/tool/" gives "tool". A command made only of slashes
    // brings end to 0 and is returned whole.
    qsizetype end = command.size();
    while (end > 0 && command.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString name = command.left(end).section(QLatin1Char('/'), -1);
    return name.isEmpty() ? command : name;
}

QString SystemProcess::stateDescription() const
{
    if (state.isEmpty())
        return QStringLiteral("Unknown");
    // Only the first letter counts, in either case: "Ss+" gives Sleeping.
    switch (state.at(0).toUpper().unicode()) {
    case 'R':
        return QStringLiteral("Running");
    case 'S':
        return QStringLiteral("Sleeping");
    case 'I':
        return QStringLiteral("Idle");
    case 'T':
        return QStringLiteral("Stopped");
    // Linux's uninterruptible wait (D) is the wait the other system calls U.
    case 'U':
    case 'D':
        return QStringLiteral("Waiting");
    case 'Z':
        return QStringLiteral("Zombie");
    default:
        return state;
    }
}

void sortSystemProcesses(QList<SystemProcess> &processes,
    const std::function<bool(const SystemProcess &, const SystemProcess &)> &goesBefore)
{
    std::stable_sort(processes.begin(), processes.end(), goesBefore);
}
