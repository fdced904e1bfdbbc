#include "platform/MountedVolumes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// GIO's volume monitor starts GVfs's helper processes, so nothing may make it before it is asked
// for; the monitors made before are told once it starts, and only those still there.
TEST(MountedVolumes, TheVolumeMonitorStartsWhenAskedAndTellsThoseWaiting)
{
    VolumeMonitor early;
    QSignalSpy earlyReports(&early, &VolumeMonitor::mountsChanged);
    {
        const VolumeMonitor gone;
    }
    const QList<MountedVolume> before = MountedVolumes::list();
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first().path, QStringLiteral("/"));
    EXPECT_EQ(before.first().name, QStringLiteral("File System"));

    MountedVolumes::startMonitor();
    EXPECT_EQ(earlyReports.size(), 1);
    MountedVolumes::startMonitor();
    EXPECT_EQ(earlyReports.size(), 1);

    VolumeMonitor late;
    QSignalSpy lateReports(&late, &VolumeMonitor::mountsChanged);
    MountedVolumes::startMonitor();
    EXPECT_EQ(lateReports.size(), 0);
    EXPECT_EQ(MountedVolumes::list().first().path, QStringLiteral("/"));
}
