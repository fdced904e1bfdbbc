/*
 * Mounts a tmpfs and blocks its trash folder with a plain file of the same name.
 */
#include "support/TrashlessMount.h"

#include "support/ScopedMount.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

TrashlessMount::TrashlessMount()
{
    if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, "size=64m") != 0) {
        ADD_FAILURE() << "cannot mount a tmpfs: " << std::strerror(errno);
        return;
    }
    m_mounted = true;
    // For root, whose user id is 0, the name is .Trash-0.
    QFile blocker(m_folder.filePath(QStringLiteral(".Trash-") + QString::number(::getuid())));
    EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
}

TrashlessMount::~TrashlessMount()
{
    // After a failed mount there is nothing to detach.
    if (m_mounted)
        detachMount(m_folder.path());
}
