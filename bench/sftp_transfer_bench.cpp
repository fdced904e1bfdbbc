// Connects to an SFTP server with an unencrypted private key and downloads or uploads one item
// (a file or a folder) as the pane's copies do, connection included.
//
//   sftp_transfer_bench HOST PORT USER KEY-FILE FINGERPRINT download|upload FROM TO
//
// FROM and TO are server paths or local paths as the direction says; TO must not exist. The
// host key is trusted only when its fingerprint equals FINGERPRINT. Run it with HOME and
// XDG_CONFIG_HOME pointing at a scratch folder: the trust store is written there.
#include "SFTPBenchClient.h"

#include "platform/Settings.h"

#include <cstdio>

namespace {

QCoro::Task<void> transferOnce(SFTPConnectionManager &manager, QUrl remote, bool download, QString from, QString to)
{
    remote.setPath(download ? from : to);
    const QUrl local = QUrl::fromLocalFile(download ? to : from);
    QCoro::Task<void> moving = download ? manager.downloadItem(remote, local) : manager.uploadItem(local, remote);
    co_await std::move(moving);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 9
        || (arguments[6] != QLatin1String("download") && arguments[6] != QLatin1String("upload"))) {
        std::fprintf(
            stderr, "usage: sftp_transfer_bench HOST PORT USER KEY-FILE FINGERPRINT download|upload FROM TO\n");
        return 2;
    }
    const SFTPConnectionRequest request = benchRequest(arguments);
    const bool download = arguments[6] == QLatin1String("download");
    SFTPConnectionManager manager;
    trustOnly(manager, arguments[5]);
    return runBench(app, manager, request, "sftp_transfer_bench",
        [&](QUrl remote) { return transferOnce(manager, remote, download, arguments[7], arguments[8]); });
}
