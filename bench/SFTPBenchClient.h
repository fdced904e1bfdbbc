#pragma once

// What the SFTP benchmark programs share: the connection request from the command line, a host
// key trusted only with the expected fingerprint, and one connection and its work run to an exit
// status.

#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>

// HOST PORT USER KEY-FILE, the first four arguments after the program's name.
inline SFTPConnectionRequest benchRequest(const QStringList &arguments)
{
    SFTPConnectionRequest request;
    request.host = arguments[1];
    request.port = arguments[2].toInt();
    request.username = arguments[3];
    request.privateKeyPath = arguments[4];
    return request;
}

inline void trustOnly(SFTPConnectionManager &manager, const QString &fingerprint)
{
    QObject::connect(&manager, &SFTPConnectionManager::hostKeyPromptRequested, &manager,
        [&manager, fingerprint](const HostKeyTrustPrompt &prompt) {
            manager.answerHostKeyPrompt(prompt.id, prompt.fingerprint == fingerprint);
        });
}

// Connects with `request`, then runs `work` with the session's URL. A failure of either is
// printed as "PROGRAM: description" and gives 1.
inline QCoro::Task<int> connectAndRun(SFTPConnectionManager &manager, SFTPConnectionRequest request,
    const char *program, std::function<QCoro::Task<void>(QUrl)> work)
{
    try {
        QCoro::Task<QUrl> connecting = manager.connect(request);
        const QUrl url = co_await std::move(connecting);
        QCoro::Task<void> working = work(url);
        co_await std::move(working);
        co_return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        co_return 1;
    }
}

// Runs connectAndRun() once the event loop runs and returns its status when it ends.
inline int runBench(QCoreApplication &app, SFTPConnectionManager &manager, const SFTPConnectionRequest &request,
    const char *program, const std::function<QCoro::Task<void>(QUrl)> &work)
{
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(connectAndRun(manager, request, program, work), &app, [&](int result) {
            status = result;
            app.quit();
        });
    });
    app.exec();
    return status;
}
