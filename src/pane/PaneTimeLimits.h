#pragma once

#include <chrono>

// Every time limit of the pane, in one place.
namespace PaneTimeLimits {

using namespace std::chrono_literals;

// A second open of the same path within this time is dropped: a double-click that arrives as two
// open requests (or an impatient second double-click) starts the application once.
inline constexpr std::chrono::milliseconds doubleOpenInterval = 400ms;

// A pasted web address whose server sends nothing for this long fails, so a stalled server cannot
// hold the progress overlay (and every command that waits for it) for ever. As long as the usual
// desktop HTTP clients wait on an idle request.
inline constexpr std::chrono::milliseconds pasteDownloadIdleLimit = 60s;

} // namespace PaneTimeLimits
