#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// One running Corvalent per user. The first start holds an exclusive lock on a file in the
// application folder for as long as it runs and listens on a local socket in $XDG_RUNTIME_DIR; a
// later start finds the lock taken, asks the first one over the socket to show its window, and
// exits. The lock goes with the process, so a crash never leaves a stale instance behind.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim { primary, handedOver };

    // How long a second start waits for the running instance to answer.
    static constexpr std::chrono::milliseconds handOverTimeout { 3000 };

    // The user's lock file ("instance.lock" in the application folder) and socket.
    SingleInstance(QObject *parent = nullptr);
    SingleInstance(QString lockPath, QString socketPath, std::chrono::milliseconds timeout = handOverTimeout,
        QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening (primary), or hands over to the running instance
    // (handedOver: this process should exit). Blocks for at most the timeout while handing over;
    // meant for start-up, before the event loop runs. Throws AppError when the lock file cannot be
    // opened or the running instance does not answer.
    Claim claim();

    static QString defaultLockPath();
    static QString defaultSocketPath();

Q_SIGNALS:
    // Another start asked this instance to show its window.
    void showRequested();

private:
    bool askRunningInstanceToShow();
    void listen();

    QString m_lockPath;
    QString m_socketPath;
    std::chrono::milliseconds m_timeout;
    int m_lockFile = -1;
    QLocalServer *m_server = nullptr;
};
