/*
 * Follows announced SMB and AFP services and mounted drives into the rows of a browser window, and
 * checks what a row hands back when its button is clicked. The window tests run against real
 * services: a private mDNS network announces computers, and an SFTP mount stands beside a tmpfs.
 * News arrives asynchronously, so the tests poll the model or the widgets until a change shows.
 * Rows, labels and buttons are found by object name, so renaming a widget breaks these tests.
 */
#include "MdnsTestNetwork.h"

#include "support/GVfsSFTPMount.h"
#include "support/LoopMount.h"
#include "support/SSHTestServer.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"
#include "support/ThemeSwitch.h"
#include "utilities/NetworkBrowserView.h"
#include "utilities/NetworkDiscoveryModel.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// Searches the widget tree afresh at each call, so the result describes that moment. Callers ask
// again after a wait instead of keeping rows from before it.
QList<QWidget *> rows(NetworkBrowserView &view, const char *name)
{
    return view.findChildren<QWidget *>(QString::fromLatin1(name));
}

// The row must hold a label of this name: the result of the search is dereferenced without a
// check.
QString text(QWidget *row, const char *name)
{
    return row->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

} // namespace

TEST(DiscoveredNetworkComputer, ProtocolsAndAddresses)
{
    // Announced but not yet resolved: the host is nullopt, so there is a protocol to show and no
    // address to connect to.
    DiscoveredNetworkComputer smb { QStringLiteral("Studio|_smb._tcp.|local."), QStringLiteral("Studio"),
        QStringLiteral("_smb._tcp."), std::nullopt };
    EXPECT_EQ(smb.protocolName(), QStringLiteral("SMB"));
    EXPECT_EQ(smb.connectionAddress(), std::nullopt);
    smb.hostName = QStringLiteral("Studio.local");
    EXPECT_EQ(smb.connectionAddress(), QStringLiteral("smb://Studio.local/"));
    smb.hostName = QString();
    EXPECT_EQ(smb.connectionAddress(), std::nullopt);
    // A name the network announced is no place for a user, a port, a share or a second host.
    for (const char *announced : { "bad host", "guest@Studio.local", "Studio.local:4445", "Studio.local/Private",
             "Studio.local?x", "Studio.local#x", "Studio\\local" }) {
        smb.hostName = QString::fromLatin1(announced);
        EXPECT_EQ(smb.connectionAddress(), std::nullopt) << announced;
    }
    DiscoveredNetworkComputer afp { {}, QStringLiteral("Studio"), QStringLiteral("_afpovertcp._tcp."),
        QStringLiteral("..Studio.local.") };
    EXPECT_EQ(afp.protocolName(), QStringLiteral("AFP"));
    EXPECT_EQ(afp.connectionAddress(), QStringLiteral("afp://Studio.local/"));
}

TEST(NetworkBrowserView, AnnouncedComputersResolveConnectAndGoWithTheirPublisher)
{
    CORVALENT_REQUIRE_ROOT();
    // Started before the view exists, because the bus address it sets must be in place when
    // browsing begins. Being declared first, it is also destroyed after the view.
    MdnsTestNetwork network;
    ASSERT_TRUE(network.start()) << network.log().toStdString();
    QString connected;
    QList<QUrl> opened;
    // The first callback gets the URL of an opened drive, the second the address of a computer to
    // connect to. This test expects the second alone to be called.
    NetworkBrowserView view(
        [&](const QUrl &url) { opened << url; }, [&](const QString &address) { connected = address; });
    view.show();
    ASSERT_TRUE(view.model().isBrowsing());
    EXPECT_FALSE(view.model().browsingFailure());
    ASSERT_EQ(rows(view, "noComputers").size(), 1);
    EXPECT_EQ(text(rows(view, "noComputers").first(), "emptyTitle"), QStringLiteral("Searching for shared computers…"));

    QProcess *smb
        = network.publish(QStringLiteral("Studio"), QStringLiteral("_smb._tcp"), 445, QStringLiteral("Studio.local"));
    // The row appears as soon as the service is announced. The host name may follow later, which
    // is why the address has a wait of its own below.
    ASSERT_TRUE(waitUntil([&] { return rows(view, "computerRow").size() == 1; }, 15000));
    QWidget *row = rows(view, "computerRow").first();
    EXPECT_EQ(text(row, "computerName"), QStringLiteral("Studio"));
    EXPECT_EQ(text(row, "badge"), QStringLiteral("SMB"));
    EXPECT_EQ(view.model().computers().first().id, QStringLiteral("Studio|_smb._tcp.|local."));
    ASSERT_TRUE(waitUntil([&] { return view.model().computers().first().hostName.has_value(); }, 10000));
    // Fetched again, since the widget found before the wait may no longer be the one that shows
    // the computer.
    row = rows(view, "computerRow").first();
    EXPECT_EQ(text(row, "address"), QStringLiteral("smb://Studio.local/"));

    QProcess *afp = network.publish(
        QStringLiteral("Studio"), QStringLiteral("_afpovertcp._tcp"), 548, QStringLiteral("Studio.local"));
    ASSERT_TRUE(waitUntil([&] { return rows(view, "computerRow").size() == 2; }, 15000));
    QStringList badges;
    for (QWidget *each : rows(view, "computerRow"))
        badges << text(each, "badge");
    EXPECT_EQ(badges, QStringList({ "SMB", "AFP" })) << "equal names keep the order they were found in";
    // The rows, their badges and the section titles read in both themes.
    const QList<ContrastShortfall> shortfalls = shortfallsAcrossThemeSwitch(view);
    EXPECT_TRUE(shortfalls.isEmpty()) << describe(shortfalls);

    // Killing the publishers withdraws both services. The list has to empty by itself, and the
    // placeholder row has to come back.
    smb->kill();
    afp->kill();
    ASSERT_TRUE(waitUntil([&] { return view.model().computers().isEmpty(); }, 15000));
    EXPECT_EQ(rows(view, "noComputers").size(), 1);

    // The same service announced again must give one fresh row, with nothing left over from its
    // first life. Waiting for an enabled button covers both the discovery and the resolving.
    smb = network.publish(QStringLiteral("Studio"), QStringLiteral("_smb._tcp"), 445, QStringLiteral("Studio.local"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<QWidget *> found = rows(view, "computerRow");
            // The size is tested first, so first() is not called on an empty list while the row is
            // still missing.
            return found.size() == 1 && found.first()->findChild<QPushButton *>(QStringLiteral("connect"))->isEnabled();
        },
        15000));
    rows(view, "computerRow").first()->findChild<QPushButton *>(QStringLiteral("connect"))->click();
    EXPECT_EQ(connected, QStringLiteral("smb://Studio.local/"));
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.model().isBrowsing()) << "closing stops browsing";
    EXPECT_TRUE(opened.isEmpty());
}

TEST(NetworkBrowserView, WithoutAnMdnsServiceItSaysSo)
{
    TempTree tree;
    // Points the process at a socket path that does not exist, so the bus cannot be reached
    // whatever the machine itself runs. It must be set before browsing starts.
    qputenv(
        "DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=%1").arg(tree.path(QStringLiteral("no-bus"))).toUtf8());
    NetworkDiscoveryModel model;
    model.startBrowsing();
    // Browsing counts as started even though it failed. The failure is a separate value, there as
    // soon as startBrowsing() returns.
    EXPECT_TRUE(model.isBrowsing());
    EXPECT_EQ(model.browsingFailure(),
        QStringLiteral(
            "Shared computers cannot be found: the mDNS service (avahi-daemon) is not running on this computer."));
}

TEST(NetworkBrowserView, AGVfsMountIsADriveThatOpensAndATmpfsIsNot)
{
    CORVALENT_REQUIRE_ROOT();
    CORVALENT_REQUIRE_SFTP_FIXTURES(f);
    CORVALENT_REQUIRE_GVFS_SFTP();
    TempTree tree;
    const QString tmpfs = tree.makeFolder(QStringLiteral("scratch"));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(tmpfs).constData(), "tmpfs", 0, "size=1m"), 0);
    // Declared after the tree, so it runs before the tree's destructor, which then finds the
    // folder no longer mounted.
    const auto unmountTmpfs = qScopeGuard([&] { detachMount(tmpfs); });
    GVfsSFTPMount server(f);
    ASSERT_TRUE(server.startServer()) << server.failure().toStdString();
    ASSERT_TRUE(server.mount()) << server.failure().toStdString();

    QList<QUrl> opened;
    NetworkBrowserView view([&](const QUrl &url) { opened << url; }, [](const QString &) {});
    view.show();
    const QUrl mountURL = QUrl::fromLocalFile(server.path());
    // Gives the position of the test's own mount among the drives, or -1 while it is not listed.
    // The machine may have other network drives, so neither a count nor the first entry would do.
    const auto ours = [&] {
        const QList<MountedNetworkDrive> &drives = view.model().mountedDrives();
        for (qsizetype i = 0; i < drives.size(); ++i) {
            if (drives[i].url == mountURL)
                return int(i);
        }
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return ours() >= 0; }));
    for (const MountedNetworkDrive &drive : view.model().mountedDrives())
        EXPECT_FALSE(drive.url.toLocalFile().startsWith(tree.path())) << "a tmpfs is no network drive";
    // Relies on the rows standing in the order of the model's drives. value() gives null for an
    // index without a row, which the assertion reports instead of a crash.
    QWidget *row = rows(view, "driveRow").value(ours());
    ASSERT_TRUE(row);
    row->findChild<QPushButton *>(QStringLiteral("open"))->click();
    EXPECT_EQ(opened, QList<QUrl>({ mountURL }));
    EXPECT_FALSE(view.isVisible());
}
