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

QCoro::Task<int> transferOnce(SFTPConnectionManager &manager, SFTPConnectionRequest request, bool download,
    QString from, QString to)
{
    try {
        QCoro::Task<QUrl> connecting = manager.connect(request);
        QUrl remote = co_await std::move(connecting);
        remote.setPath(download ? from : to);
        const QUrl local = QUrl::fromLocalFile(download ? to : from);
        QCoro::Task<void> moving = download ? manager.downloadItem(remote, local) : manager.uploadItem(local, remote);
        co_await std::move(moving);
        co_return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sftp_transfer_bench: %s\n", error.what());
        co_return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 9 || (arguments[6] != QLatin1String("download") && arguments[6] != QLatin1String("upload"))) {
        std::fprintf(stderr, "usage: sftp_transfer_bench HOST PORT USER KEY-FILE FINGERPRINT download|upload FROM TO\n");
        return 2;
    }
    const SFTPConnectionRequest request = benchRequest(arguments);
    const bool download = arguments[6] == QLatin1String("download");
    SFTPConnectionManager manager;
    trustOnly(manager, arguments[5]);
    return runBench(app, [&] { return transferOnce(manager, request, download, arguments[7], arguments[8]); });
}
