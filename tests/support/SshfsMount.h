#pragma once

#include "support/SSHTestServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// An sshfs mount (FUSE: no RENAME_NOREPLACE, inode numbers of its own) of a folder of the
// fixtures' password user, served by a private sshd on 127.0.0.1 whose host key is pinned. Its
// connections can be stopped, so that every call under the mount blocks, and let go on. Whatever
// happens to the test, the mount goes within 150 s, and when the object goes.
class SshfsMount {
public:
    explicit SshfsMount(const SFTPFixtures &fixtures);
    ~SshfsMount();
    SshfsMount(const SshfsMount &) = delete;
    SshfsMount &operator=(const SshfsMount &) = delete;

    // Mounts `remoteFolder` (a path on this machine the password user may change); false when the
    // server, the host key or sshfs failed.
    bool mount(const QString &remoteFolder);
    QString path() const { return m_mountPoint; }

    void pause() { m_server->pauseConnections(true); }
    void resume() { m_server->resumeConnections(); }

    // Lazily unmounts (a process blocked under the mount is let go), ends sshfs and lets the
    // server go on; safe from any thread, and more than once.
    void release();

private:
    bool pinHostKey(const QString &knownHosts);

    SFTPFixtures m_fixtures;
    QTemporaryDir m_work;
    QString m_mountPoint;
    std::unique_ptr<PrivateSSHServer> m_server;
    QProcess m_sshfs;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::mutex m_releaseMutex;
    bool m_released = false;
};
