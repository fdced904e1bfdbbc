#pragma once

class QWidget;

namespace WindowPlacement {

// Centres a not yet shown window on the primary screen, shows it and brings it forward.
void showCentered(QWidget *window);

} // namespace WindowPlacement
