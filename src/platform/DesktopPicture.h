#pragma once

#include <QString>

#include <optional>

// The desktop's own wallpaper setting, for backgrounds that show the desktop picture: GNOME and
// its relatives through gsettings ("picture-uri-dark" in the dark scheme when set), KDE Plasma from
// its desktop applet configuration, XFCE from its xfconf file. Blocking (it may start gsettings):
// call it off the GUI thread. None when the desktop is unknown or names no readable file.
namespace DesktopPicture {

std::optional<QString> currentPath(bool darkScheme);

// The parsers behind it, for the tests.
std::optional<QString> fromGSettingsOutput(const QByteArray &output);
std::optional<QString> fromPlasmaConfig(const QByteArray &contents);
std::optional<QString> fromXfceChannel(const QByteArray &contents);

} // namespace DesktopPicture
