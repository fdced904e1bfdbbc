/*
 * Turns byte counts, item counts and monotonic times into the progress figures and texts of a file
 * operation. The free functions build on one another: transferRate feeds both the rate text and
 * remainingSeconds, whose result durationText puts into words. Apart from fraction, the
 * FileOperationActivity methods hand their own fields to these functions. A figure that cannot be
 * given comes back as none, so callers must be ready to show nothing.
 */
#include "core/FileOperationActivity.h"

#include "core/CoreTimeLimits.h"
#include "platform/ByteCount.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ProgressTexts {

QString durationText(double seconds)
{
    // Values beyond a 64-bit count of seconds (or not numbers) are clamped, never undefined.
    constexpr double largest = 9.0e18;
    // NaN is tested first because clamp passes it through, and converting it to an integer is
    // undefined. The limit stays below 2^63, about 9.22e18.
    const double rounded = std::isnan(seconds) ? 0.0 : std::round(std::clamp(seconds, -largest, largest));
    const qint64 n = static_cast<qint64>(rounded);
    if (n < 1)
        return QStringLiteral("1s");
    if (n < 60)
        return QString::number(n) + QLatin1Char('s');
    // Rounding came before the split, so 59.6 is 60 here and reads "1m", not "60s"; 3725 splits
    // into 62 and 5.
    const qint64 minutes = n / 60;
    const qint64 rest = n % 60;
    if (rest == 0)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes) + QStringLiteral("m ") + QString::number(rest) + QLatin1Char('s');
}

QString byteCountText(qint64 bytes)
{
    return ByteCount::format(bytes);
}

std::optional<QString> byteProgressText(qint64 completedBytes, std::optional<qint64> totalBytes)
{
    if (!totalBytes || *totalBytes < 1)
        return std::nullopt;
    return byteCountText(completedBytes) + QStringLiteral(" / ") + byteCountText(*totalBytes);
}

std::optional<double> transferRate(qint64 completedBytes, MonotonicTime started, MonotonicTime now)
{
    if (completedBytes < 1)
        return std::nullopt;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    const double floor = std::chrono::duration<double>(CoreTimeLimits::minimumRateInterval).count();
    // The floor takes over when hardly any time has passed or `now` is not after `started`, which
    // keeps the first bytes from showing a huge or negative rate.
    return double(completedBytes) / std::max(elapsed, floor);
}

std::optional<QString> transferRateText(qint64 completedBytes, MonotonicTime started, MonotonicTime now)
{
    const auto rate = transferRate(completedBytes, started, now);
    if (!rate || *rate < 1)
        return std::nullopt;
    // Half the maximum is 2^62 as a double and fits a qint64; the maximum itself would round up to
    // 2^63 and overflow the cast.
    const double clamped = std::min(*rate, double(std::numeric_limits<qint64>::max() / 2));
    return byteCountText(static_cast<qint64>(clamped)) + QStringLiteral("/s");
}

std::optional<double> remainingSeconds(
    qint64 completedBytes, std::optional<qint64> totalBytes, MonotonicTime started, MonotonicTime now)
{
    if (!totalBytes || completedBytes >= *totalBytes)
        return std::nullopt;
    const auto rate = transferRate(completedBytes, started, now);
    if (!rate || *rate <= 0)
        return std::nullopt;
    // With 250 of 1000 bytes done at 50 bytes per second, 750 / 50 gives 15 seconds.
    return double(*totalBytes - completedBytes) / *rate;
}

} // namespace ProgressTexts

std::optional<double> FileOperationActivity::fraction() const
{
    // Counts items, not bytes; 3 of 12 gives 0.25.
    if (totalCount <= 0)
        return std::nullopt;
    return double(completedCount) / double(totalCount);
}

std::optional<QString> FileOperationActivity::byteProgressText() const
{
    return ProgressTexts::byteProgressText(completedBytes, totalBytes);
}

std::optional<QString> FileOperationActivity::transferRateText(MonotonicTime now) const
{
    return ProgressTexts::transferRateText(completedBytes, startedMonotonic, now);
}

std::optional<QString> FileOperationActivity::remainingTimeText(MonotonicTime now) const
{
    const auto seconds = ProgressTexts::remainingSeconds(completedBytes, totalBytes, startedMonotonic, now);
    if (!seconds)
        return std::nullopt;
    // The same localised text as the overlay's, so the operation centre reads alike in every language.
    return QCoreApplication::translate("ProgressCenter", "About %1 remaining")
        .arg(ProgressTexts::durationText(*seconds));
}
