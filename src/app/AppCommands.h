#pragma once

// The commands whose work belongs to the application shell (About, updates, feedback, quit) and
// to the main window (settings, connect to server): their handlers, registered with the command
// table once at start. Window commands go to the registered main window.
namespace AppCommands {

void install();

} // namespace AppCommands
