// The process the download crash test kills: it signs in to the test server as the fixtures'
// password user (CORVALENT_TEST_FIXTURES), trusting its host key, then downloads one way and sends
// itself SIGKILL after the CORVALENT_KILL_POINT-th file-changing or syncing call (see KillPoints.h).
// A download that ends prints "finished <number of kill points>".
//
//   sftp_download_crash_helper <way> <server folder> <local folder>
//
// The server folder holds "a.txt" and the folder "tree"; each way downloads into a folder of the
// local folder named after it:
//   pane   a.txt and tree, as the pane's download to a folder does
//   drag   a.txt, as a drag out of a server pane does
//   zip    a.txt and tree in "archive.zip", as the pane's download as ZIP does
//   sync   "sync/new.txt" (only on the server) and "sync/changed.txt" (on both sides), as the
//          folder sync's download with the rule "replace" does
//   edit   a.txt to a temporary copy, as opening or editing a server file does
//   large  "large.bin", as "pane" does
#include "KillPoints.h"

#include "core/FileItem.h"
#include "core/ProgressCenter.h"
#include "core/UndoCenter.h"
#include "operations/SFTPDownloadJob.h"
#include "operations/SFTPTransferJob.h"
#include "platform/AppError.h"
#include "platform/DetachedTask.h"
#include "platform/Settings.h"
#include "remote/SFTPConnectionManager.h"
#include "sftp_tools/SFTPFolderSyncRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace {

// The password user of the test server, from the fixtures file.
SFTPConnectionRequest fixturesRequest()
{
    QFile file(qEnvironmentVariable("CORVALENT_TEST_FIXTURES"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject sftp = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("sftp")).toObject();
    SFTPConnectionRequest request;
    request.host = sftp.value(QStringLiteral("host")).toString();
    request.port = sftp.value(QStringLiteral("port")).toInt();
    request.username = sftp.value(QStringLiteral("passwordUser")).toString();
    request.password = sftp.value(QStringLiteral("password")).toString();
    return request;
}

FileItem remoteItem(const QUrl &folder, const QString &name, bool isFolder)
{
    QUrl url = folder;
    url.setPath(folder.path() + QLatin1Char('/') + name);
    return FileItem::remote(url, name, isFolder, false, 0, QDateTime(), std::nullopt);
}

// The way's download; gives the failures it reported.
QCoro::Task<QStringList> download(SFTPConnectionManager &manager, QString way, QUrl server, QString local)
{
    const QUrl into = QUrl::fromLocalFile(local + QLatin1Char('/') + way);
    const FileItem file = remoteItem(server, QStringLiteral("a.txt"), false);
    const FileItem folder = remoteItem(server, QStringLiteral("tree"), true);
    ProgressCenter &progress = ProgressCenter::shared();
    UndoCenter undo;
    if (way == QLatin1String("pane") || way == QLatin1String("large")) {
        const QList<FileItem> items = way == QLatin1String("pane")
            ? QList<FileItem> { file, folder }
            : QList<FileItem> { remoteItem(server, QStringLiteral("large.bin"), false) };
        QCoro::Task<QStringList> downloading = runSFTPDownloadToFolder(items, into, manager, progress, undo);
        co_return co_await std::move(downloading);
    }
    if (way == QLatin1String("drag")) {
        QCoro::Task<void> dragging = transferSFTPItem(file.url(), into, false, manager);
        co_await std::move(dragging);
        co_return QStringList();
    }
    if (way == QLatin1String("zip")) {
        QCoro::Task<QStringList> downloading = runSFTPZipDownload({ file, folder }, server,
            QUrl::fromLocalFile(into.toLocalFile() + QStringLiteral("/archive.zip")), manager, progress, undo);
        co_return co_await std::move(downloading);
    }
    if (way == QLatin1String("sync")) {
        SFTPFolderSyncRequest request;
        request.download = true;
        request.policy = FileConflictPolicy::replace;
        request.localFolder = into;
        request.remoteFolder = remoteItem(server, QStringLiteral("sync"), true).url();
        request.entries = { { std::nullopt, QStringLiteral("new.txt"), SFTPFolderSyncState::remoteOnly, false },
            { QStringLiteral("changed.txt"), QStringLiteral("changed.txt"), SFTPFolderSyncState::changed, false } };
        QCoro::Task<SFTPFolderSyncOutcome> syncing = SFTPFolderSyncRun::run(request, manager, progress);
        co_return (co_await std::move(syncing)).failures;
    }
    if (way == QLatin1String("edit")) {
        QCoro::Task<QUrl> copying = manager.downloadToTemporaryLocation(file.url());
        co_await std::move(copying);
        co_return QStringList();
    }
    co_return QStringList { QStringLiteral("no way called ") + way };
}

QCoro::Task<int> run(SFTPConnectionManager &manager, QString way, QString serverFolder, QString local)
{
    try {
        QCoro::Task<QUrl> connecting = manager.connect(fixturesRequest());
        QUrl server = co_await std::move(connecting);
        server.setPath(serverFolder);
        // Before the first counted call: the trusted key is in the settings file, and the work the
        // sign-in left on the pool (the look for upload sidecars left on the server, which makes
        // the application folder) is done, so that every run passes the same kill points.
        Settings::open().sync();
        detachedWorkPool().waitForDone(30000);
        KillPoints::arm(qEnvironmentVariableIntValue("CORVALENT_KILL_POINT"));
        QCoro::Task<QStringList> downloading = download(manager, way, server, local);
        const QStringList failures = co_await std::move(downloading);
        const int points = KillPoints::disarm();
        if (!failures.isEmpty()) {
            std::fprintf(stderr, "sftp_download_crash_helper: %s\n", qPrintable(failures.join(QLatin1Char('\n'))));
            co_return 4;
        }
        std::printf("finished %d\n", points);
        co_return 0;
    } catch (const AppError &error) {
        std::fprintf(stderr, "sftp_download_crash_helper: %s\n", error.what());
        co_return 4;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    SFTPConnectionManager manager;
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
        [&manager](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(run(manager, arguments[1], arguments[2], arguments[3]), &app, [&](int result) {
            status = result;
            app.quit();
        });
    });
    app.exec();
    return status;
}
