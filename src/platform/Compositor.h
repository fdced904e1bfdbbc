#pragma once

// Whether windows can be translucent on this display: always under Wayland; under X11 only while
// a compositing manager owns the screen's "_NET_WM_CM_S<n>" selection. Other platforms (the
// offscreen one of the tests) have none. Cheap: one round trip to the X server.
namespace Compositor {

bool isRunning();

} // namespace Compositor
