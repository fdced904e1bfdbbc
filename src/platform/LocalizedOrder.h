#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include "platform/ParallelWork.h"

#include <algorithm>
#include <vector>

// The order file browsers use for names: letters without regard to case, runs of digits by their
// numeric value ("a9" before "a10"), following the user's locale. Under the C or POSIX locale,
// which has no such rules, English rules are used.
//
// Each thread keeps its own collator (QCollator is not safe to share), rebuilt when the default
// locale changes. `compare` costs a collation per call; for sorting many names compute `sortKey`
// once per name and compare the keys, or for long lists use SortKeyTable.
namespace LocalizedOrder {

int compare(const QString &a, const QString &b);
QCollatorSortKey sortKey(const QString &text);

// The sort keys of many texts packed in one buffer: the same order as `compare`, at the cost of
// one byte comparison per pair. A QCollatorSortKey costs two allocations and an indirection per
// text; here a key costs neither, which counts in folders of 100,000 names. Filled by one thread;
// once filled, `key` pointers stay valid and may be read from any thread.
class SortKeyTable {
public:
    void reserve(qsizetype texts, qsizetype averageLength);
    void append(QStringView text);
    qsizetype size() const { return qsizetype(m_offsets.size()); }
    // The key of the i-th text: bytes ending in a zero byte and holding no other.
    const char *key(qsizetype i) const { return m_bytes.constData() + m_offsets[size_t(i)]; }

    // Negative, zero or positive as the first key's text orders before, with or after the second's.
    static int compareKeys(const char *a, const char *b);

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets;
};

// The sort keys of many texts, `textAt(i)` for i in [0, count). A collation key costs about a
// microsecond: long lists compute theirs in chunks on several threads (ParallelWork.h), each chunk
// into a table of its own. Built by the constructor; `key` may then be read from any thread.
class ParallelSortKeys {
public:
    template<typename TextAt> ParallelSortKeys(qsizetype count, TextAt textAt)
    {
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < count; start += chunkSize)
            starts.push_back(start);
        m_tables.resize(starts.size());
        const auto computeChunk = [&](qsizetype start) {
            const qsizetype end = std::min(start + chunkSize, count);
            SortKeyTable &table = m_tables[size_t(start / chunkSize)];
            table.reserve(end - start, QStringView(textAt(start)).size());
            for (qsizetype i = start; i < end; ++i)
                table.append(textAt(i));
        };
        if (starts.size() > 1)
            forEachInParallel(starts, computeChunk);
        else if (!starts.empty())
            computeChunk(0);
        // The tables are complete: their keys no longer move.
        m_keys.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            m_keys[size_t(i)] = m_tables[size_t(i / chunkSize)].key(i % chunkSize);
    }

    const char *key(qsizetype i) const { return m_keys[size_t(i)]; }

private:
    static constexpr qsizetype chunkSize = 2048;
    std::vector<SortKeyTable> m_tables;
    std::vector<const char *> m_keys;
};

// The indexes of `texts` in this order, texts that collate alike in their code-unit order: a total
// order whatever the locale says. One sort key per text.
std::vector<qsizetype> sortedOrder(const QList<QString> &texts);

} // namespace LocalizedOrder
