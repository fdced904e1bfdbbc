/*
 * Answers from the Qt platform name where that is enough, and otherwise asks the X server who owns
 * the compositing selection. Any step on the X11 path that fails gives false. Nothing is cached,
 * so each call sees the present state.
 */
#include "platform/Compositor.h"

#include <QGuiApplication>

#ifdef CORVALENT_HAVE_XCB
#include <QByteArray>
#include <xcb/xcb.h>
#endif

namespace Compositor {

bool isRunning()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#ifdef CORVALENT_HAVE_XCB
    // The X11 interface below is only of use on the xcb platform, so others stop here.
    if (platform != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The default screen's number is not exposed here; compositors claim screen 0 on the usual
    // single-screen X display.
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    // The 1 asks for the atom only if it already exists. If no client ever created the name, the
    // reply carries XCB_ATOM_NONE and there can be no owner.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // xcb replies belong to the caller and are released with free, so the value is copied out
    // first.
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
#else
    // Built without xcb, only Wayland counts as composited.
    return false;
#endif
}

} // namespace Compositor
