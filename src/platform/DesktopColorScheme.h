#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

// The desktop's preferred colour scheme, read from the XDG desktop portal's "color-scheme" setting
// over D-Bus and followed while the process runs. Without a portal (no session bus, no service, an
// older portal) the preference is `None` and callers fall back on the palette's lightness. A
// portal that does not run is not started for the question (the portal starts its backends, GVfs
// and the accessibility bus with it, 140 MiB): it is asked once it appears on the bus.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Preference { None, Dark, Light };
    Q_ENUM(Preference)

    // How long the start-up read may block the GUI thread before the portal counts as absent.
    static constexpr int portalReplyTimeoutMs = 250;

    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    static DesktopColorScheme &shared();

    Preference preference() const { return m_preference; }
    // Records a new preference; emits `preferenceChanged` when it differs.
    void setPreference(Preference preference);

    // The portal's numeric value (0 no preference, 1 dark, 2 light) as a preference.
    static Preference fromPortalValue(uint value);

Q_SIGNALS:
    void preferenceChanged(DesktopColorScheme::Preference preference);

private Q_SLOTS:
    void portalSettingChanged(const QDBusMessage &message);

private:
    Preference m_preference = Preference::None;
};
