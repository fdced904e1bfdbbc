#include "platform/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>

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

} // namespace LocalizedOrder
