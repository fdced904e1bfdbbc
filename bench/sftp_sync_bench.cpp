// Connects to an SFTP server with an unencrypted private key, compares a remote folder tree with a
// local one as the sync sheet does, and prints the number of entries, of those that differ, and the
// seconds from the start of the compare to the published list. The sheet opens on a pane that is
// connected already and the compare uses that pane's session, so the connection comes before the
// timed part, as rsync's does over a master connection; the channel the listing opens is within it.
//
//   sftp_sync_bench HOST PORT USER KEY-FILE REMOTE-FOLDER LOCAL-FOLDER FINGERPRINT VERIFY
//
// VERIFY is 1 to compare equal-size files by SHA-256, 0 by their modification times. The host key
// is trusted only when its fingerprint equals FINGERPRINT. Run it with HOME and XDG_CONFIG_HOME
// pointing at a scratch folder: the trust store is written there.
#include "SFTPBenchClient.h"

#include "platform/Settings.h"
#include "sftp_tools/SFTPFolderCompare.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

QCoro::Task<void> compareOnce(SFTPConnectionManager &manager, QUrl url, QString remote, QString local, bool verify)
{
    QElapsedTimer clock;
    clock.start();
    url.setPath(remote);
    SFTPFolderCompare::Options options;
    options.verifyWithHash = [verify] { return verify; };
    QCoro::Task<QList<SFTPFolderSyncEntry>> comparing
        = SFTPFolderCompare::compare(manager, url, QUrl::fromLocalFile(local), options);
    const QList<SFTPFolderSyncEntry> entries = co_await std::move(comparing);
    const auto differing = std::count_if(entries.begin(), entries.end(), [](const SFTPFolderSyncEntry &entry) {
        return entry.state != SFTPFolderSyncState::same && entry.state != SFTPFolderSyncState::folder;
    });
    std::printf("%lld %lld %.3f\n", static_cast<long long>(entries.size()), static_cast<long long>(differing),
        double(clock.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 9) {
        std::fprintf(
            stderr, "usage: sftp_sync_bench HOST PORT USER KEY-FILE REMOTE-FOLDER LOCAL-FOLDER FINGERPRINT VERIFY\n");
        return 2;
    }
    const SFTPConnectionRequest request = benchRequest(arguments);
    const QString remote = arguments[5];
    const QString local = arguments[6];
    const bool verify = arguments[8] == QLatin1String("1");
    SFTPConnectionManager manager;
    trustOnly(manager, arguments[7]);
    return runBench(app, manager, request, "sftp_sync_bench",
        [&](QUrl url) { return compareOnce(manager, url, remote, local, verify); });
}
