#include "platform/NumberedName.h"

QString numberedName(const QString &name, int number)
{
    const QString suffix = QLatin1Char(' ') + QString::number(number);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}
