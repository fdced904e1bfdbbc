#pragma once

#include <QString>

#include <functional>
#include <sys/types.h>

// Runs a test's body as a throw-away unprivileged user. CI runs the suite as root, which reads,
// writes and removes everything, so a test about permissions (a read-only folder, a file nobody
// may read) would see nothing there.
//
// The user is made once per test program (useradd) and removed when the program ends, with a
// second group of its own it is a member of (see unprivilegedUserOtherGroup). For the body the
// whole process takes the user's ids and groups (glibc changes every thread, so the pool's work and
// the tools it starts run as the user too), keeping root only as the saved id to come back
// afterwards; HOME, the XDG folders and TMPDIR point into a fresh home of the user's own, removed
// afterwards. Make the body's files inside it (a TempTree made in the body): root's own temporary
// folders are closed to the user. gtest assertions in the body work as usual; an ASSERT ends the
// body and the ids are put back all the same.
//
// Not running as root, the process already is unprivileged: the body runs as it is.
void runAsUnprivilegedUser(const std::function<void()> &body);

// The user's second group: the body's process is a member of it besides the user's default group,
// which new files get. Only for root; the test fails when there is no such user.
gid_t unprivilegedUserOtherGroup();

// For a fixture only root can make (a mount): gives `path` to the user of the body and lets others
// pass through the folders above it. False, with the test failed, when it cannot.
bool handToUnprivilegedUser(const QString &path);
