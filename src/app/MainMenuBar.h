#pragma once

class MenuCommands;
class QMenuBar;
class QWidget;

// The main window's menu bar: "Corvalent" (About, updates, feedback, theme, language, quit),
// "File", "Edit", "File Ops" and "Go". Shortcuts use Ctrl where the design says Command, Alt for
// Option and Meta for Control; the file commands take Shift+Ctrl+C/X/V so that Ctrl+C/X/V stay
// with text editing.
namespace MainMenuBar {

QMenuBar *create(MenuCommands &commands, QWidget *parent);

} // namespace MainMenuBar
