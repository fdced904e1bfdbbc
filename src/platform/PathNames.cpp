/*
 * Splits and joins path texts without asking the file system. The splitting drops trailing slashes
 * first, so "/a/b/" and "/a/b" give the same answers.
 */
#include "platform/PathNames.h"

namespace {

QStringView withoutTrailingSlashes(QStringView path)
{
    // Stops at one character, so "/" and "//" both end as "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QStringView lastComponentView(QStringView path)
{
    path = withoutTrailingSlashes(path);
    if (path == QLatin1String("/"))
        return path;
    // Without a slash the index is -1 and the whole text is kept.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

namespace PathNames {

QString lastComponent(QStringView path)
{
    return lastComponentView(path).toString();
}

QString extension(QStringView path)
{
    const QStringView name = lastComponentView(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toString();
}

QString parent(QStringView path)
{
    path = withoutTrailingSlashes(path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A relative name such as "a" has no parent here and gives an empty text.
    if (slash <= 0)
        return slash == 0 ? QStringLiteral("/") : QString();
    return path.left(slash).toString();
}

QString child(QStringView folder, QStringView name)
{
    folder = withoutTrailingSlashes(folder);
    // Emptied so that the slash added below isn't doubled; an empty folder therefore also gives
    // "/b".
    if (folder == QLatin1String("/"))
        folder = folder.left(0);
    return folder.toString() + QLatin1Char('/') + name.toString();
}

bool isSingleComponent(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

} // namespace PathNames
