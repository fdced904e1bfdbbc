#pragma once

#include <chrono>

// Every time limit of the core services, in one place. Tests may pass shorter values to the
// constructors that take them; the products always use these.
namespace CoreTimeLimits {

using namespace std::chrono_literals;

// A burst of tab and pane changes gives one session write this long after the last change: long
// enough to fold a typing or clicking burst into one write, short enough that a crash loses little.
inline constexpr std::chrono::milliseconds sessionSaveDelay = 250ms;

// How long the "session restored" notice stays up unless the user closes it.
inline constexpr std::chrono::milliseconds sessionRestoredNoticeDuration = 7s;

// How long the completion message of a finished operation (and its Undo offer) stays up.
inline constexpr std::chrono::milliseconds completionDismissDelay = 10s;

// Rates are divided by at least this much elapsed time, so the first bytes do not claim a huge rate.
inline constexpr std::chrono::milliseconds minimumRateInterval = 100ms;

} // namespace CoreTimeLimits
