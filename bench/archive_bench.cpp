// Compresses or extracts through a real pane, as the File Ops commands do, for bench/run to time
// against zip and bsdtar alone. Prints the seconds from the command to the job's end: what the user
// waits for in a running window, without this process's start and its pane's first listing.
//
//   archive_bench compress FOLDER NAME   zips FOLDER/NAME into FOLDER/NAME.zip
//   archive_bench extract FOLDER NAME    extracts FOLDER/NAME into a new folder beside it
#include "core/ProgressCenter.h"
#include "pane/PaneViewModel.h"
#include "pane/archives/PaneArchives.h"

#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s compress|extract FOLDER NAME\n", argv[0]);
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString item = folder + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]);
    PaneViewModel pane;
    pane.navigate(QUrl::fromLocalFile(folder));
    if (!spinUntil([&] { return !pane.items().isEmpty(); }))
        return 1;
    pane.setSelection({ QUrl::fromLocalFile(item) });

    ProgressCenter &progress = ProgressCenter::shared();
    QElapsedTimer timer;
    timer.start();
    if (command == QLatin1String("compress"))
        compressSelection(pane);
    else
        extractSelectedArchives(pane);
    // Waits on the progress centre's signals rather than spinning, so the tool has the processor.
    const auto done = [&] { return !progress.activities().isEmpty() && !progress.isRunning(); };
    QEventLoop loop;
    QObject::connect(&progress, &ProgressCenter::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&pane, &PaneViewModel::errorMessageChanged, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    if (progress.activities().first().failedCount != 0 || pane.errorMessage()) {
        std::fprintf(stderr, "%s\n", qPrintable(pane.errorMessage().value_or(QStringLiteral("failed"))));
        return 1;
    }
    std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
