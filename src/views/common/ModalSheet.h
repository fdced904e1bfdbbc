#pragma once

class QDialog;
class QSize;

// How a sheet, a tool window or a chooser opens over the window it belongs to: modal to that window
// alone, so the other windows stay usable, and deleted once it closes, so whoever opened it keeps no
// pointer to clear. It opens with open(), never exec(): the caller returns to the event loop at once.
// It opens centred over its window and stays inside the screen's available area
// (WindowPlacement::centreOver).
namespace ModalSheet {

void open(QDialog &sheet);

// The same at `size`, its first size; the user may resize it afterwards.
void open(QDialog &sheet, QSize size);

} // namespace ModalSheet
