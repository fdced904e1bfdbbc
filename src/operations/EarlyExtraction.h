#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// An extraction may start while its archive is still being listed: bsdtar's safe defaults keep
// every write inside the new folder, so before the verdict only the disk is at stake. It starts
// early only onto a disk with ample room, and until the verdict it may take no more of that disk
// than an allowance; past it the early run is stopped and the archive waits for its verdict.

// The bytes the early run may take of a disk with `freeBytes` free for an archive file of
// `archiveBytes`; none when the disk lacks the room to start early at all.
std::optional<qint64> earlyExtractionAllowance(qint64 freeBytes, qint64 archiveBytes);

// Shared by the run, which gives the verdict, and the thread that waits on the early bsdtar, which
// asks `keepGoing` every few milliseconds. Until the verdict the disk holding `folder` is watched
// against `freeAtStart` and `allowance`; a refusal or `cancelled` stops the tool; an acceptance
// lets it run to its end unwatched.
class EarlyExtractionWatch {
public:
    EarlyExtractionWatch(QString folder, qint64 freeAtStart, qint64 allowance, std::function<bool()> cancelled);

    bool keepGoing();
    void accept();
    void refuse();
    // Whether the run was stopped because it took more than its allowance.
    bool passedAllowance() const;

private:
    enum class Verdict { pending, accepted, refused };
    const QString m_folder;
    const qint64 m_freeAtStart;
    const qint64 m_allowance;
    const std::function<bool()> m_cancelled;
    std::atomic<Verdict> m_verdict { Verdict::pending };
    std::atomic<bool> m_passedAllowance { false };
};
