#pragma once

#include <chrono>

// Every time limit of remote access, in one place. Calls without a limit here (stat, make
// folder, rename, remove, reading and writing chunks, commands) may wait as long as the server
// takes; a stalled server is noticed by the keep-alive probe, whose time-out closes the socket
// and so ends them as well. A limit counts the time the link stays silent: bytes arriving from the
// server, or acknowledged by it, start it again (SSHConnection::traffic), so a call waiting behind a
// transfer on a slow but working link is not given up. Tests pass shorter limits to the manager.
struct SFTPTimeLimits {
    // Connecting includes the host-key prompt: an unanswered prompt ends the attempt.
    std::chrono::milliseconds connect { 20'000 };
    std::chrono::milliseconds openChannel { 20'000 };
    std::chrono::milliseconds resolveStartPath { 30'000 };
    std::chrono::milliseconds listDirectory { 30'000 };
    std::chrono::milliseconds keepAliveProbe { 30'000 };
    // Often enough to notice a dead link before the user does, rarely enough to cost nothing.
    std::chrono::milliseconds keepAliveInterval { 45'000 };
};

// OpenSSH's server refuses an SFTP write message carrying more than 261,120 data bytes (it
// drops the channel); uploads send at most this much per write.
inline constexpr qint64 sftpMaximumWriteChunk = 261'120;
// Reads ask for this much and accept short answers (the server caps them at 261,120 too).
inline constexpr qint64 sftpReadChunk = 262'144;
