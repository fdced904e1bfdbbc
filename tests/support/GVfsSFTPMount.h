#pragma once

#include "support/SSHTestServer.h"

#include <QString>

#include <optional>

// One test's turn at GVfs mounts, from construction to destruction: tests that ctest runs side by
// side share the test command's session bus, where one test's mount shows in the volume lists of
// all; a test that watches those lists takes one too. Waits for the turn of another test process
// to end; turns within one process nest.
class GVfsMountTurn {
public:
    GVfsMountTurn();
    ~GVfsMountTurn();
    GVfsMountTurn(const GVfsMountTurn &) = delete;
    GVfsMountTurn &operator=(const GVfsMountTurn &) = delete;
};

// A private loopback sshd mounted through GVfs's own SFTP backend as the fixtures' password user
// (the password given through GIO's mount operation, the unknown host key accepted), reached
// through the mount's gvfs-fuse folder. Holds a GVfsMountTurn; unmounted when the object goes.
class GVfsSFTPMount {
public:
    explicit GVfsSFTPMount(const SFTPFixtures &fixtures);
    ~GVfsSFTPMount();
    GVfsSFTPMount(const GVfsSFTPMount &) = delete;
    GVfsSFTPMount &operator=(const GVfsSFTPMount &) = delete;

    // Starts the server; false with its log in `failure()`.
    bool startServer();
    // Mounts the running server; false with GIO's code in `failure()`.
    bool mount();
    // The gvfs-fuse folder of the mount's root.
    QString path() const { return m_path.value_or(QString()); }
    QString failure() const { return m_failure; }
    PrivateSSHServer &server() { return m_server; }

private:
    GVfsMountTurn m_turn;
    SFTPFixtures m_fixtures;
    PrivateSSHServer m_server;
    std::optional<QString> m_path;
    QString m_failure;
};

// Skips the test (fails it when CI=true) without GVfs and its sftp backend on the session bus.
#define CORVALENT_REQUIRE_GVFS_SFTP()                                                                                  \
    if (!gvfsServesSFTP()) {                                                                                           \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but GVfs with its sftp backend is not running on the session bus";                      \
        GTEST_SKIP() << "no GVfs sftp backend on this session bus";                                                    \
    }

bool gvfsServesSFTP();
