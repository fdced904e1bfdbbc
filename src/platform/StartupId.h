#pragma once

#include <QString>

// The startup id given to another program with a request to show a window (FileManager1's
// "startup_id"), so that its window comes to the front: the window manager lets a new window take
// the focus only when it is tied to the user's latest input.
//
// On X11 it is the startup-notification form "<program>-<pid>-<host>-<n>_TIME<t>", t the X server
// time of the user's latest key, button or touch on this program's windows. On Wayland it would
// be an XDG activation token, which Qt 6.4 gives no access to; there, and on a platform without a
// window system (offscreen), there is none and the id is "".
namespace StartupId {

// Starts following the user's input on the application's windows. Once, on the GUI thread, after
// the application object and before its first window.
void followUserInput();

// A new id for one request; "" without a window system that has them, or before any user input.
QString next();

} // namespace StartupId
