#include "platform/LocalizedOrder.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QStringList sortedByKeys(QStringList names)
{
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    for (const QString &name : names)
        keyed.emplace_back(LocalizedOrder::sortKey(name), name);
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QStringList result;
    for (const auto &entry : keyed)
        result << entry.second;
    return result;
}

} // namespace

TEST(LocalizedOrder, IgnoresCaseAndComparesDigitRunsByValue)
{
    // The tests run under the C locale, which falls back to English rules.
    const QStringList shuffled { QStringLiteral("B.txt"), QStringLiteral("a10.txt"), QStringLiteral("a9.txt"),
        QStringLiteral("file 2"), QStringLiteral("File 11"), QStringLiteral("file 1") };
    const QStringList expected { QStringLiteral("a9.txt"), QStringLiteral("a10.txt"), QStringLiteral("B.txt"),
        QStringLiteral("file 1"), QStringLiteral("file 2"), QStringLiteral("File 11") };
    EXPECT_EQ(sortedByKeys(shuffled), expected);

    QStringList byCompare = shuffled;
    std::stable_sort(byCompare.begin(), byCompare.end(),
        [](const QString &a, const QString &b) { return LocalizedOrder::compare(a, b) < 0; });
    EXPECT_EQ(byCompare, expected);
    EXPECT_EQ(LocalizedOrder::compare(QStringLiteral("readme"), QStringLiteral("README")), 0);
}

TEST(LocalizedOrder, FollowsAChangeOfTheDefaultLocale)
{
    const QLocale saved;
    // Swedish sorts "ö" after "z"; English sorts it with "o".
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_GT(LocalizedOrder::compare(QStringLiteral("ö"), QStringLiteral("z")), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(LocalizedOrder::compare(QStringLiteral("ö"), QStringLiteral("z")), 0);
    QLocale::setDefault(saved);
}
