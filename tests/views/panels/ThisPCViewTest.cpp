/*
 * Checks the This PC list against real mounts: loop devices, an sshfs mount whose server stalls,
 * and a GVfs mount. One further test feeds fixed numbers to the capacity text and bar colour. The
 * view fills its list after it is shown, so tests first wait for a known volume and only then
 * check that another is absent. The fixture gives a bare view on left(); the navigation test
 * builds a whole pane on the same model instead, because opening a volume changes that model and
 * closes the view.
 */
#include "views/panels/ThisPCView.h"
#include "app/ColorPalette.h"
#include "pane/PaneViewModel.h"
#include "platform/ByteCount.h"
#include "platform/MountedVolumes.h"
#include "platform/Settings.h"
#include "platform/TerminalLauncher.h"
#include "views/pane/FilePaneView.h"
#include "views/pane/PaneViewFixture.h"

#include "support/GVfsSFTPMount.h"
#include "support/LoopMount.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"
#include "support/ToolTipText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    // True needs a normal exit with code 0 within 30 seconds. A program that cannot start gives
    // false too, and one still running at the timeout is killed when `process` is destroyed.
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) {
        // The input is only queued here and goes out during the wait below. Closing the channel
        // lets a program that reads to the end of its input finish.
        process.write(input);
        process.closeWriteChannel();
    }
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct ThisPCFixture : ::testing::Test, TabsFixture {
    // The volume lists would show the GVfs mounts of tests running beside this one.
    GVfsMountTurn gvfsTurn;
    // Declared after gvfsTurn, so it is destroyed first, while the turn and the model behind
    // left() still exist. It stays null until makeView().
    std::unique_ptr<ThisPCView> view;

    void makeView()
    {
        // Called by the tests rather than a constructor, so that mounts and servers can be
        // prepared before the view first reads the volumes.
        view = std::make_unique<ThisPCView>(left());
        view->resize(900, 600);
        view->show();
    }
    const ThisPCView::VolumeInfo *volumeAt(const QString &path) const
    {
        // Null doubles as "not listed". The tests look a volume up again for each check instead of
        // keeping the pointer across a wait, during which the list may change.
        for (const ThisPCView::VolumeInfo &volume : view->volumes())
            if (volume.url.toLocalFile() == path)
                return &volume;
        return nullptr;
    }
};

} // namespace

TEST(ThisPCVolumeInfo, UsedFractionAndBarColour)
{
    // The used share is (total - free) / total: 100 free of 1000 gives 0.9 and is not red yet, 99
    // free gives 0.901 and is. A total of zero or less must give 0 rather than a division.
    const struct {
        qint64 total, free;
        double used;
        bool red;
    } cases[] = {
        { 0, 0, 0.0, false },
        { -5, 0, 0.0, false },
        { 1000, 100, 0.9, false },
        { 1000, 99, 0.901, true },
        { 1000, 1000, 0.0, false },
    };
    for (const auto &c : cases) {
        ThisPCView::VolumeInfo volume { QUrl::fromLocalFile(QStringLiteral("/v")), QStringLiteral("v"), c.total,
            c.free };
        EXPECT_DOUBLE_EQ(volume.usedFraction(), c.used) << c.total << " " << c.free;
        EXPECT_EQ(ThisPCView::barColor(volume) == QColor(Qt::red), c.red) << c.total << " " << c.free;
    }
    // The units are decimal: 1,500,000 bytes read as 1.5 MB and 2,000,000,000 as 2 GB.
    EXPECT_EQ((ThisPCView::VolumeInfo { {}, {}, 2'000'000'000, 1'500'000 }).capacityText(),
        QStringLiteral("1.5 MB free of 2 GB"));
}

TEST_F(ThisPCFixture, AMountAppearsWithoutAnyUserActionAndGoesOnUnmount)
{
    CORVALENT_REQUIRE_ROOT();
    LoopMount full(QStringLiteral("FullDisk"), 97);
    LoopMount roomy(QStringLiteral("RoomyDisk"), 10);
    ASSERT_TRUE(full.ready() && roomy.ready());
    makeView();
    // Once the root is listed, the missing disk below means "not mounted" and not "nothing read
    // yet".
    ASSERT_TRUE(waitUntil([&] { return volumeAt(QStringLiteral("/")) != nullptr; }));
    EXPECT_EQ(view->volumes().first().name, QStringLiteral("File System"));
    EXPECT_FALSE(view->showsNetworkSection());
    EXPECT_FALSE(volumeAt(full.path()));

    // No reload() follows, so the view has to notice both mounts by itself.
    ASSERT_TRUE(full.mount() && roomy.mount());
    ASSERT_TRUE(waitUntil([&] { return volumeAt(full.path()) && volumeAt(roomy.path()); }));
    // A copy, so the checks below compare one reading.
    const ThisPCView::VolumeInfo volume = *volumeAt(full.path());
    struct statvfs info { };
    ASSERT_EQ(statvfs(QFile::encodeName(full.path()).constData(), &info), 0);
    EXPECT_EQ(volume.total, qint64(info.f_blocks) * qint64(info.f_frsize));
    // f_bavail leaves out the blocks reserved for root, which f_bfree would count, so this is the
    // space an ordinary user can fill.
    EXPECT_EQ(volume.free, qint64(info.f_bavail) * qint64(info.f_frsize));
    EXPECT_TRUE(volume.isLocal);
    EXPECT_EQ(volume.capacityText(),
        QStringLiteral("%1 free of %2").arg(ByteCount::format(volume.free), ByteCount::format(volume.total)));
    EXPECT_EQ(ThisPCView::barColor(volume), QColor(Qt::red));
    EXPECT_EQ(ThisPCView::barColor(*volumeAt(roomy.path())), ColorPalette::indigo);
    ASSERT_TRUE(view->cardFor(full.path()));
    EXPECT_EQ(toolTipAsRead(view->cardFor(full.path())->toolTip()), full.path());

    // The second disk stays mounted, to show that only the unmounted entry goes.
    ASSERT_TRUE(full.unmount());
    ASSERT_TRUE(waitUntil([&] { return !volumeAt(full.path()); }));
    EXPECT_FALSE(view->cardFor(full.path()));
    EXPECT_TRUE(volumeAt(roomy.path()));
}

TEST_F(ThisPCFixture, ADoubleClickOrOpenPointsThePaneAtTheVolumeAndLeavesThisPC)
{
    FilePaneView pane(left(), true, false, false, false, {});
    pane.resize(900, 600);
    pane.show();
    left().showThisPC();
    ASSERT_TRUE(pane.thisPCView());
    ThisPCView *overview = pane.thisPCView();
    ASSERT_TRUE(waitUntil([&] { return overview->cardFor(QStringLiteral("/")) != nullptr; }));
    QWidget *card = overview->cardFor(QStringLiteral("/"));
    // A single click must not navigate; the double click below does.
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_TRUE(left().showingThisPC());
    QTest::mouseDClick(card, Qt::LeftButton);
    EXPECT_FALSE(left().showingThisPC());
    EXPECT_EQ(left().currentURL(), QUrl::fromLocalFile(QStringLiteral("/")));
    EXPECT_FALSE(pane.thisPCView());

    left().showThisPC();
    ASSERT_TRUE(pane.thisPCView());
    // The earlier view went away with the navigation, so the new one is fetched through the pane
    // and its list awaited afresh.
    ASSERT_TRUE(waitUntil([&] { return pane.thisPCView()->cardFor(QStringLiteral("/")) != nullptr; }));
    QMenu *menu = pane.thisPCView()->contextMenuFor(QStringLiteral("/"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Open"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Open in Terminal"));
    // "Open in Terminal" starts the user's terminal (here one that records its folder) in the root.
    const QString terminal = tree.writeFile(QStringLiteral("terminal"),
        QStringLiteral("#!/bin/sh\npwd >> '%1'\n").arg(tree.path(QStringLiteral("terminal.log"))).toUtf8());
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings::open().setValue(QLatin1String(TerminalLauncher::settingKey), terminal);
    // A disabled action ignores trigger(), which would otherwise show up only as a timeout.
    ASSERT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return tree.exists(QStringLiteral("terminal.log")); }));
    // The shell creates the log before pwd writes to it, so existence alone does not mean the line
    // is there.
    ASSERT_TRUE(waitUntil([&] { return tree.read(QStringLiteral("terminal.log")) == "/\n"; }));
    EXPECT_TRUE(left().showingThisPC());

    // The double click already left the pane at the root, so it moves elsewhere first; otherwise
    // "Open" could do nothing and pass.
    left().navigate(QUrl::fromLocalFile(tree.path()));
    menu->actions()[0]->trigger();
    EXPECT_EQ(left().currentURL(), QUrl::fromLocalFile(QStringLiteral("/")));
}

// sshfs of a loopback server whose connection is then stopped: every stat under it blocks.
TEST_F(ThisPCFixture, AHungMountIsListedWithZeroBytesInsteadOfHoldingTheListBack)
{
    CORVALENT_REQUIRE_ROOT();
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    PrivateSSHServer server(f);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QString mountPoint = QDir::homePath() + QStringLiteral("/hung");
    QDir().mkpath(mountPoint);
    // sshfs reads the password from its input and goes into the background once mounted, which
    // ends the wait in run().
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/sshfs"),
        { QStringLiteral("%1@%2:%3").arg(f.passwordUser, f.host, f.passwordUserHome), mountPoint, QStringLiteral("-p"),
            QString::number(server.port()), QStringLiteral("-o"),
            QStringLiteral("password_stdin,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null") },
        f.password.toUtf8() + '\n'));
    // Runs on a failed ASSERT too, and before `server` is destroyed. Connections resume first, so
    // the unmount does not meet a blocked mount.
    const auto cleanUp = qScopeGuard([&] {
        server.resumeConnections();
        run(QStringLiteral("/bin/fusermount3"), { QStringLiteral("-u"), mountPoint });
    });
    makeView();
    ASSERT_TRUE(waitUntil([&] { return volumeAt(mountPoint) != nullptr; }));
    // A size while the server answers proves that the zero further down comes from the stalled
    // connection.
    EXPECT_GT(volumeAt(mountPoint)->total, 0);

    server.pauseConnections();
    // The spy exists before reload(), so the signal cannot be missed.
    QSignalSpy read(view.get(), &ThisPCView::volumesChanged);
    view->reload();
    ASSERT_TRUE(read.wait(4 * int(MountedVolumes::detailsLimit.count())));
    ASSERT_TRUE(volumeAt(mountPoint));
    EXPECT_EQ(volumeAt(mountPoint)->total, 0);
    EXPECT_EQ(volumeAt(mountPoint)->free, 0);
    // One stalled mount must not cost the other volumes their sizes.
    ASSERT_TRUE(volumeAt(QStringLiteral("/")));
    EXPECT_GT(volumeAt(QStringLiteral("/"))->total, 0);
}

TEST_F(ThisPCFixture, AGVfsMountOfAServerShowsUnderNetworkLocations)
{
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    CORVALENT_REQUIRE_GVFS_SFTP();
    GVfsSFTPMount server(f);
    ASSERT_TRUE(server.startServer()) << server.failure().toStdString();
    makeView();
    // The server runs but is not mounted yet; with some volume listed, the missing network section
    // is a real result.
    ASSERT_TRUE(waitUntil([&] { return !view->volumes().isEmpty(); }));
    EXPECT_FALSE(view->showsNetworkSection());

    ASSERT_TRUE(server.mount()) << server.failure().toStdString();
    ASSERT_TRUE(waitUntil([&] { return volumeAt(server.path()) != nullptr; }));
    // The mount has a local path, by which volumeAt() finds it, yet it must count as remote: a
    // file URL alone does not make a volume local.
    EXPECT_FALSE(volumeAt(server.path())->isLocal);
    EXPECT_TRUE(view->showsNetworkSection());
}
