/*
 * Reads and writes the appearance settings through one table that gives each key its stored name
 * and its default. A read goes from the key to its table row, then to the settings, and falls back
 * to the default when nothing usable is stored; the typed getters are thin wrappers over `value`.
 * A write stores first and then emits `changed`, on the instance that was written to only, so
 * views that want to follow must connect to the instance that gets the writes, normally
 * `shared()`.
 */
#include "app/AppearanceSettings.h"

#include "platform/Settings.h"

namespace {

struct Entry {
    AppearanceSettings::Key key;
    const char *name;
    QVariant defaultValue;
};

const Entry &entry(AppearanceSettings::Key key)
{
    using Key = AppearanceSettings::Key;
    // Indexed by the enum's number, so the rows must stand in the order of `Key`; a key added in
    // the middle of one but not the other shifts every later setting onto a wrong name.
    static const Entry table[] = {
        { Key::AskedFullDiskAccess, "askedFullDiskAccess", false },
        { Key::SidebarVisibilityMode, "sidebarVisibilityMode", QStringLiteral("shown") },
        { Key::CommandBarVisible, "commandBarVisible", true },
        { Key::GlassEffectIntensity, "glassEffectIntensity", 0.85 },
        { Key::TabAccentColorsEnabled, "tabAccentColorsEnabled", true },
        { Key::ActiveTabGlowOpacity, "activeTabGlowOpacity", 0.1 },
        { Key::GlassBackgroundClear, "glassBackgroundClear", false },
        { Key::FullScreen, "corvalentFullScreen", false },
        { Key::FolderContentPreviewsEnabled, "folderContentPreviewsEnabled", false },
        { Key::FolderHoverPreviewsEnabled, "folderHoverPreviewsEnabled", true },
        { Key::SelectionHighlightOpacity, "selectionHighlightOpacity", 0.4 },
    };
    return table[static_cast<int>(key)];
}

} // namespace

AppearanceSettings::AppearanceSettings(QObject *parent)
    : QObject(parent)
{
}

AppearanceSettings &AppearanceSettings::shared()
{
    // Never deleted, so views torn down late at exit can still reach it.
    static AppearanceSettings *instance = new AppearanceSettings;
    return *instance;
}

QString AppearanceSettings::keyName(Key key)
{
    return QString::fromLatin1(entry(key).name);
}

QVariant AppearanceSettings::defaultValue(Key key)
{
    return entry(key).defaultValue;
}

QVariant AppearanceSettings::value(Key key) const
{
    const Entry &e = entry(key);
    const QVariant stored = Settings::open().value(QString::fromLatin1(e.name));
    // A value that does not convert (hand-edited text in a number) reads as the default.
    if (!stored.isValid())
        return e.defaultValue;
    QVariant converted = stored;
    // The type of the default decides the type returned: text "0.6" stored for
    // `GlassEffectIntensity` comes back as the double 0.6, because its default 0.85 is a double.
    if (!converted.convert(e.defaultValue.metaType()))
        return e.defaultValue;
    return converted;
}

void AppearanceSettings::setValue(Key key, const QVariant &value)
{
    // Stored as given, with no check of type or range, and signalled even when the value is
    // unchanged. The write comes before the signal so that a slot calling `value` reads the new
    // one.
    Settings::open().setValue(keyName(key), value);
    Q_EMIT changed(key);
}

QString AppearanceSettings::sidebarVisibilityModeRawValue() const
{
    return value(Key::SidebarVisibilityMode).toString();
}

SidebarVisibilityMode AppearanceSettings::sidebarVisibilityMode() const
{
    return SidebarVisibilityModes::fromRawValue(sidebarVisibilityModeRawValue()).value_or(SidebarVisibilityMode::Shown);
}

bool AppearanceSettings::commandBarVisible() const
{
    return value(Key::CommandBarVisible).toBool();
}

void AppearanceSettings::setCommandBarVisible(bool visible)
{
    setValue(Key::CommandBarVisible, visible);
}

double AppearanceSettings::glassEffectIntensity() const
{
    return value(Key::GlassEffectIntensity).toDouble();
}

bool AppearanceSettings::tabAccentColorsEnabled() const
{
    return value(Key::TabAccentColorsEnabled).toBool();
}

double AppearanceSettings::activeTabGlowOpacity() const
{
    return value(Key::ActiveTabGlowOpacity).toDouble();
}

bool AppearanceSettings::glassBackgroundClear() const
{
    return value(Key::GlassBackgroundClear).toBool();
}

bool AppearanceSettings::fullScreen() const
{
    return value(Key::FullScreen).toBool();
}

#include "moc_AppearanceSettings.cpp"
