#include "platform/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than SettingChanged does; unwrap every layer.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage read
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(read, QDBus::Block, portalReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        bool ok = false;
        const uint value = unwrap(reply.arguments().constFirst()).toUInt(&ok);
        if (ok)
            m_preference = fromPortalValue(value);
    }
}

DesktopColorScheme &DesktopColorScheme::shared()
{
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
    if (arguments.size() != 3 || arguments.at(0).toString() != appearanceGroup
        || arguments.at(1).toString() != colorSchemeKey)
        return;
    bool ok = false;
    const uint number = unwrap(arguments.at(2)).toUInt(&ok);
    setPreference(ok ? fromPortalValue(number) : Preference::None);
}

#include "moc_DesktopColorScheme.cpp"
