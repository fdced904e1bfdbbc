// The storage utilities' two measurements, as the window runs them.
//
//   storage_bench scan FOLDER            from startScan to the applied result, with the longest
//                                        stall of the event loop meanwhile; prints
//                                        "<files> files <stall ms> ms <seconds>"
//   storage_bench cancel FOLDER ROUNDS   starts a scan, cancels it a few milliseconds in, and prints
//                                        the time from the cancel to the walk's end:
//                                        "<median> <max> microseconds"
//   storage_bench inspect ARCHIVE        lists and tests the archive; prints "<entries> entries <seconds>"
#include "EventLoopWait.h"
#include "StallMeter.h"
#include "StopLatency.h"
#include "storage/ArchiveInspection.h"
#include "storage/StorageAnalyzerModel.h"
#include "storage/StorageScan.h"

#include "platform/CancelledError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int scan(const QString &folder)
{
    StorageAnalyzerModel model(QUrl::fromLocalFile(folder));
    StallMeter stalls;
    QElapsedTimer timer;
    stalls.begin();
    timer.start();
    model.startScan();
    if (!spinUntil([&] { return !model.isScanning(); }))
        return 1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    stalls.end();
    if (!model.result()) {
        std::fprintf(stderr, "scan failed: %s\n", qPrintable(model.errorMessage()));
        return 1;
    }
    std::printf("%lld files %lld ms %.6f\n", static_cast<long long>(model.result()->fileCount),
        static_cast<long long>(stalls.longestMs()), seconds);
    return 0;
}

int cancelLatency(const QString &folder, int rounds)
{
    return printStopLatency(rounds, [&](const auto &stopRequested) {
        try {
            StorageScan::scanFolder(folder, true, true, [&] { return !stopRequested(); });
        } catch (const CancelledError &) {
        }
    });
}

int inspect(const QString &archive)
{
    const Clock::time_point start = Clock::now();
    const ArchiveInspection inspection = ArchiveInspector::inspectArchive(archive);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    std::printf("%lld entries %.6f\n", static_cast<long long>(inspection.entries.size()), elapsed.count());
    return inspection.integrity == ArchiveIntegrity::valid ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s scan|cancel|inspect FOLDER|ARCHIVE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "scan") == 0)
        return scan(path);
    if (std::strcmp(argv[1], "cancel") == 0)
        return cancelLatency(path, argc > 3 ? std::max(1, std::atoi(argv[3])) : 20);
    return inspect(path);
}
