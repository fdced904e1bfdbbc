#pragma once

#include <QSettings>

// The user's settings: an INI file for organisation and application "Corvalent"
// (normally ~/.config/Corvalent/Corvalent.conf). Every QSettings made here shares Qt's in-process
// cache of that file, so short-lived instances are cheap and always see each other's writes.
namespace Settings {

inline constexpr const char *organization = "Corvalent";
inline constexpr const char *application = "Corvalent";

// Sets the application's names and the INI format; call once before any settings are read.
void configureApplication();

// A handle on the user's settings file.
inline QSettings open()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, application);
}

} // namespace Settings
