#pragma once

#include <QDateTime>

// The stored records' dates: seconds, with fraction, since 2001-01-01 00:00:00 UTC (not the Unix
// epoch), kept to the millisecond.
namespace StoredDates {

double seconds(const QDateTime &date);
QDateTime fromSeconds(double seconds);

} // namespace StoredDates
