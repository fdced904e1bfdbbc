#pragma once

#include "commands/Commands.h"

namespace FolderDialog {

// The window's folder dialog for a move: window-modal over the active window, "Move Here".
void choose(const QUrl &start, std::function<void(const QUrl &)> chosen);

} // namespace FolderDialog
