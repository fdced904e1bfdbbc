#pragma once

#include <chrono>

// Every time limit of the location backends, in one place.
namespace LocationTimeLimits {

using namespace std::chrono_literals;

// A local folder whose listing has built no entry for this long is reported as not answering: a
// network mount whose server stopped (sshfs, NFS, a FUSE file system) blocks every call under it.
// As long as an SFTP listing may take.
inline constexpr std::chrono::milliseconds localListing = 30s;

// How long the application, as it ends, waits for local calls still running.
inline constexpr std::chrono::milliseconds localCallsAtExit = 2s;

} // namespace LocationTimeLimits
