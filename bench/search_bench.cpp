// A pane's search work on a folder tree, as the pane runs it off the GUI thread.
//
//   search_bench names FOLDER QUERY      name search of the tree; prints "<matches> matches <seconds>"
//   search_bench contents FOLDER PATTERN content search of the tree; prints the same
//   search_bench cancel FOLDER ROUNDS    starts a walk that finds nothing, stops it a few
//                                        milliseconds in, and prints the time from the stop to the
//                                        walk's end: "<median> <max> microseconds"
//
// bench/run compares the first two against find and grep. The seconds are the walk's alone: in the
// app the search runs in a process that is already up, so the program's own start-up is left out.
#include "StopLatency.h"
#include "pane/search/PaneSearch.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int cancelLatency(const QString &folder, int rounds)
{
    SearchCriteria nothing;
    nothing.query = QStringLiteral("no entry has this name");
    return printStopLatency(rounds, [&](const auto &stopRequested) {
        PaneSearch::searchRecursively(folder, nothing, false, PaneSearch::resultLimit, stopRequested);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s names|contents|cancel FOLDER QUERY|PATTERN|ROUNDS\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString argument = QString::fromLocal8Bit(argv[3]);
    if (std::strcmp(argv[1], "cancel") == 0)
        return cancelLatency(folder, std::max(1, argument.toInt()));
    SearchCriteria criteria;
    criteria.query = argument;
    criteria.contentRegex = std::strcmp(argv[1], "contents") == 0;
    const Clock::time_point start = Clock::now();
    const QList<FileItem> found = PaneSearch::searchRecursively(folder, criteria, false, PaneSearch::resultLimit);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    std::printf("%lld matches %.6f\n", static_cast<long long>(found.size()), elapsed.count());
    return 0;
}
