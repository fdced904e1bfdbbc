#pragma once

#include "support/ScopedMount.h"
#include "support/TestSupport.h"

#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// A small ext4 image mounted through a loop device at a folder under the test's home, where GIO
// shows mounts to the user (it hides a tmpfs); unmounted again when the object goes. Made
// filled to `fillPercent` and left unmounted, so that a test sees it arrive. Mounted and unmounted
// in the machine's turns for loop devices (see ScopedMount.h).
class LoopMount {
public:
    LoopMount(const QString &name, int fillPercent);
    ~LoopMount();
    LoopMount(const LoopMount &) = delete;
    LoopMount &operator=(const LoopMount &) = delete;

    bool ready() const { return m_ready; }
    QString path() const { return m_path; }
    // The image file: tools such as tune2fs and debugfs change it while it is unmounted.
    QString image() const { return m_image; }
    bool mount();
    // Waits out a moment of being busy (see unmountWhenFree).
    bool unmount();
    // While mounted: the loop device says it is a rotational disk, as a hard disk would (a loop
    // device otherwise takes after the disk holding the image).
    bool makeRotational();

private:
    QTemporaryDir m_images;
    QString m_image;
    QString m_path;
    bool m_mounted = false;
    bool m_ready = false;
};

// Loop mounts need root, which the suite has under scripts/test-servers.
#define CORVALENT_REQUIRE_ROOT()                                                                                       \
    if (::geteuid() != 0) {                                                                                            \
        if (runningInCI())                                                                                             \
            FAIL() << "CI=true but the tests do not run as root (loop mounts need it)";                                \
        GTEST_SKIP() << "mounting needs root";                                                                         \
    }
