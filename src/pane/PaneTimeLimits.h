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

// Edit watches look at their file this often: one stat a second is nothing, and a save reaches
// the server about a second later.
inline constexpr std::chrono::milliseconds editPollInterval = 1000ms;
// A change is sent only once the file kept it this long: applications often save in several writes.
inline constexpr std::chrono::milliseconds editSettleDelay = 700ms;
// After a failed transfer the watch waits this long before it looks again, so a server that is
// down is not asked again at every poll.
inline constexpr std::chrono::milliseconds editRetryPause = 3000ms;
// A remote edit watch ends when its copy could not be read at this many polls in a row (the
// copy was deleted); a copy put back sooner keeps it.
inline constexpr int remoteEditUnreadablePolls = 10;
// A search starts its work this long after the last change of its fields: typing a word restarts
// the pause at each key instead of walking the tree once per key.
inline constexpr std::chrono::milliseconds searchPause = 300ms;
// A listing still running this long after it started shows the entries read so far (see
// PaneViewModel): a folder read sooner shows whole at once, without a first glimpse of some of
// its rows a moment before the rest.
inline constexpr std::chrono::milliseconds entriesSoFarDelay = 50ms;
// While those are shown, the count of entries read is looked at this often.
inline constexpr std::chrono::milliseconds entriesSoFarCountInterval = 250ms;
// A folder hover preview lists its folder this long after the pointer came to rest on the row: a
// pointer sweeping across rows starts no listing per row it crosses.
inline constexpr std::chrono::milliseconds folderHoverDelay = 280ms;

} // namespace PaneTimeLimits
