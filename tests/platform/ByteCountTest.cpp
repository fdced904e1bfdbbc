/*
 * Pins the text that a byte count is turned into: decimal units, rounding, and the decimal
 * separator of the given locale.
 */
#include "platform/ByteCount.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(ByteCount, DecimalUnitsWithTheUnitsPrecision)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Precision depends on the unit: 1'234'567 keeps one decimal as MB, 2'350'000'000 keeps two as
    // GB, and a zero decimal is dropped, so 5'000'000 is "5 MB". Halves round away from zero,
    // which makes -1500 "-2 kB".
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        { 0, "0 bytes" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 kB" },
        { 1499, "1 kB" },
        { 1500, "2 kB" },
        { 999'499, "999 kB" },
        { 999'999, "1 MB" }, // not "1,000 kB"
        { 1'234'567, "1.2 MB" },
        { 5'000'000, "5 MB" },
        { 2'350'000'000, "2.35 GB" },
        { 1'000'000'000'000, "1 TB" },
        { -1500, "-2 kB" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ByteCount::format(c.bytes, english), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(ByteCount, NumbersFollowTheLocale)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The comma comes from the locale, while the unit's name stays the same.
    EXPECT_EQ(ByteCount::format(1'234'567, german), QStringLiteral("1,2 MB"));
    EXPECT_EQ(ByteCount::format(1'000'000, german), QStringLiteral("1 MB"));
    EXPECT_EQ(ByteCount::format(2'350'000'000, german), QStringLiteral("2,35 GB"));
}
