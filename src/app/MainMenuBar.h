#pragma once

class CommandActions;
class QMenuBar;
class QWidget;

// The main window's menu bar: "Corvalent" (About, updates, feedback, theme, language, quit),
// "File", "Edit", "File Ops" and "Go": the window's command actions, with their titles and keys
// from the command table, and the theme and language pickers.
namespace MainMenuBar {

QMenuBar *create(CommandActions &actions, QWidget *parent);

} // namespace MainMenuBar
