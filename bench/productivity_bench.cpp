// The productivity tools' measurements, as the window runs them: from the call to the published
// result, the event loop running meanwhile.
//
//   productivity_bench duplicates FOLDER GROUPS     DuplicateFinderModel.startScan to its groups;
//                                                   writes the groups to GROUPS (each group's paths
//                                                   sorted, one a line, groups sorted, a blank line
//                                                   after each) and prints
//                                                   "<groups> groups <files> files <seconds>"
//   productivity_bench compare LEFT RIGHT           FolderCompareModel.startComparison to its items
//                                                   of two local folders; prints
//                                                   "<items> items <changed> changed <seconds>"
//   productivity_bench compare-server HOST PORT USER KEY LEFT SERVER_FOLDER FINGERPRINT
//                                                   the same for a local folder and a server folder,
//                                                   the connection made before the clock starts
#include "EventLoopWait.h"
#include "SFTPBenchClient.h"
#include "storage/DuplicateFinderModel.h"
#include "storage/FolderCompareModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

int duplicates(const QString &folder, const QString &groupsFile)
{
    DuplicateFinderModel model(QUrl::fromLocalFile(folder));
    QElapsedTimer timer;
    timer.start();
    model.startScan();
    if (!spinUntil([&] { return !model.isScanning(); }, 1'800'000))
        return 1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (model.errorMessage()) {
        std::fprintf(stderr, "duplicates: %s\n", qPrintable(*model.errorMessage()));
        return 1;
    }
    QStringList groups;
    for (const DuplicateGroup &group : model.groups()) {
        QStringList paths;
        for (const QUrl &file : group.files)
            paths << file.toLocalFile();
        paths.sort();
        groups << paths.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    groups.sort();
    QFile out(groupsFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(groups.join(QString()).toUtf8()) < 0)
        return 1;
    std::printf("%lld groups %lld files %.6f\n", static_cast<long long>(model.groups().size()),
        static_cast<long long>(model.duplicateFileCount()), seconds);
    return 0;
}

int compareFolders(const QUrl &left, const QUrl &right)
{
    FolderCompareModel model(left, right);
    QElapsedTimer timer;
    timer.start();
    model.startComparison();
    if (!spinUntil([&] { return !model.isComparing(); }, 1'800'000))
        return 1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (model.errorMessage()) {
        std::fprintf(stderr, "compare: %s\n", qPrintable(*model.errorMessage()));
        return 1;
    }
    std::printf("%lld items %lld changed %.6f\n", static_cast<long long>(model.items().size()),
        static_cast<long long>(model.items().size() - model.count(CompareStatus::identical)), seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("duplicates"))
        return duplicates(arguments[1], arguments[2]);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("compare"))
        return compareFolders(QUrl::fromLocalFile(arguments[1]), QUrl::fromLocalFile(arguments[2]));
    if (arguments.size() == 8 && arguments[0] == QLatin1String("compare-server")) {
        const SFTPConnectionRequest request = benchRequest(arguments);
        SFTPConnectionManager &manager = SFTPConnectionManager::shared();
        trustOnly(manager, arguments[7]);
        int result = 1;
        const int status = runBench(application, manager, request, "compare-server", [&](QUrl) -> QCoro::Task<void> {
            result = compareFolders(
                QUrl::fromLocalFile(arguments[5]), SFTPConnectionManager::remoteURL(request, arguments[6]));
            co_return;
        });
        return status != 0 ? status : result;
    }
    std::fprintf(stderr,
        "usage: %s duplicates FOLDER GROUPS | compare LEFT RIGHT | compare-server HOST PORT USER KEY LEFT "
        "SERVER_FOLDER FINGERPRINT\n",
        argv[0]);
    return 2;
}
