/*
 * Builds numbered names and recognises them again, both splitting the name at the same extension.
 */
#include "platform/NumberedName.h"

#include "platform/PathNames.h"

#include <algorithm>

QString numberedName(const QString &name, int number)
{
    const QString suffix = QLatin1Char(' ') + QString::number(number);
    const QString extension = PathNames::extension(name);
    if (extension.isEmpty())
        return name + suffix;
    return name.chopped(extension.size() + 1) + suffix + QLatin1Char('.') + extension;
}

bool isNameOrNumbered(const QString &candidate, const QString &name)
{
    if (candidate == name)
        return true;
    const QString extension = PathNames::extension(name);
    const QString ending = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString stem = name.chopped(ending.size()) + QLatin1Char(' ');
    // The size test asks for at least one character between stem and ending, so "report .pdf" (7 +
    // 4 characters) is refused and the two parts can't overlap.
    if (candidate.size() <= stem.size() + ending.size() || !candidate.startsWith(stem) || !candidate.endsWith(ending))
        return false;
    const QStringView number
        = QStringView(candidate).sliced(stem.size(), candidate.size() - stem.size() - ending.size());
    // ASCII digits only; leading zeros pass, so "report 007.pdf" counts as well.
    return std::all_of(number.begin(), number.end(), [](QChar digit) { return digit >= u'0' && digit <= u'9'; });
}
