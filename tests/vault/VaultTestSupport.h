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

// Runs `body` as a throw-away unprivileged user (support/UnprivilegedUser.h), as every test of the
// vault path does: gocryptfs then mounts through the setuid fusermount3, as it does for a user of
// the desktop, and the folders' owners and modes count. Make the body's files in a TempTree made
// in the body. The mounts the body leaves in its home are undone before the home goes. With
// `keyring`, the Secret Service is reached once first, as root: the test bus admits no other
// user, and the body goes on over that connection.
void runAsVaultUser(const std::function<void()> &body, bool keyring = false);

// The same, for a test whose own process enters a vault's mount (lists a folder in it, reads or
// writes a file there, which the pane, the recent places and the thumbnails do): FUSE admits only
// a process all of whose user ids are the mount's owner's, and runAsUnprivilegedUser keeps root
// as the saved id to come back. As root, the current test runs again in a process of the user's
// own, whose result is this test's; in that process (or without root) `body` runs.
void runAsVaultUserInOwnProcess(const std::function<void()> &body);

// The gocryptfs mounts the mount table lists now in this test's $XDG_RUNTIME_DIR, where the
// manager mounts vaults, by mount point.
QStringList vaultMountPoints();

// Unmounts every gocryptfs mount inside `folder` (a test's leftovers), so its temporary folder can go.
void unmountVaultsInside(const QString &folder);

// Mounts `vaultFolder` on `mountPoint` (made when missing) with gocryptfs, as a user does from a
// terminal, outside the manager; true once the mount table lists it.
bool mountByHand(const QString &vaultFolder, const QString &mountPoint, const QString &password);

// Clears the manager's messages, runs `operation`, then the event loop until the manager is idle
// with a message set; false after 30 s.
bool runToOutcome(SecureVaultManager &manager, const std::function<void()> &operation);

// Handles events until the work started on the detached-work pool has ended and what it posted
// back has been handled, step after step: whatever a vault operation started (the password's
// path has no other waits) has then finished, so nothing of it can arrive later.
void settleDetachedWork();

// Every regular file under `folder` whose name or bytes hold `text` (as UTF-8), relative paths.
QStringList filesMentioning(const QString &folder, const QString &text);

// The record of the vault named `name`; an empty record when there is none.
VaultRecord recordNamed(const SecureVaultManager &manager, const QString &name);
