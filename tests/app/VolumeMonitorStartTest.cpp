#include "app/VolumeMonitorStart.h"

#include "pane/PaneViewModel.h"
#include "platform/MountedVolumes.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// GIO's volume monitor starts GVfs's helper processes, which must not come before the first rows:
// while the pane has shown nothing, however long that takes, the monitor waits; it starts its
// delay after the pane's first listing.
TEST(VolumeMonitorStart, WaitsForThePanesFirstListing)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("a.txt"));
    VolumeMonitor monitor;
    QSignalSpy started(&monitor, &VolumeMonitor::mountsChanged);
    PaneSessionSnapshot snapshot;
    snapshot.path = tree.path();
    // A pane that lists nothing until asked: a folder that takes as long as the test likes.
    PaneViewModel pane(snapshot, nullptr, nullptr, PaneViewModel::FirstListing::whenShown);
    QObject context;
    startVolumeMonitorAfterFirstListing(&pane, 50ms, &context);

    // Timers fire in the order they fall due: once this one has, the delay has passed.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy passed(&later, &QTimer::timeout);
    later.start(200ms);
    ASSERT_TRUE(passed.wait());
    EXPECT_EQ(started.count(), 0) << "started before the pane showed anything";

    pane.listIfDeferred();
    ASSERT_TRUE(waitUntil([&] { return pane.contentsRevision() > 0; }));
    ASSERT_TRUE(started.wait());
    EXPECT_EQ(started.count(), 1);
}
