/*
 * Checks that `DesktopColorScheme` reads the desktop's light or dark preference over D-Bus and
 * follows its changes. Each bus test starts a private session bus and puts a `FakePortal` on it
 * under the real portal's name and path, so the user's own desktop plays no part. The portal
 * object lives in its own thread and has its own connection, while the tested object uses a second
 * one. Values travel both ways the portal offers: as the answer to `Read` and as the
 * `SettingChanged` signal.
 */
#include "platform/DesktopColorScheme.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop portal's Settings interface on a private bus: the portal service
// itself is not installed on build machines.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because the test thread writes it while the portal's thread reads it to answer a
    // call.
    std::atomic<uint> colorScheme { 1 };

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // A question for any other setting gets an empty string, so a client asking with the wrong
        // group or key would not see a number.
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        // The portal wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(colorScheme))));
    }
};

// Announces a new value as the portal does, with the signal its Settings interface sends.
void announce(QDBusConnection &bus, FakePortal *portal, uint value)
{
    // Stored before the signal goes out, so a client that answers the signal by reading again gets
    // the same value.
    portal->colorScheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The signal carries the value in a single variant, one layer less than the answer to `Read`,
    // so the client has to unwrap both forms.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}

} // namespace

TEST(DesktopColorScheme, ReadsAndFollowsThePortalPreference)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());

    // The portal answers from its own thread, as a separate process would.
    QThread portalThread;
    portalThread.start();
    // Has no parent, since Qt refuses to move an object with a parent to another thread. It must
    // therefore be deleted by hand at the end.
    auto *portal = new FakePortal;
    portal->moveToThread(&portalThread);
    QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
    ASSERT_TRUE(portalBus.isConnected());
    // Exported before the name is claimed: a client may call as soon as it sees the name, and the
    // object has to be there by then.
    ASSERT_TRUE(portalBus.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));
    {
        DesktopColorScheme scheme(clientBus);
        // No event loop runs in between, so the constructor itself must have fetched the value,
        // here the initial 1 for dark.
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::Dark);

        QSignalSpy changed(&scheme, &DesktopColorScheme::preferenceChanged);
        announce(portalBus, portal, 2);
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::Light);
        announce(portalBus, portal, 0);
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::None);
    }

    // Gives up only the name. The connection and the object stay, but nobody answers under the
    // portal's name any more.
    portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    {
        // Without a portal on the bus the preference is unknown, at once.
        DesktopColorScheme scheme(clientBus);
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::None);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    // Queued to the portal's thread before that thread is told to quit, so the object is deleted
    // where it lives and not from the test's thread.
    QMetaObject::invokeMethod(portal, &QObject::deleteLater);
    portalThread.quit();
    portalThread.wait();
}

// A portal the bus could start but that does not run is not started for the question: on a
// desktop without one it would bring up its backends, GVfs and the accessibility bus. The
// preference is unknown at once, and read once a portal appears.
TEST(DesktopColorScheme, AnActivatablePortalIsNotStartedButReadWhenItAppears)
{
    QTemporaryDir folder;
    // The service's command does nothing but create this file, so its presence would prove that
    // the bus had started the portal.
    const QString started = folder.filePath(QStringLiteral("portal-started"));
    QDir().mkpath(folder.filePath(QStringLiteral("services")));
    QFile service(folder.filePath(QStringLiteral("services/org.freedesktop.portal.Desktop.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/usr/bin/touch "
        + QFile::encodeName(started) + "\n");
    service.close();
    // Names the folder above as the only place for services, so nothing installed on the machine
    // can be started through this bus.
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(folder.path())
        + "</listen><servicedir>" + QFile::encodeName(folder.filePath(QStringLiteral("services")))
        + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    PrivateSessionBus bus(config.fileName());
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("client"));

    {
        DesktopColorScheme scheme(clientBus);
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::None);
        // Merely calling the name could have made the bus start the service, so the absent file
        // shows that the client looked for an owner first.
        EXPECT_FALSE(QFile::exists(started)) << "the portal was started";

        QThread portalThread;
        portalThread.start();
        auto *portal = new FakePortal;
        portal->moveToThread(&portalThread);
        QDBusConnection portalBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
        ASSERT_TRUE(portalBus.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), portal, QDBusConnection::ExportAllSlots));
        QSignalSpy changed(&scheme, &DesktopColorScheme::preferenceChanged);
        // Claiming the name is the only cue here: no `SettingChanged` is sent, so the client must
        // notice the new owner and read the value itself.
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::Dark);
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QMetaObject::invokeMethod(portal, &QObject::deleteLater);
        portalThread.quit();
        portalThread.wait();
    }
    // Looked at again, since the read after the portal appeared must not have started the service
    // either.
    EXPECT_FALSE(QFile::exists(started));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

TEST(DesktopColorScheme, PortalValuesMapToPreferences)
{
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(0), DesktopColorScheme::Preference::None);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(1), DesktopColorScheme::Preference::Dark);
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(2), DesktopColorScheme::Preference::Light);
    // A value outside the known 0 to 2 counts as no preference, so a number added later does no
    // harm.
    EXPECT_EQ(DesktopColorScheme::fromPortalValue(7), DesktopColorScheme::Preference::None);
}

#include "DesktopColorSchemeTest.moc"
