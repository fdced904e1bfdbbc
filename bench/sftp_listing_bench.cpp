// Connects to an SFTP server with an unencrypted private key, lists one folder and prints the
// number of entries: the work of opening a remote folder in a pane, connection included.
//
//   sftp_listing_bench HOST PORT USER KEY-FILE FOLDER FINGERPRINT
//
// The host key is trusted only when its fingerprint equals FINGERPRINT. Run it with HOME and
// XDG_CONFIG_HOME pointing at a scratch folder: the trust store is written there.
#include "SFTPBenchClient.h"

#include "platform/Settings.h"

#include <cstdio>

namespace {

QCoro::Task<void> listOnce(SFTPConnectionManager &manager, QUrl url, QString folder)
{
    url.setPath(folder);
    QCoro::Task<QList<SFTPRemoteItem>> listing = manager.listDirectory(url, true);
    const QList<SFTPRemoteItem> items = co_await std::move(listing);
    std::printf("%lld\n", static_cast<long long>(items.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr, "usage: sftp_listing_bench HOST PORT USER KEY-FILE FOLDER FINGERPRINT\n");
        return 2;
    }
    const SFTPConnectionRequest request = benchRequest(arguments);
    const QString folder = arguments[5];
    SFTPConnectionManager manager;
    trustOnly(manager, arguments[6]);
    return runBench(
        app, manager, request, "sftp_listing_bench", [&](QUrl url) { return listOnce(manager, url, folder); });
}
