#pragma once

// What the SFTP benchmark programs share: the connection request from the command line, a host
// key trusted only with the expected fingerprint, and one coroutine run to its exit status.

#include "remote/SFTPConnectionManager.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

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

// Starts `work` once the event loop runs and returns its status when it ends.
inline int runBench(QCoreApplication &app, const std::function<QCoro::Task<int>()> &work)
{
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(work(), &app, [&](int result) {
            status = result;
            app.quit();
        });
    });
    app.exec();
    return status;
}
