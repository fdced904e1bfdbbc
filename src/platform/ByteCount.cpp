/*
 * Formats a byte count for display in decimal units, where 1 kB is 1000 bytes. Counts below 1000
 * are written out in whole bytes; larger ones are scaled until the rounded figure fits its unit,
 * then stripped of needless zeros. The locale supplies digits, separators and the minus sign.
 */
#include "platform/ByteCount.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

struct Unit {
    const char *symbol;
    int decimals;
};

// SI symbols are the same in every language; only numbers and the word "bytes" are localised.
constexpr std::array<Unit, 6> units { { { "kB", 0 }, { "MB", 1 }, { "GB", 2 }, { "TB", 2 }, { "PB", 2 },
    { "EB", 2 } } };

// "1.50" becomes "1.5" and "2.00" becomes "2". Without a decimal point the number returns
// untouched, or "100" would shrink to "1".
QString withoutTrailingZeros(QString number, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    if (!number.contains(point))
        return number;
    const QString zero = locale.zeroDigit();
    while (number.endsWith(zero))
        number.chop(zero.size());
    if (number.endsWith(point))
        number.chop(point.size());
    return number;
}

} // namespace

namespace ByteCount {

QString format(qint64 bytes)
{
    return format(bytes, QLocale());
}

QString format(qint64 bytes, const QLocale &locale)
{
    const bool negative = bytes < 0;
    // Converted to double before taking the absolute value, because the lowest qint64 has no
    // positive counterpart.
    const double magnitude = std::abs(double(bytes));
    if (magnitude < 1000) {
        if (bytes == 1)
            return QCoreApplication::translate("ByteCount", "1 byte");
        return QCoreApplication::translate("ByteCount", "%1 bytes").arg(locale.toString(bytes));
    }
    double value = magnitude;
    std::size_t index = 0;
    value /= 1000;
    // Move up while the rounded figure would read 1000 or more ("1,000 kB" reads as "1 MB").
    while (index + 1 < units.size()) {
        // Rounds as the output will: 999,600 bytes is 999.6 kB, which at 0 decimals reads 1000, so
        // it moves up and prints as "1 MB". 999,400 stays "999 kB".
        const double scale = std::pow(10.0, units[index].decimals);
        if (std::round(value * scale) / scale < 1000)
            break;
        value /= 1000;
        ++index;
    }
    const QString number = withoutTrailingZeros(locale.toString(value, 'f', units[index].decimals), locale);
    return (negative ? locale.negativeSign() : QString()) + number + QLatin1Char(' ')
        + QLatin1String(units[index].symbol);
}

} // namespace ByteCount
