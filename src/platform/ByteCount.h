#pragma once

#include <QString>

class QLocale;

// Byte counts as the file manager shows them: decimal units (1 kB = 1000 bytes), numbers in the
// locale's digits and separators. Under 1000 the exact count ("999 bytes", "1 byte"); above, one
// unit with as many decimals as the unit deserves (kB none, MB one, GB and larger two), trailing
// zeros dropped: "1 kB", "1.5 MB", "2.35 GB".
namespace ByteCount {

QString format(qint64 bytes);
QString format(qint64 bytes, const QLocale &locale);

} // namespace ByteCount
