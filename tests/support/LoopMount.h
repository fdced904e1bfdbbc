#pragma once

#include "support/ScopedMount.h"
#include "support/TestSupport.h"

#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// A small ext4 image mounted through a loop device at a folder under the test's home, where GIO
// shows mounts to the user (it hides a tmpfs); unmounted again when the object goes. Made
// filled to `fillPercent` and left unmounted, so that a test sees it arrive.
//
// Loop devices are the machine's, and other programs attach and detach theirs meanwhile: each mount
// attaches the image to a device of its own (`losetup --find --show`), mounts that device, and
// checks that the mount table's file system there is on it and that it is backed by this image.
// Every failure is added to the test with its reason.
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
    // `options` as mount -o takes them.
    [[nodiscard]] bool mount(const QString &options = {});
    // Waits out a moment of being busy (see unmountWhenFree), then detaches the device and waits
    // until nothing holds the image any more, so that a tool may change it.
    [[nodiscard]] bool unmount();
    // The file system goes and the device stays attached, so that the next mount is on the same
    // device number, as a disk put back in its port is: a detached device may be another program's
    // by the time the image is attached again.
    [[nodiscard]] bool unmountKeepingDevice();
    // While mounted: the loop device says it is a rotational disk, as a hard disk would (a loop
    // device otherwise takes after the disk holding the image).
    bool makeRotational();

private:
    // The reason the mount at the path is not this image's own device, if it is not.
    QString foreignMountReason() const;
    // Detaches the device; with `untilReleased`, waits until no device holds the image.
    bool detach(bool untilReleased);

    QTemporaryDir m_images;
    QString m_image;
    QString m_path;
    QString m_device; // "/dev/loopN" while attached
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
