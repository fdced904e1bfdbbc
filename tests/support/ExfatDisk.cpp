/*
 * Formats an 8 MiB image file as exFAT and mounts it on a folder in the same temporary tree. A
 * step that fails adds a test failure; if that happens before the mount, m_mount stays null and
 * ready() is false.
 */
#include "support/ExfatDisk.h"

#include "support/ArchiveFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

QString ExfatDisk::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a disk image needs root");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("the machine has no FUSE device");
    if (!QFileInfo::exists(QStringLiteral("/sbin/mount.exfat-fuse"))
        || !QFileInfo::exists(QStringLiteral("/sbin/mkfs.exfat")))
        return QStringLiteral("exfat-fuse and exfatprogs are not installed (scripts/install-deps)");
    return {};
}

ExfatDisk::ExfatDisk()
{
    const QString image = m_tree.path(QStringLiteral("disk.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
        ADD_FAILURE() << "could not make the disk image";
        return;
    }
    // Flushes and releases the image before mkfs.exfat opens it by name.
    file.close();
    if (runTool(QStringLiteral("/sbin/mkfs.exfat"), { image }) != 0) {
        ADD_FAILURE() << "mkfs.exfat failed";
        return;
    }
    QDir().mkpath(path());
    // m_mount is declared after m_tree, so it is destroyed first, while the image and mount folder
    // still exist.
    m_mount = std::make_unique<ScopedMount>(QStringList { QStringLiteral("-t"), QStringLiteral("exfat-fuse"),
                                                QStringLiteral("-o"), QStringLiteral("loop"), image },
        path());
    if (!m_mount->mounted())
        ADD_FAILURE() << "could not mount the exFAT image with exfat-fuse";
}
