/*
 * Cuts one file into consecutive byte ranges under a mutex, until the last is handed out, a
 * reported end is reached or stop() is called.
 */
#include "remote/SFTPTransferRanges.h"

SFTPTransferRanges::SFTPTransferRanges(quint64 expectedSize, quint64 rangeBytes)
    : m_expectedSize(expectedSize)
    , m_rangeBytes(qMax<quint64>(rangeBytes, 1))
{
}

std::optional<SFTPTransferRanges::Range> SFTPTransferRanges::take(int lane)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped || m_handedLast || (m_end && m_next >= *m_end))
        return std::nullopt;
    Range range;
    range.begin = m_next;
    // The subtraction cannot wrap, since m_next never passes the expected size. With 20 bytes in
    // steps of 8, lanes get 0 to 8, 8 to 16, then 16 to 20 as the last, because 4 <= 8.
    range.last = m_expectedSize - m_next <= m_rangeBytes;
    range.end = range.last ? m_expectedSize : m_next + m_rangeBytes;
    m_next = range.end;
    m_handedLast = range.last;
    m_lanesThatTook |= quint64(1) << lane;
    return range;
}

void SFTPTransferRanges::endedAt(quint64 offset)
{
    std::lock_guard lock(m_mutex);
    m_end = qMin(offset, m_end.value_or(offset));
}

std::optional<quint64> SFTPTransferRanges::end() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

void SFTPTransferRanges::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

bool SFTPTransferRanges::hasTaken(int lane) const
{
    std::lock_guard lock(m_mutex);
    return m_lanesThatTook & (quint64(1) << lane);
}
