#pragma once

// The desktop's icon theme as Qt looks icons up in it. A desktop's platform theme gives Qt the
// theme's name and the freedesktop icon folders; without one (a bare X server, the offscreen
// platform) Qt searches only its own resources and finds no theme icon at all. `ensureSearched`
// then adds $XDG_DATA_HOME/icons, each $XDG_DATA_DIRS/icons and /usr/share/pixmaps, and makes
// "hicolor", the theme every freedesktop theme falls back to, the fallback, and the theme while
// none is named. Once per process, on the GUI thread; a desktop's own theme is left as it is.
namespace DesktopIconTheme {

void ensureSearched();

} // namespace DesktopIconTheme
