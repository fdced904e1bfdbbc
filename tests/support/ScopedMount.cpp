/*
 * Makes a mount with the `mount` tool and takes it down with the object. One flag says whether it
 * still stands: the constructor sets it from the tool's exit code, unmount() clears it, and the
 * destructor acts only while it is set, detaching when the patient unmount fails.
 */
#include "support/ScopedMount.h"

#include "support/ArchiveFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

bool unmountWhenFree(const QString &mountPoint)
{
    bool unmounted = false;
    QByteArray reason = "umount did not end within 30 s";
    waitUntil(
        [&] {
            QProcess umount;
            umount.start(QStringLiteral("/bin/umount"), { mountPoint });
            // A umount that does not end is not tried again: true stops the wait, and `unmounted`,
            // still false, reports the preset reason.
            if (!umount.waitForFinished(30000))
                return true;
            unmounted = umount.exitStatus() == QProcess::NormalExit && umount.exitCode() == 0;
            reason = umount.readAllStandardError().trimmed();
            // Any refusal but "busy" ends the wait at once.
            return unmounted || !reason.contains("busy");
        },
        30000);
    if (!unmounted)
        ADD_FAILURE() << "could not unmount " << mountPoint.toStdString() << ": " << reason.constData();
    return unmounted;
}

bool detachMount(const QString &mountPoint)
{
    if (::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH) == 0)
        return true;
    ADD_FAILURE() << "could not detach the mount at " << mountPoint.toStdString() << ": " << std::strerror(errno);
    return false;
}

ScopedMount::ScopedMount(const QStringList &arguments, const QString &mountPoint)
    : m_mountPoint(mountPoint)
    , m_mounted(runTool(QStringLiteral("/bin/mount"), arguments + QStringList { mountPoint }) == 0)
{
}

ScopedMount ScopedMount::bind(const QString &source, const QString &mountPoint)
{
    return ScopedMount({ QStringLiteral("--bind"), source }, mountPoint);
}

ScopedMount::~ScopedMount()
{
    // A listing still running in the pool may hold the mount longer.
    if (m_mounted && !unmount())
        detachMount(m_mountPoint);
}

bool ScopedMount::unmount()
{
    // With nothing mounted this runs no umount and returns true, so a second call is harmless.
    if (m_mounted)
        m_mounted = !unmountWhenFree(m_mountPoint);
    return !m_mounted;
}
