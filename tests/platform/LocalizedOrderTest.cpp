/*
 * Checks that three ways of ordering names agree: comparing two strings directly, comparing
 * collator sort keys, and comparing the packed keys of a SortKeyTable. The order follows the
 * default QLocale, which is shared by the whole process, so the tests that change it save it first
 * and put it back at the end. Keys are compared only with keys made under the same locale.
 */
#include "platform/LocalizedOrder.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Makes the key of each name once, sorts the pairs by key and then drops the keys. The stable sort
// leaves names with equal keys in their input order.
QStringList sortedByKeys(QStringList names)
{
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    for (const QString &name : names)
        keyed.emplace_back(LocalizedOrder::sortKey(name), name);
    // Compares the keys alone: comparing whole pairs would settle ties by the raw string and hide
    // that two keys are equal.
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
    // By character "a10.txt" would come before "a9.txt" and "B.txt" before both. By value 9 is
    // less than 10, and without case b follows a.
    const QStringList expected { QStringLiteral("a9.txt"), QStringLiteral("a10.txt"), QStringLiteral("B.txt"),
        QStringLiteral("file 1"), QStringLiteral("file 2"), QStringLiteral("File 11") };
    EXPECT_EQ(sortedByKeys(shuffled), expected);

    QStringList byCompare = shuffled;
    std::stable_sort(byCompare.begin(), byCompare.end(),
        [](const QString &a, const QString &b) { return LocalizedOrder::compare(a, b) < 0; });
    EXPECT_EQ(byCompare, expected);
    // Names that differ only in case tie at exactly 0, so this comparison alone does not give them
    // a fixed order.
    EXPECT_EQ(LocalizedOrder::compare(QStringLiteral("readme"), QStringLiteral("README")), 0);
}

TEST(LocalizedOrder, FollowsAChangeOfTheDefaultLocale)
{
    // A default-constructed QLocale copies the current default, so it has to be taken before the
    // first setDefault.
    const QLocale saved;
    // Swedish sorts "ö" after "z"; English sorts it with "o".
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_GT(LocalizedOrder::compare(QStringLiteral("ö"), QStringLiteral("z")), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(LocalizedOrder::compare(QStringLiteral("ö"), QStringLiteral("z")), 0);
    QLocale::setDefault(saved);
}

TEST(LocalizedOrder, PackedKeysOrderAsCompareDoes)
{
    // Case, digit runs, accents (composed and combining), punctuation, other scripts, empty text.
    const QStringList names { QStringLiteral("readme"), QStringLiteral("README"), QStringLiteral("Readme2"),
        QStringLiteral("a9.txt"), QStringLiteral("a10.txt"), QStringLiteral("a010.txt"), QStringLiteral("file 1"),
        QStringLiteral("file-1"), QStringLiteral("file_1"), QStringLiteral("file.1"), QStringLiteral("ö"),
        QStringLiteral("o\u0308"), QStringLiteral("z"), QStringLiteral("é"), QStringLiteral("e"), QStringLiteral("Ω"),
        QStringLiteral("ж"), QStringLiteral("名前"), QStringLiteral(".hidden"), QStringLiteral("~tmp"),
        QStringLiteral("123"), QStringLiteral("٣"), QString() };
    const QLocale saved;
    for (const QLocale &locale : { QLocale(QLocale::C), QLocale(QLocale::Swedish, QLocale::Sweden),
             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan) }) {
        QLocale::setDefault(locale);
        // Made anew after each change of locale, so that no key of the previous locale is left in
        // it.
        LocalizedOrder::SortKeyTable table;
        table.reserve(names.size(), 4);
        for (const QString &name : names)
            table.append(name);
        ASSERT_EQ(table.size(), names.size());
        // Takes each pair in both directions and each name with itself, so a key order that is not
        // symmetric, or a name unequal to itself, shows up too.
        for (qsizetype a = 0; a < names.size(); ++a) {
            for (qsizetype b = 0; b < names.size(); ++b) {
                const int byKeys = LocalizedOrder::SortKeyTable::compareKeys(table.key(a), table.key(b));
                const int byCompare = LocalizedOrder::compare(names[a], names[b]);
                // Only the signs have to agree, so both results are reduced to -1, 0 or 1: for -7
                // this gives 0 - 1 = -1.
                EXPECT_EQ((byKeys > 0) - (byKeys < 0), (byCompare > 0) - (byCompare < 0))
                    << locale.name().toStdString() << ": " << names[a].toStdString() << " / " << names[b].toStdString();
            }
        }
    }
    QLocale::setDefault(saved);

    // A long text outgrows the room first guessed for its key.
    LocalizedOrder::SortKeyTable table;
    // The two texts differ only after 5000 equal characters, so a key cut short would make them
    // tie. As 10 is greater than 2 the first sorts later, though by character "1" comes before
    // "2".
    table.append(QString(5000, QLatin1Char('x')) + QStringLiteral("10"));
    table.append(QString(5000, QLatin1Char('x')) + QStringLiteral("2"));
    EXPECT_GT(LocalizedOrder::SortKeyTable::compareKeys(table.key(0), table.key(1)), 0);
}
