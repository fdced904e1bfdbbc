#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where the application's windows and sheets lie: inside the available area of their screen (the
// part no panel or dock covers), their frame included. A window without a frame (no window
// manager draws one) counts as its own frame.
namespace WindowPlacement {

// `frame` moved as little as it takes to lie within `available`; a frame larger than the area is
// cut to it.
QRect within(const QRect &frame, const QRect &available);

// The least size a window with `frame` around it can be held to inside `available`: `minimum`,
// cut in each direction where the area holds less, so that no part of the window is out of reach.
QSize leastSizeWithin(const QSize &minimum, const QMargins &frame, const QRect &available);

// Centres the not yet shown top-level `window` over the window of `anchor` (none, or not shown:
// over the primary screen's available area) and keeps it inside the available area of its screen,
// frame included, from then on: each time it is shown, whenever it resizes while shown, and once
// the window manager has framed it. Until then its frame is taken to be the one around the window
// it opens over, else around another shown window.
void centreOver(QWidget &window, const QWidget *anchor);

// A main window's first placement: the not yet shown `window` at `size`, at least `minimum`, each
// cut to the available area of the primary screen, and centred there; kept there as `centreOver`
// keeps a window, its least size cut again to the screen it lies on each time.
void centreOnScreen(QWidget &window, QSize size, QSize minimum);

// Centres a not yet shown window on the primary screen, shows it and brings it forward.
void showCentered(QWidget *window);

} // namespace WindowPlacement
