#pragma once

#include <QtGlobal>

#include <limits>
#include <mutex>
#include <optional>

// When a large transfer spreads over extra connections ("lanes") to the same server: one sshd
// process serves one connection with one processor, so a single connection cannot keep up with
// the disk or the network on a fast link. Tests pass smaller values.
struct SFTPLanePolicy {
    // Files from this size on use extra lanes; smaller files and folders' files use the session.
    qint64 threshold = 32 * 1024 * 1024;
    // Connections opened beside the session's own for one transfer.
    int extraLanes = 3;
    // What a lane takes at a time; large enough that the request pipeline of a lane runs full
    // most of the time.
    qint64 rangeBytes = 8 * 1024 * 1024;
};

// The byte ranges of one file, handed to the lanes that move it. A lane takes the next range
// when it has finished its last, so one that starts late or runs slow takes fewer. The last
// range runs on to wherever the file really ends. Thread-safe: lanes run on threads of their own.
class SFTPTransferRanges {
public:
    struct Range {
        quint64 begin = 0;
        quint64 end = 0; // for the last range, only where the file was expected to end
        bool last = false;
    };

    // The whole file as one range, `rangeBytes` at a time otherwise. `expectedSize` only
    // shapes the ranges.
    explicit SFTPTransferRanges(quint64 expectedSize, quint64 rangeBytes = std::numeric_limits<quint64>::max());

    // The next range for lane `lane` (0 to 63), or none when all are handed out or stop() ran.
    std::optional<Range> take(int lane);
    // A lane was answered that the file ends at `offset`. The file ends at the lowest such offset
    // (it may have shrunk meanwhile); no range beyond it is handed out any more.
    void endedAt(quint64 offset);
    // The lowest end met so far.
    std::optional<quint64> end() const;
    // No more ranges: a lane failed, and the others finish what they hold.
    void stop();
    bool hasTaken(int lane) const;

private:
    mutable std::mutex m_mutex;
    const quint64 m_expectedSize;
    const quint64 m_rangeBytes;
    quint64 m_next = 0;
    bool m_handedLast = false;
    bool m_stopped = false;
    std::optional<quint64> m_end;
    quint64 m_lanesThatTook = 0; // one bit per lane
};
