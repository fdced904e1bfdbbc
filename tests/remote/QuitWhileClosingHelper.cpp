// Connects with a key, lists a folder and returns from main at once, so the session
// is still being closed on its worker while the process exits.
//   remote_quit_helper HOST PORT USER KEY-FILE PASSPHRASE FOLDER
// Exits 0 after a listing, 1 when the connection failed, 3 when the exit order was wrong
// (ExitOrderProbe.cpp).
// With LOCAL-FILE and NAME after FOLDER it replaces FOLDER/NAME with LOCAL-FILE instead, and
// kills itself between the replacement's two renames; it exits 1 when it got no further.
#include "remote/SFTPConnectionManager.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

QCoro::Task<int> listFolder(SFTPConnectionManager &manager, SFTPConnectionRequest request, QString folder)
{
    try {
        QCoro::Task<QUrl> connecting = manager.connect(request);
        QUrl url = co_await std::move(connecting);
        url.setPath(folder);
        QCoro::Task<QList<SFTPRemoteItem>> listing = manager.listDirectory(url, true);
        co_await std::move(listing);
        co_return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "remote_quit_helper: %s\n", error.what());
        co_return 1;
    }
}

QCoro::Task<int> replaceFile(
    SFTPConnectionManager &manager, SFTPConnectionRequest request, QString folder, QString localFile, QString name)
{
    try {
        QCoro::Task<QUrl> connecting = manager.connect(request);
        QUrl url = co_await std::move(connecting);
        url.setPath(folder + QLatin1Char('/') + name);
        manager.setReplaceRenameObserver([](const QString &from, const QString &) {
            if (from.contains(QStringLiteral(".corvalent-upload-")))
                std::raise(SIGKILL);
        });
        QCoro::Task<void> replacing = manager.replaceFile(QUrl::fromLocalFile(localFile), url);
        co_await std::move(replacing);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "remote_quit_helper: %s\n", error.what());
    }
    co_return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings::configureApplication();
    if (argc != 7 && argc != 9)
        return 2;
    SFTPConnectionRequest request;
    request.host = QString::fromLocal8Bit(argv[1]);
    request.port = QString::fromLocal8Bit(argv[2]).toInt();
    request.username = QString::fromLocal8Bit(argv[3]);
    request.privateKeyPath = QString::fromLocal8Bit(argv[4]);
    request.privateKeyPassphrase = QString::fromLocal8Bit(argv[5]);

    const QString folder = QString::fromLocal8Bit(argv[6]);
    SFTPConnectionManager manager;
    // The test server's key: trusted without a look, as the helper has nobody to ask.
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
        [&manager](const HostKeyTrustPrompt &prompt) { manager.answerHostKeyPrompt(prompt.id, true); });
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(argc == 9 ? replaceFile(
                           manager, request, folder, QString::fromLocal8Bit(argv[7]), QString::fromLocal8Bit(argv[8]))
                                 : listFolder(manager, request, folder),
            &app, [&](int result) {
                status = result;
                app.quit();
            });
    });
    app.exec();
    return status;
}
