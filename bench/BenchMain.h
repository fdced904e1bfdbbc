#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <functional>

// The start the benchmarks with windows share: the offscreen platform unless the environment names
// another, then the application, then the command line checked before anything is timed. `run`
// gets the arguments after the program's name, at least `required` of them; a shorter command line
// prints "usage: <usage>" and ends the program with 2.
template<class Application>
int runBench(int argc, char **argv, qsizetype required, const char *usage,
    const std::function<int(const QStringList &arguments)> &run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < required) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    return run(arguments);
}

// A round count given on the command line: one at the least.
inline int roundCount(const QString &argument)
{
    return qMax(1, argument.toInt());
}
