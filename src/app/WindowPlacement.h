#pragma once

class QRect;
class QWidget;

// Where the application's windows and sheets lie: inside the available area of their screen (the
// part no panel or dock covers), their frame included.
namespace WindowPlacement {

// `frame` moved as little as it takes to lie within `available`; a frame larger than the area is
// cut to it.
QRect within(const QRect &frame, const QRect &available);

// Centres the not yet shown top-level `window` over the window of `anchor` (none, or not shown:
// over the primary screen's available area) and keeps it inside the available area of its screen,
// frame included, from then on: each time it is shown and whenever it resizes while shown. Until
// the window manager has framed it, its frame is taken to be the one around the window it opens
// over, else around another shown window.
void centreOver(QWidget &window, const QWidget *anchor);

// Centres a not yet shown window on the primary screen, shows it and brings it forward.
void showCentered(QWidget *window);

} // namespace WindowPlacement
