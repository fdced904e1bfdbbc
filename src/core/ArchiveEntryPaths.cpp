/*
 * Judges archive entry names by their text alone, without touching the disk. The tar variant first
 * undoes the listing's escapes so that the test sees the name meant, yet returns the line as it
 * was listed.
 */
#include "core/ArchiveEntryPaths.h"

#include <QHash>

bool isUnsafeArchiveEntryPath(QStringView path)
{
    // Read in place, a backslash taken as "/": a listing of 100,000 names makes no copies.
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.startsWith(QLatin1Char('~')))
        return true;
    qsizetype start = 0;
    // Running one step past the end closes the last component too, so "a/.." is caught. In
    // "a/../b" the component from 2 to 4 has length 2 and matches; "..." has length 3 and does
    // not.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != QLatin1Char('/') && path[i] != QLatin1Char('\\'))
            continue;
        if (i - start == 2 && path[start] == QLatin1Char('.') && path[start + 1] == QLatin1Char('.'))
            return true;
        start = i + 1;
    }
    return false;
}

QStringList unsafeArchiveEntryPaths(const QStringList &paths)
{
    QStringList unsafe;
    for (const QString &path : paths)
        if (isUnsafeArchiveEntryPath(path))
            unsafe.append(path);
    return unsafe;
}

QString tarListedName(QStringView listed)
{
    static const QHash<QChar, QChar> letters { { u'a', u'\a' }, { u'b', u'\b' }, { u'f', u'\f' }, { u'n', u'\n' },
        { u'r', u'\r' }, { u't', u'\t' }, { u'v', u'\v' }, { u'\\', u'\\' } };
    const auto isOctal = [](QChar c) { return c >= u'0' && c <= u'7'; };
    QString name;
    name.reserve(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QChar c = listed[i];
        if (c != u'\\' || i + 1 >= listed.size()) {
            name.append(c);
            continue;
        }
        const QChar next = listed[i + 1];
        if (const auto letter = letters.constFind(next); letter != letters.constEnd()) {
            name.append(*letter);
            // Skips the escaped character as well, so an escaped backslash followed by 001 stays a
            // backslash and three plain digits.
            ++i;
        } else if (i + 3 < listed.size() && isOctal(next) && isOctal(listed[i + 2]) && isOctal(listed[i + 3])) {
            // "\101" becomes 65, "A". Bytes are not joined into multi-byte characters: "\303\251"
            // gives two.
            name.append(QChar(char16_t(listed.mid(i + 1, 3).toUShort(nullptr, 8))));
            i += 3;
        } else {
            // An unknown escape keeps its backslash; the next round appends the character after it
            // as ordinary text.
            name.append(c);
        }
    }
    return name;
}

QStringList unsafeTarListedEntries(const QStringList &listed)
{
    QStringList unsafe;
    for (const QString &line : listed)
        if (isUnsafeArchiveEntryPath(tarListedName(line)))
            unsafe.append(line);
    return unsafe;
}
