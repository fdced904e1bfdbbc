/*
 * Parses a mount table from text in the layout of Linux's mountinfo and puts all its questions to
 * that one table: what an entry holds, which mount holds a path, and which mounts lie below a
 * folder. The system's own mounts are not read.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

TEST(MountTable, ReadsEntriesAndFindsTheMountHoldingAPath)
{
    // The optional fields before the lone dash vary from none to two here, so the file system type
    // is found by the dash, not by a fixed column. A space in a path is written as octal 040.
    const MountTable table = MountTable::parse(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "30 22 8:1 /home /srv/bind rw - ext4 /dev/sda1 rw\n"
        "31 22 8:2 / /media/My\\040Disk ro,nosuid shared:5 master:2 - vfat /dev/sda2 ro,fmask=0022\n"
        "32 22 0:45 / /mnt/remote rw - fuse.sshfs u@host: rw,user_id=0\n"
        "garbage line\n");
    // The fifth line does not parse and is skipped without losing the others.
    ASSERT_EQ(table.entries().size(), 4);

    const MountEntry &disk = table.entries()[2];
    EXPECT_EQ(disk.mountPoint, QByteArray("/media/My Disk"));
    EXPECT_EQ(disk.fileSystemType, QStringLiteral("vfat"));
    EXPECT_TRUE(disk.isReadOnly());
    EXPECT_FALSE(disk.isNetworkOrFuse());
    EXPECT_TRUE(table.entries()[3].isNetworkOrFuse());

    const auto mountPointOf = [&](const char *path, unsigned major, unsigned minor) {
        const std::optional<MountEntry> mount = table.mountHolding(path, ::makedev(major, minor));
        return mount ? mount->mountPoint : QByteArray("<none>");
    };
    // Both "/" and "/srv/bind" are on 8:1 and lead to this path; the deeper one wins.
    EXPECT_EQ(mountPointOf("/srv/bind/notes.txt", 8, 1), QByteArray("/srv/bind"));
    // "/srv/bind" is a prefix of the text but does not end at a slash, so the root holds this
    // path.
    EXPECT_EQ(mountPointOf("/srv/bindery/x", 8, 1), QByteArray("/"));
    EXPECT_EQ(mountPointOf("/media/My Disk/photo.jpg", 8, 2), QByteArray("/media/My Disk"));
    // The path fits, but no entry has device 8:3, so there is no answer.
    EXPECT_EQ(mountPointOf("/media/My Disk/photo.jpg", 8, 3), QByteArray("<none>"));

    // Every device counts, a bind mount of the same disk too; the folder itself and a sibling
    // whose name extends it do not.
    const struct {
        const char *folder;
        QList<QByteArray> inside;
    } cases[] = {
        { "/srv", { "/srv/bind" } },
        { "/srv/bind", {} },
        { "/srv/bin", {} },
        { "/media", { "/media/My Disk" } },
        { "/", { "/srv/bind", "/media/My Disk", "/mnt/remote" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.mountPointsInside(c.folder), c.inside) << c.folder;
}
