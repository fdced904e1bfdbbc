#pragma once

#include <QString>
#include <QStringList>

// Starts the user's terminal emulator: the program the setting "terminalProgram" names (a name
// looked up on PATH, or an absolute path), else Debian's "x-terminal-emulator". It is started
// detached with an argument list, never through a shell, and no script file is written.
//
// Blocks while the process is spawned (milliseconds); safe from any thread. Failures throw
// AppError with a description (no such program, the system's text for a failed start).
namespace TerminalLauncher {

inline constexpr const char *settingKey = "terminalProgram";
inline constexpr const char *defaultProgram = "x-terminal-emulator";

// The absolute path of the terminal program; throws when it cannot be found.
QString program();

// Opens a terminal whose shell starts in `folder`.
void openFolder(const QString &folder);

// Opens a terminal running `command` (program and arguments) through the "-e" option that
// x-terminal-emulator and the common terminals take, started in `folder`.
void run(const QStringList &command, const QString &folder);

} // namespace TerminalLauncher
