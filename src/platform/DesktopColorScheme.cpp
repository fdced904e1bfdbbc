/*
 * Keeps one preference in step with the portal over two lasting routes that meet in setPreference:
 * change signals, and a read sent each time the portal's name is registered on the bus. The
 * constructor subscribes to both before its own blocking read, so a change arriving during that
 * read is delivered afterwards from the event loop. Replies and signals share unwrap and
 * fromPortalValue, so a number means the same from either.
 */
#include "platform/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <optional>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than SettingChanged does; unwrap every layer.
QVariant unwrap(QVariant value)
{
    // A Read() reply holding a variant in a variant around 1 takes two turns, a signal's single
    // variant takes one, and a bare number none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// A running portal is asked; one that is not running is not started for the question.
QDBusMessage colorSchemeRead()
{
    QDBusMessage read
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    read.setAutoStartService(false);
    return read;
}

// The preference a reply carries; none when it carries no colour scheme.
std::optional<DesktopColorScheme::Preference> preferenceIn(const QDBusMessage &reply)
{
    // A timeout or a portal that is not running comes back as an error message, so it ends here as
    // no answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
    return ok ? std::optional(DesktopColorScheme::fromPortalValue(value)) : std::nullopt;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QDBusMessage)));
    // A portal that comes later is asked then, without waiting for its answer.
    auto *arrivals = new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(arrivals, &QDBusServiceWatcher::serviceRegistered, this, [this, bus]() mutable {
        auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(colorSchemeRead()), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
            // An unusable answer leaves the present preference alone, whereas portalSettingChanged
            // turns an unusable value into None.
            if (const std::optional<Preference> preference = preferenceIn(finished->reply()))
                setPreference(*preference);
            // Deferred because the watcher is still emitting the signal that runs this lambda.
            finished->deleteLater();
        });
    });
    // Written straight to the member: nothing can be connected to preferenceChanged while the
    // constructor runs.
    if (const std::optional<Preference> preference
        = preferenceIn(bus.call(colorSchemeRead(), QDBus::Block, portalReplyTimeoutMs)))
        m_preference = *preference;
}

DesktopColorScheme &DesktopColorScheme::shared()
{
    // Made by the first call, which may wait for the portal, and not deleted, so no destructor
    // runs after the application object has gone.
    static DesktopColorScheme *instance = new DesktopColorScheme;
    return *instance;
}

void DesktopColorScheme::setPreference(Preference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    Q_EMIT preferenceChanged(preference);
}

DesktopColorScheme::Preference DesktopColorScheme::fromPortalValue(uint value)
{
    // 0 and numbers unknown here both become None.
    switch (value) {
    case 1:
        return Preference::Dark;
    case 2:
        return Preference::Light;
    default:
        return Preference::None;
    }
}

void DesktopColorScheme::portalSettingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // The signal reports changes of other settings too; its arguments are group, key and value.
    if (arguments.size() != 3 || arguments.at(0).toString() != appearanceGroup
        || arguments.at(1).toString() != colorSchemeKey)
        return;
    bool ok = false;
    const uint number = unwrap(arguments.at(2)).toUInt(&ok);
    setPreference(ok ? fromPortalValue(number) : Preference::None);
}

#include "moc_DesktopColorScheme.cpp"
