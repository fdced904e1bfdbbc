#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

// One running process as the process viewer lists it; rows and the selection know it by `pid`.
struct SystemProcess {
    qint64 pid = 0;
    // The effective user's name, or the number of a user without one; never shortened.
    QString user;
    // Use since the previous reading, or since the start for the first reading; may pass 100 for a
    // process on several cores.
    double cpuPercent = 0;
    // Resident memory in percent of the physical memory.
    double memoryPercent = 0;
    // ps's stat column: the state letter, then its flags ("Ss", "R+", "Sl").
    QString state;
    // Time since the start as ps prints it: [[days-]hh:]mm:ss.
    QString elapsed;
    // The executable's path, else an absolute first argument, else the task's name in brackets;
    // control characters in it written as escapes ("\n", "\x1b").
    QString command;

    bool operator==(const SystemProcess &) const = default;

    // The executable's file name; a bracketed task name and a command without a name stay whole.
    QString displayName() const;
    // A word for the state letter: "Running", "Sleeping", "Zombie", ...; the state itself for a
    // letter without a word, "Unknown" for none.
    QString stateDescription() const;
};

// Sorts in place by `goesBefore`, keeping the order of processes it finds equal.
void sortSystemProcesses(QList<SystemProcess> &processes,
    const std::function<bool(const SystemProcess &, const SystemProcess &)> &goesBefore);
