// Connects to an SFTP server with an unencrypted private key and either downloads a folder's
// items as one ZIP packed on the server, as the pane's "Download as ZIP…" does (connection
// included), or times commands on the open connection.
//
//   remote_command_bench HOST PORT USER KEY-FILE FINGERPRINT zip FOLDER LOCAL-ZIP ITEM...
//   remote_command_bench HOST PORT USER KEY-FILE FINGERPRINT round-trips COUNT
//
// "zip" packs the ITEMs of the server folder FOLDER into LOCAL-ZIP (which must not exist) and
// prints the seconds from connecting to the finished file;
// "round-trips" runs `true` COUNT times after one warm-up and prints the fastest and the median
// round trip in milliseconds. Run it with HOME and XDG_CONFIG_HOME pointing at a scratch folder.
#include "SFTPBenchClient.h"

#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/SFTPDownloadJob.h"
#include "platform/Settings.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

QCoro::Task<void> zipOnce(SFTPConnectionManager &manager, QUrl remote, QString folder, QString zip, QStringList names)
{
    remote.setPath(folder);
    QList<FileItem> items;
    for (const QString &name : names) {
        QUrl url = remote;
        url.setPath(SFTPConnectionManager::childPath(folder, name));
        items << FileItem::remote(url, name, false, false, 0, QDateTime(), std::nullopt);
    }
    QCoro::Task<QStringList> running = runSFTPZipDownload(
        items, remote, QUrl::fromLocalFile(zip), manager, ProgressCenter::shared(), UndoCenter::shared());
    const QStringList failures = co_await std::move(running);
    if (!failures.isEmpty())
        throw std::runtime_error(failures.first().toStdString());
}

QCoro::Task<void> roundTrips(SFTPConnectionManager &manager, QUrl remote, int count)
{
    QList<double> times;
    for (int i = 0; i <= count; ++i) {
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<QString> running = manager.executeCommand(remote, QStringLiteral("true"));
        co_await std::move(running);
        if (i > 0) // the first opens the way
            times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f\n", times.first(), times.at(times.size() / 2));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    const bool zip = arguments.size() >= 10 && arguments[6] == QLatin1String("zip");
    const bool trips = arguments.size() == 8 && arguments[6] == QLatin1String("round-trips");
    if (!zip && !trips) {
        std::fprintf(stderr,
            "usage: remote_command_bench HOST PORT USER KEY-FILE FINGERPRINT zip FOLDER LOCAL-ZIP ITEM...\n"
            "       remote_command_bench HOST PORT USER KEY-FILE FINGERPRINT round-trips COUNT\n");
        return 2;
    }
    const SFTPConnectionRequest request = benchRequest(arguments);
    SFTPConnectionManager manager;
    trustOnly(manager, arguments[5]);
    // The pane's command runs in an application that is already up: the clock starts at the
    // connection, not at the program's own start.
    QElapsedTimer clock;
    clock.start();
    const int status = runBench(app, manager, request, "remote_command_bench", [&](QUrl remote) {
        return zip ? zipOnce(manager, remote, arguments[7], arguments[8], arguments.mid(9))
                   : roundTrips(manager, remote, arguments[7].toInt());
    });
    if (zip && status == 0)
        std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
    return status;
}
