#include "operations/EarlyExtraction.h"

#include "operations/ArchiveChecks.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 mebibyte = qint64(1) << 20;
// Less free than this and the listing comes first: a zip bomb then writes nothing at all.
constexpr qint64 ampleRoom = qint64(1) << 30;
constexpr qint64 leastAllowance = 256 * mebibyte;
// An archive that expands beyond this many times its size is the one worth waiting for.
constexpr qint64 expansionAllowed = 4;

} // namespace

std::optional<qint64> earlyExtractionAllowance(qint64 freeBytes, qint64 archiveBytes)
{
    if (freeBytes < ampleRoom)
        return std::nullopt;
    const qint64 expanded = archiveBytes > std::numeric_limits<qint64>::max() / expansionAllowed
        ? std::numeric_limits<qint64>::max()
        : archiveBytes * expansionAllowed;
    return std::min(freeBytes / 2, std::max(expanded, leastAllowance));
}

EarlyExtractionWatch::EarlyExtractionWatch(
    QString folder, qint64 freeAtStart, qint64 allowance, std::function<bool()> cancelled)
    : m_folder(std::move(folder))
    , m_freeAtStart(freeAtStart)
    , m_allowance(allowance)
    , m_cancelled(std::move(cancelled))
{
}

bool EarlyExtractionWatch::keepGoing()
{
    switch (m_verdict.load()) {
    case Verdict::accepted:
        return true;
    case Verdict::refused:
        return false;
    case Verdict::pending:
        break;
    }
    if (m_cancelled())
        return false;
    // Whatever else writes to that disk meanwhile counts too: the allowance guards the disk.
    const std::optional<qint64> free = freeBytesAt(m_folder);
    if (free && m_freeAtStart - *free > m_allowance) {
        m_passedAllowance = true;
        return false;
    }
    return true;
}

void EarlyExtractionWatch::accept()
{
    m_verdict = Verdict::accepted;
}

void EarlyExtractionWatch::refuse()
{
    m_verdict = Verdict::refused;
}

bool EarlyExtractionWatch::passedAllowance() const
{
    return m_passedAllowance;
}
