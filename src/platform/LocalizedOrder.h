#pragma once

#include <QCollatorSortKey>
#include <QString>

// The order file browsers use for names: letters without regard to case, runs of digits by their
// numeric value ("a9" before "a10"), following the user's locale. Under the C or POSIX locale,
// which has no such rules, English rules are used.
//
// Each thread keeps its own collator (QCollator is not safe to share), rebuilt when the default
// locale changes. `compare` costs a collation per call; for sorting many names compute `sortKey`
// once per name and compare the keys.
namespace LocalizedOrder {

int compare(const QString &a, const QString &b);
QCollatorSortKey sortKey(const QString &text);

} // namespace LocalizedOrder
