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

} // namespace VaultTimeLimits
