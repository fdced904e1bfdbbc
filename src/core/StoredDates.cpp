/*
 * Converts between dates and stored seconds by shifting whole milliseconds by a fixed offset.
 */
#include "core/StoredDates.h"

#include <cmath>

namespace {

constexpr qint64 referenceDateUnixMs = 978307200LL * 1000;

} // namespace

namespace StoredDates {

double seconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceDateUnixMs) / 1000.0;
}

QDateTime fromSeconds(double seconds)
{
    // Rounding restores the exact millisecond when the product falls just below a whole number.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)) + referenceDateUnixMs, Qt::UTC);
}

} // namespace StoredDates
