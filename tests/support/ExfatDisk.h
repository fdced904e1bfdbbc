#pragma once

#include "support/ScopedMount.h"
#include "support/TestSupport.h"

#include <QString>

#include <memory>

// A small exFAT disk image mounted through exfat-fuse (mount -o loop, which needs root): a disk
// that looks names up without regard to case, as a USB stick does, and one that numbers an entry
// anew for each spelling it is asked for. Taken down when the object goes. `ready()` is false, and
// the failure added to the test, when it could not be made.
class ExfatDisk {
public:
    ExfatDisk();
    // Why this machine cannot mount one (not root, no FUSE device, exfat-fuse missing); empty when it can.
    static QString unavailableReason();
    bool ready() const { return m_mount && m_mount->mounted(); }
    // The disk's top folder.
    QString path() const { return m_tree.path(QStringLiteral("disk")); }
    // A path on the disk.
    QString path(const QString &relative) const { return path() + QLatin1Char('/') + relative; }

private:
    TempTree m_tree;
    std::unique_ptr<ScopedMount> m_mount;
};

// Skips a test where the machine cannot mount the disk; fails it instead in CI, which must run it.
#define CORVALENT_REQUIRE_EXFAT()                                                                                      \
    if (const QString reason = ExfatDisk::unavailableReason(); !reason.isEmpty()) {                                    \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but " << reason.toStdString();                                                          \
        GTEST_SKIP() << reason.toStdString();                                                                          \
    }
