#include "platform/NumberedName.h"

#include "platform/PathNames.h"

QString numberedName(const QString &name, int number)
{
    const QString suffix = QLatin1Char(' ') + QString::number(number);
    const QString extension = PathNames::extension(name);
    if (extension.isEmpty())
        return name + suffix;
    return name.chopped(extension.size() + 1) + suffix + QLatin1Char('.') + extension;
}
