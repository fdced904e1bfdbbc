/*
 * Turns one inode flag on through the file system's ioctls when the object is made, and off again
 * when it goes, if turning it on succeeded.
 */
#include "support/InodeFlag.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool changeFlag(const QString &path, int flag, bool on)
{
    // Reading is enough for these ioctls and also opens folders; O_NONBLOCK keeps a FIFO from
    // blocking here.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The other flags stay as they are (an ext4 file's extents flag among them).
    int flags = 0;
    bool changed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    // Skipped when the flags could not be read, as they are written back as a whole.
    changed = changed && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return changed;
}

} // namespace

InodeFlag::InodeFlag(QString path, int flag)
    : m_path(std::move(path))
    , m_flag(flag)
    , m_set(changeFlag(m_path, flag, true))
{
    if (!m_set)
        ADD_FAILURE() << "cannot set flag " << flag << " on " << qPrintable(m_path);
}

InodeFlag::~InodeFlag()
{
    if (m_set)
        changeFlag(m_path, m_flag, false);
}
