/*
 * Builds the question about names that already exist, listing at most three of them and counting
 * the rest.
 */
#include "operations/FileConflictPrompt.h"

#include "operations/PromptTexts.h"

#include <QCoreApplication>

namespace {

constexpr qsizetype namedConflictLimit = 3;

} // namespace

QString FileConflictPrompt::namesText() const
{
    // Five names a to e give "a, b, c" here and "a, b, c, and 2 more" below; three or fewer are
    // listed without a count.
    const QString joined = names.mid(0, namedConflictLimit).join(QStringLiteral(", "));
    if (names.size() <= namedConflictLimit)
        return joined;
    // One arg() call for both values: a name holding "%2" must stay as it is.
    return QCoreApplication::translate("FileConflictPrompt", "%1, and %2 more")
        .arg(joined, QString::number(names.size() - namedConflictLimit));
}

QString FileConflictPrompt::message() const
{
    return QCoreApplication::translate(
        "FileConflictPrompt", "%1 already exists in %2. Choose how duplicates should be handled.")
        .arg(namesText(), PromptTexts::folderDisplayName(destination));
}
