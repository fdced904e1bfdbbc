#pragma once

#include "vault/VaultRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class SecureVaultManager;

// Whether this machine can mount gocryptfs vaults (the tool, fusermount3 and /dev/fuse).
bool canMountVaults();

// Skips the test without vault support, or fails it when CI=true.
#define CORVALENT_REQUIRE_VAULTS()                                                                                     \
    if (!canMountVaults()) {                                                                                           \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but gocryptfs, fusermount3 or /dev/fuse is missing";                                    \
        GTEST_SKIP() << "no gocryptfs mounts here (install gocryptfs and fuse3)";                                      \
    }

// The gocryptfs mounts the mount table lists now in this test's $XDG_RUNTIME_DIR, where the
// manager mounts vaults, by mount point.
QStringList vaultMountPoints();

// Unmounts every gocryptfs mount inside `folder` (a test's leftovers), so its temporary folder can go.
void unmountVaultsInside(const QString &folder);

// Clears the manager's messages, runs `operation`, then the event loop until the manager is idle
// with a message set; false after 30 s.
bool runToOutcome(SecureVaultManager &manager, const std::function<void()> &operation);

// Every regular file under `folder` whose name or bytes hold `text` (as UTF-8), relative paths.
QStringList filesMentioning(const QString &folder, const QString &text);

// The record of the vault named `name`; an empty record when there is none.
VaultRecord recordNamed(const SecureVaultManager &manager, const QString &name);
