/*
 * Orders texts by the user's locale through two collators per thread with matching options. Single
 * comparisons and Qt sort keys go through QCollator; packed tables get their key bytes straight
 * from ICU. Sorting a list fills a table first, then sorts indexes by comparing those bytes, so
 * the texts themselves are compared only on ties.
 */
#include "platform/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unicode/ucol.h>

namespace {

QLocale collationLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollator &threadCollator()
{
    // The C locale marks a collator not built yet. Since collationLocale() never returns C, the
    // second test below forces the first build even when the default locale is C itself.
    thread_local QLocale defaultLocale(QLocale::C);
    thread_local QCollator collator(QLocale::C);
    const QLocale current;
    if (current != defaultLocale || collator.locale().language() == QLocale::C) {
        defaultLocale = current;
        collator = QCollator(collationLocale());
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

struct CollatorCloser {
    void operator()(UCollator *collator) const { ucol_close(collator); }
};

// ICU itself, for the packed keys: the collator QCollator builds for the same locale and options
// (Qt's collation is ICU's), so both give one order.
UCollator *threadICUCollator()
{
    thread_local QLocale defaultLocale(QLocale::C);
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator;
    const QLocale current;
    if (current != defaultLocale || !collator) {
        defaultLocale = current;
        // Turns a tag such as "de-AT" into ICU's underscore form, "de_AT".
        const QByteArray name = collationLocale().bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(ucol_open(name.constData(), &status));
        if (U_FAILURE(status) || !collator) {
            // ICU calls do nothing when handed a status that already holds a failure, so it is
            // cleared before the second try.
            status = U_ZERO_ERROR;
            collator.reset(ucol_open("", &status));
        }
        ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        // Secondary strength ignores case but keeps accents: "a" equals "A" and differs from "á".
        // This matches the case-insensitive QCollator above.
        ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    return collator.get();
}

} // namespace

namespace LocalizedOrder {

int compare(const QString &a, const QString &b)
{
    return threadCollator().compare(a, b);
}

QCollatorSortKey sortKey(const QString &text)
{
    return threadCollator().sortKey(text);
}

void SortKeyTable::reserve(qsizetype texts, qsizetype averageLength)
{
    m_offsets.reserve(size_t(texts));
    // A key of these options takes about one byte per character, plus a few.
    m_bytes.reserve(texts * (averageLength + 8));
}

// Writes the key directly at the end of the shared buffer. The buffer may move as it grows, so
// pointers from key() hold only once the last text is in.
void SortKeyTable::append(QStringView text)
{
    UCollator *collator = threadICUCollator();
    const qsizetype offset = m_bytes.size();
    const auto source = reinterpret_cast<const UChar *>(text.utf16());
    const int length = int(text.size());
    // Offers all spare capacity, and at least 36 bytes for a text of 10 characters; the unused
    // rest is trimmed after the key is written.
    qsizetype room = std::max<qsizetype>(m_bytes.capacity() - offset, 2 * text.size() + 16);
    for (;;) {
        m_bytes.resize(offset + room);
        const int written = ucol_getSortKey(
            collator, source, length, reinterpret_cast<uint8_t *>(m_bytes.data() + offset), int(room));
        if (written > 0 && written <= room) {
            m_bytes.resize(offset + written);
            break;
        }
        if (written <= 0) {
            // Not expected of a valid collator; an empty key keeps the table usable.
            m_bytes.resize(offset);
            m_bytes.append('\0');
            break;
        }
        // ICU returns the size it needs when the room is too small, so the next round fits.
        room = written;
    }
    m_offsets.push_back(offset);
}

int SortKeyTable::compareKeys(const char *a, const char *b)
{
    return std::strcmp(a, b);
}

std::vector<qsizetype> sortedOrder(const QList<QString> &texts)
{
    SortKeyTable keys;
    keys.reserve(texts.size(), 32);
    for (const QString &text : texts)
        keys.append(text);
    std::vector<qsizetype> order(std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = SortKeyTable::compareKeys(keys.key(a), keys.key(b));
        // "File" and "file" share a key, so code units decide: "F" (0x46) comes before "f" (0x66).
        // Identical texts keep their list order because the sort is stable.
        return byKey != 0 ? byKey < 0 : texts[a] < texts[b];
    });
    return order;
}

} // namespace LocalizedOrder
