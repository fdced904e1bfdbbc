#pragma once

#include <chrono>

// Every time limit of the secure vault, in one place. Tests may pass shorter values to the
// runner; the vault's operations always use these.
namespace VaultTimeLimits {

using namespace std::chrono_literals;

// A vault tool that has not ended after this long is stopped, with every process it started: a
// folder on a mount that stopped answering, or a configuration swapped for a pipe, would hold it
// for ever. Deriving the key and mounting take a second or two on a busy machine.
inline constexpr std::chrono::milliseconds toolRun = 30s;

// A Lock whose unmount is refused as busy tries again for this long, a pause between tries: the
// app's own reads in the vault (a listing, the git badges, a thumbnail) end within it once the
// panes have left. A program the user keeps working in the vault outlasts it, and the vault
// stays unlocked.
inline constexpr std::chrono::milliseconds busyUnmount = 5s;
inline constexpr std::chrono::milliseconds busyUnmountPause = 100ms;

} // namespace VaultTimeLimits
